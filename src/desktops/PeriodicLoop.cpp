/*
 * Repeats a step after each completed pause until the loop is stopped or its owner is gone.
 */
#include "desktops/PeriodicLoop.h"

#include <utility>

namespace tolvan {

void PeriodicLoop::start(QObject* owner, const Pause& sleep, std::chrono::milliseconds interval,
                         std::function<void()> step) {
    if (m_running)
        return;
    // Each start makes its own token, so after a stop and a new start the old loop still ends by
    // its cancelled one.
    const CancelToken token;
    m_running = token;
    run(QPointer<QObject>(owner), sleep, interval, token, std::move(step));
}

void PeriodicLoop::stop() {
    if (m_running)
        m_running->cancel();
    m_running.reset();
}

QCoro::Task<> PeriodicLoop::run(QPointer<QObject> owner, Pause sleep, std::chrono::milliseconds interval,
                                CancelToken cancel, std::function<void()> step) {
    while (true) {
        // The pause comes first, so the first step runs one interval after the start.
        auto pausing = sleep(interval, cancel);
        const bool paused = co_await std::move(pausing);
        if (!paused || cancel.isCancelled() || !owner)
            co_return;
        step();
    }
}

} // namespace tolvan
