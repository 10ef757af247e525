#include "base/ReloadCoalescer.h"

#include "base/PostedTask.h"

#include <QCoreApplication>

namespace tolvan {

struct ReloadCoalescer::State {
    Reload reload;
    bool closed = false;
    bool running = false;
    // The reload that runs, or that is scheduled and has not begun (then running is false).
    std::optional<Completion<>> current;
    // The reload that begins when the running one ends.
    std::optional<Completion<>> pending;
};

ReloadCoalescer::ReloadCoalescer(Reload reload)
    : m_state(std::make_shared<State>()) {
    m_state->reload = std::move(reload);
}

ReloadCoalescer::~ReloadCoalescer() {
    // The reload function stays in the shared state: a reload under way may still use what it holds.
    m_state->closed = true;
}

Completion<> ReloadCoalescer::request() {
    State& state = *m_state;
    if (!state.current) {
        state.current.emplace(QCoreApplication::instance());
        Completion<> scheduled = *state.current;
        drive(m_state);
        return scheduled;
    }
    if (!state.running)
        return *state.current; // scheduled and not begun: it reads after this request
    if (!state.pending)
        state.pending.emplace(QCoreApplication::instance());
    return *state.pending;
}

bool ReloadCoalescer::isReloading() const {
    return m_state->running;
}

bool ReloadCoalescer::hasPending() const {
    return m_state->pending.has_value() || (m_state->current && !m_state->running);
}

QCoro::Task<> ReloadCoalescer::drive(std::shared_ptr<State> state) {
    auto later = yieldToEventLoop(QCoreApplication::instance());
    co_await std::move(later);
    for (;;) {
        Completion<> current = *state->current;
        std::exception_ptr failure;
        if (!state->closed) {
            state->running = true;
            try {
                auto reloading = state->reload();
                co_await std::move(reloading);
            } catch (...) {
                failure = std::current_exception();
            }
            state->running = false;
        }
        if (failure)
            current.fail(failure);
        else
            current.finish();
        state->current = std::exchange(state->pending, std::nullopt);
        if (!state->current)
            co_return;
    }
}

} // namespace tolvan
