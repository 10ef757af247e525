#include "store/StoredTime.h"

namespace tolvan {

namespace {
qint64 floorDiv(qint64 value, qint64 by) {
    qint64 q = value / by;
    if ((value % by != 0) && ((value < 0) != (by < 0)))
        --q;
    return q;
}
} // namespace

qint64 storedSeconds(const QDateTime& date) {
    return floorDiv(date.toMSecsSinceEpoch(), 1000);
}

std::optional<qint64> storedSeconds(const std::optional<QDateTime>& date) {
    if (!date)
        return std::nullopt;
    return storedSeconds(*date);
}

namespace {
// Reads build hundreds of thousands of dates: setting the time of a copy of one UTC date costs about two thirds of
// building each date anew, and setting it on a date already in place saves the temporary as well.
const QDateTime& utcEpoch() {
    static const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return epoch;
}
} // namespace

void setFromStoredSeconds(QDateTime& date, qint64 seconds) {
    qint64 msecs = 0;
    if (__builtin_mul_overflow(seconds, qint64(1000), &msecs)) {
        date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        return;
    }
    date = utcEpoch();
    date.setMSecsSinceEpoch(msecs);
}

void setFromStoredSeconds(std::optional<QDateTime>& date, qint64 seconds) {
    if (!date)
        date.emplace();
    setFromStoredSeconds(*date, seconds);
}

QDateTime dateFromStoredSeconds(qint64 seconds) {
    QDateTime date;
    setFromStoredSeconds(date, seconds);
    return date;
}

QDateTime floorToSecond(const QDateTime& date) {
    if (!date.isValid())
        return date;
    return dateFromStoredSeconds(storedSeconds(date));
}

std::optional<QDateTime> floorToSecond(const std::optional<QDateTime>& date) {
    if (!date)
        return std::nullopt;
    return floorToSecond(*date);
}

} // namespace tolvan
