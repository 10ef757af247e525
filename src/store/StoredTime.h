#pragma once

#include <QDateTime>

#include <optional>

namespace tolvan {

// Times in the database are whole seconds since 1970 (UTC). Records keep their dates floored to a whole second.

// The date floored to the whole second at or before it, in UTC. An invalid date stays invalid.
QDateTime floorToSecond(const QDateTime& date);
std::optional<QDateTime> floorToSecond(const std::optional<QDateTime>& date);

// The stored integer of a date: whole seconds since 1970, floored (12.7 s past a second gives that second).
qint64 storedSeconds(const QDateTime& date);
std::optional<qint64> storedSeconds(const std::optional<QDateTime>& date);

// The date of a stored integer, in UTC.
QDateTime dateFromStoredSeconds(qint64 seconds);
// The same, set into an existing date or optional date (the reads of many rows fill their records in place).
void setFromStoredSeconds(QDateTime& date, qint64 seconds);
void setFromStoredSeconds(std::optional<QDateTime>& date, qint64 seconds);

} // namespace tolvan
