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

QDateTime dateFromStoredSeconds(qint64 seconds) {
    // Reads build hundreds of thousands of dates: setting the time of a copy of one UTC date costs about two thirds
    // of building each date anew.
    static const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    qint64 msecs = 0;
    if (__builtin_mul_overflow(seconds, qint64(1000), &msecs))
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    QDateTime date = epoch;
    date.setMSecsSinceEpoch(msecs);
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
