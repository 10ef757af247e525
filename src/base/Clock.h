#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>

namespace tolvan {

// The source of the current time and of waiting. Models take a Clock so that tests can run on virtual time
// (VirtualClock); the app uses SystemClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Suspends the calling coroutine for the given duration (at least until the next event-loop turn).
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    // The process-wide instance.
    static SystemClock& shared();
};

} // namespace tolvan
