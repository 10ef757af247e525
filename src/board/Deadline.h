#pragma once

#include "base/Calendar.h"
#include "store/Card.h"

#include <QDateTime>
#include <QString>

namespace tolvan {

// How close a card's deadline is, in rising order. The card faces and the due-soon rows colour by it.
enum class DeadlineUrgency { none, soon, urgent, overdue };

// Whole calendar days from the start of now's day to the start of the deadline's day (negative when the deadline
// day is past); 0 when the calendar cannot tell.
qint64 daysUntilDeadline(const QDateTime& deadline, const QDateTime& now, const Calendar& calendar);

// none without a deadline or for a complete card; else overdue before today, urgent for today and the next two
// days, soon up to seven days ahead, none from eight days on.
DeadlineUrgency deadlineUrgency(const Card& card, const QDateTime& now, const Calendar& calendar);

// "Due today", "Due tomorrow", "Due in 3 days", "Overdue by 1 day", "Overdue by 3 days".
QString deadlineText(const QDateTime& deadline, const QDateTime& now, const Calendar& calendar);

} // namespace tolvan
