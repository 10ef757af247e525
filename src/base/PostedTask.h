#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace tolvan {

// Starts a coroutine on a later turn of the event loop of the context's thread. QCoro tasks start eagerly; this is
// the one place where "start a task" means "begin after the caller has returned". The start is dropped when the
// context is destroyed before the turn comes. The returned task may be ignored (fire and forget).
void postTask(QObject* context, std::function<QCoro::Task<>()> body);

// Starts start(*model), a task of the model's own, not tied to the widget that asked for it, on a later turn as
// postTask() does; the model is the context. Does nothing without a model.
template <typename Model, typename Start> void startOn(Model* model, Start start) {
    if (!model)
        return;
    postTask(model, [model, start]() -> QCoro::Task<> {
        auto running = start(*model);
        co_await std::move(running);
    });
}

template <typename Model, typename Start> void startOn(const QPointer<Model>& model, Start start) {
    startOn(model.data(), std::move(start));
}

// Runs a plain function on a later turn of the context's event loop, dropped when the context is gone.
void postCall(QObject* context, std::function<void()> body);

// Resolves once the event loop has had one more turn. Used to hand control to already posted work.
QCoro::Task<> yieldToEventLoop(QObject* context);

} // namespace tolvan
