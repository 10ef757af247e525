#include "base/Clock.h"

#include <QTimer>
#include <qcorotimer.h>

namespace tolvan {

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : duration);
    co_await timer;
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

} // namespace tolvan
