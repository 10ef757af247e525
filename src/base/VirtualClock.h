#pragma once

#include "base/Clock.h"

#include <coroutine>
#include <cstdint>
#include <map>
#include <utility>

namespace tolvan {

// A clock for tests: time stands still until advance() moves it. Sleepers wake in deadline order (ties in the
// order they began sleeping) as time passes their deadline, and the event loop's posted work is drained after
// each wake-up, so a test reads like a timeline.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));

    QDateTime now() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

    // Moves time forward, waking every sleeper whose deadline is reached.
    void advance(std::chrono::milliseconds duration);
    // Jumps to an absolute time (never backwards), waking sleepers on the way.
    void advanceTo(const QDateTime& time);
    // Sets the time without waking anybody (for setting up a scene).
    void set(const QDateTime& time) { m_now = time; }

    std::size_t sleepers() const { return m_sleepers.size(); }

private:
    struct SleepAwaiter {
        VirtualClock* clock;
        QDateTime deadline;
        bool await_ready() const noexcept { return deadline <= clock->m_now; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}
    };

    QDateTime m_now;
    std::uint64_t m_sequence = 0;
    std::map<std::pair<qint64, std::uint64_t>, std::coroutine_handle<>> m_sleepers;
};

} // namespace tolvan
