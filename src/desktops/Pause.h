#pragma once

#include "base/CancelToken.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace tolvan {

class Clock;

// An asynchronous pause of the given duration. It answers false when it failed: the token was cancelled before it
// ended, or it could not wait at all; true when the whole duration has passed.
using Pause = std::function<QCoro::Task<bool>(std::chrono::milliseconds duration, CancelToken cancel)>;

// A pause on the clock's own time (monotonic for the system clock, virtual in tests); a cancel is seen when the
// pause ends.
Pause clockPause(Clock& clock);

} // namespace tolvan
