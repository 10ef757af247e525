/*
 * Builds a pause from a clock's sleep, checking the token before and after it without cutting the
 * sleep short.
 */
#include "desktops/Pause.h"

#include "base/Clock.h"

namespace tolvan {

namespace {
QCoro::Task<bool> pauseOn(Clock* clock, std::chrono::milliseconds duration, CancelToken cancel) {
    if (cancel.isCancelled())
        co_return false;
    auto sleeping = clock->sleep(duration);
    co_await std::move(sleeping);
    co_return !cancel.isCancelled();
}
} // namespace

Pause clockPause(Clock& clock) {
    // Only the address is kept, so the clock must outlive the pause.
    return [clock = &clock](std::chrono::milliseconds duration, CancelToken cancel) {
        return pauseOn(clock, duration, std::move(cancel));
    };
}

} // namespace tolvan
