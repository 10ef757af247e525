#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>

class QObject;

namespace tolvan {

// The source of the current time and of waiting. Models take a Clock so that tests can run on virtual time
// (VirtualClock); the app uses SystemClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Suspends the calling coroutine for the given duration (at least until the next event-loop turn).
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
    // As sleep(), but the wait also ends when the owner is destroyed. An owner's coroutine checks its guard after
    // every wait; with this it ends together with its owner instead of waiting on, a frame nothing would free once
    // the event loop stops. The owner is alive when the wait begins and lives on the caller's thread.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration, const QObject& owner) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration, const QObject& owner) override;
    // The process-wide instance.
    static SystemClock& shared();
};

} // namespace tolvan
