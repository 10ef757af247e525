#pragma once

#include "base/Clock.h"

#include <coroutine>
#include <cstdint>
#include <map>
#include <utility>

#include <QMetaObject>

namespace tolvan {

// A clock for tests: time stands still until advance() moves it. Sleepers wake in deadline order (ties in the
// order they began sleeping) as time passes their deadline, and the event loop's posted work is drained after
// each wake-up, so a test reads like a timeline.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    QDateTime now() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    // Wakes at the deadline, or at once (leaving the queue) when the owner is destroyed first.
    QCoro::Task<> sleep(std::chrono::milliseconds duration, const QObject& owner) override;

    // Moves time forward, waking every sleeper whose deadline is reached.
    void advance(std::chrono::milliseconds duration);
    // Jumps to an absolute time (never backwards), waking sleepers on the way.
    void advanceTo(const QDateTime& time);
    // Sets the time without waking anybody (for setting up a scene).
    void set(const QDateTime& time) { m_now = time; }

    std::size_t sleepers() const { return m_sleepers.size(); }

private:
    using SleeperKey = std::pair<qint64, std::uint64_t>; // deadline, then the order of falling asleep

    struct SleepAwaiter {
        VirtualClock* clock;
        QDateTime deadline;
        const QObject* owner = nullptr; // alive here: sleep() suspends at once
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}
    };

    struct Sleeper {
        std::coroutine_handle<> handle;
        QMetaObject::Connection ownerGone; // empty for a sleep without owner
    };

    QDateTime m_now;
    std::uint64_t m_sequence = 0;
    std::map<SleeperKey, Sleeper> m_sleepers;
};

} // namespace tolvan
