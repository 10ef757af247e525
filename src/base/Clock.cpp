#include "base/Clock.h"

#include <QTimer>
#include <qcorotimer.h>

#include <coroutine>

namespace tolvan {

namespace {

std::chrono::milliseconds notNegative(std::chrono::milliseconds duration) {
    return duration < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : duration;
}

// Resumes its coroutine when the timer fires or the owner is destroyed, whichever comes first. Both connections
// have the timer, which lives in the coroutine's frame, as their context, so neither outlives the wait. Plain
// pointers only: the awaiter is copied on its way to co_await.
struct TimerOrOwnerGone {
    QTimer* timer;
    const QObject* owner; // alive here: sleep() suspends at once

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QObject::connect(timer, &QTimer::timeout, timer, [handle] { handle.resume(); });
        QObject::connect(owner, &QObject::destroyed, timer, [timer = timer, handle] {
            timer->stop();
            handle.resume();
        });
        timer->start();
    }
    void await_resume() const noexcept {}
};

} // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(notNegative(duration));
    co_await timer;
}

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration, const QObject& owner) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(notNegative(duration));
    co_await TimerOrOwnerGone{&timer, &owner};
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

} // namespace tolvan
