#include "base/PostedTask.h"

#include <QTimer>

namespace tolvan {

void postCall(QObject* context, std::function<void()> body) {
    QMetaObject::invokeMethod(
        context, [body = std::move(body)]() { body(); }, Qt::QueuedConnection);
}

void postTask(QObject* context, std::function<QCoro::Task<>()> body) {
    postCall(context, [body = std::move(body)]() {
        // The coroutine frame owns itself once started; the lambda's copy of body keeps captured state alive
        // only until the first suspension, so bodies capture what they need by value.
        [](std::function<QCoro::Task<>()> b) -> QCoro::Task<> {
            auto task = b();
            co_await std::move(task);
        }(body);
    });
}

namespace {
struct PostedResume {
    QObject* context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        QMetaObject::invokeMethod(
            context, [h]() { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> yieldToEventLoop(QObject* context) { co_await PostedResume{context}; }

} // namespace tolvan
