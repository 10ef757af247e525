#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

namespace detail {
template <typename T> struct CompletionState {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
};
template <> struct CompletionState<void> {
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
};
} // namespace detail

// A result that any number of coroutines may await (a QCoro task has only one awaiter). The first finish() or fail()
// wins; the waiters are resumed on later turns of the context's event loop, in the order they began waiting.
// Copies share one state. The context must outlive the waiters (Qt drops calls posted to a destroyed object).
template <typename T = void> class Completion {
public:
    explicit Completion(QObject* context) : m_context(context), m_state(std::make_shared<detail::CompletionState<T>>()) {}

    bool isDone() const { return m_state->done; }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    void finish(U value) {
        if (m_state->done)
            return;
        m_state->value = std::move(value);
        complete();
    }

    void finish()
        requires std::is_void_v<T>
    {
        if (m_state->done)
            return;
        complete();
    }

    void fail(std::exception_ptr error) {
        if (m_state->done)
            return;
        m_state->error = std::move(error);
        complete();
    }

    struct Awaiter {
        std::shared_ptr<detail::CompletionState<T>> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void complete() {
        m_state->done = true;
        auto waiters = std::move(m_state->waiters);
        m_state->waiters.clear();
        for (auto h : waiters) {
            if (m_context)
                QMetaObject::invokeMethod(
                    m_context.data(), [h]() { h.resume(); }, Qt::QueuedConnection);
            else
                h.resume();
        }
    }

    QPointer<QObject> m_context;
    std::shared_ptr<detail::CompletionState<T>> m_state;
};

} // namespace tolvan
