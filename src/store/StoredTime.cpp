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
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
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
