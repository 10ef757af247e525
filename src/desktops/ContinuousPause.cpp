/*
 * Suspends coroutines on boot-time timers and wakes them with whether the time passed. Each wait
 * files its descriptor, notifier and completion under a fresh number. A firing timer and the
 * destructor both go through end(), which removes the entry before finishing it, so a wait is
 * settled at most once. The cancel token is looked at before the timer is made and after waking,
 * not in between.
 */
#include "desktops/ContinuousPause.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace tolvan {

ContinuousPause::ContinuousPause(QObject* parent)
    : QObject(parent) {}

ContinuousPause::~ContinuousPause() {
    // end() erases its entry, so begin() is taken afresh each round.
    while (!m_waiting.empty())
        end(m_waiting.begin()->first, false);
}

namespace {
// A free coroutine with its arguments by value, so nothing it needs lives in the caller's closure.
QCoro::Task<bool> pauseOn(QPointer<ContinuousPause> pauses, std::chrono::milliseconds duration, CancelToken cancel) {
    if (!pauses)
        co_return false;
    auto waiting = pauses->wait(duration, std::move(cancel));
    co_return co_await std::move(waiting);
}
} // namespace

Pause ContinuousPause::pause() {
    return [pauses = QPointer<ContinuousPause>(this)](std::chrono::milliseconds duration, CancelToken cancel) {
        return pauseOn(pauses, duration, std::move(cancel));
    };
}

QCoro::Task<bool> ContinuousPause::wait(std::chrono::milliseconds duration, CancelToken cancel) {
    if (cancel.isCancelled())
        co_return false;
    const int fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        co_return false;
    // A zero it_value disarms the timer: the shortest wait is a nanosecond.
    const std::int64_t nanoseconds =
        std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count());
    itimerspec spec{};
    // 1,500 ms becomes 1 second and 500,000,000 ns; the remainder keeps tv_nsec below the full
    // second the kernel would reject.
    spec.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    if (timerfd_settime(fd, 0, &spec, nullptr) != 0) {
        ::close(fd);
        co_return false;
    }
    // Unlike a closed descriptor, a number is not reused, so a late activation cannot end another
    // wait.
    const std::uint64_t number = ++m_lastNumber;
    // Resumed through the application, so a waiter still wakes after this object has gone.
    Completion<bool> done(QCoreApplication::instance());
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_waiting.emplace(number, Waiting{fd, notifier, done});
    connect(notifier, &QSocketNotifier::activated, this, [this, number] { end(number, true); });
    const bool passed = co_await done;
    // This object may be gone by now, so only locals are used.
    co_return passed && !cancel.isCancelled();
}

void ContinuousPause::end(std::uint64_t number, bool passed) {
    const auto found = m_waiting.find(number);
    if (found == m_waiting.end())
        return;
    Waiting waiting = found->second;
    m_waiting.erase(found);
    // Disabled before its descriptor closes, and deleted later because its own signal may be
    // running.
    waiting.notifier->setEnabled(false);
    waiting.notifier->deleteLater();
    // The descriptor is non-blocking, so this returns at once even if the timer has not fired.
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t read = ::read(waiting.fd, &expirations, sizeof expirations);
    ::close(waiting.fd);
    waiting.done.finish(passed);
}

} // namespace tolvan
