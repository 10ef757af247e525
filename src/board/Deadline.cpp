/*
 * Turns the calendar-day distance between now and a deadline into an urgency level and a text.
 * Both start from daysUntilDeadline, so they agree on the day count.
 */
#include "board/Deadline.h"

namespace tolvan {

qint64 daysUntilDeadline(const QDateTime& deadline, const QDateTime& now, const Calendar& calendar) {
    return calendar.daysBetween(now, deadline).value_or(0);
}

DeadlineUrgency deadlineUrgency(const Card& card, const QDateTime& now, const Calendar& calendar) {
    if (!card.deadline || card.status == CardStatus::complete)
        return DeadlineUrgency::none;
    const qint64 days = daysUntilDeadline(*card.deadline, now, calendar);
    // The checks run from the nearest limit outward, so each needs only an upper bound: -1 is
    // overdue, 2 urgent, 3 and 7 soon, 8 none.
    if (days < 0)
        return DeadlineUrgency::overdue;
    if (days <= 2)
        return DeadlineUrgency::urgent;
    if (days <= 7)
        return DeadlineUrgency::soon;
    return DeadlineUrgency::none;
}

QString deadlineText(const QDateTime& deadline, const QDateTime& now, const Calendar& calendar) {
    const qint64 days = daysUntilDeadline(deadline, now, calendar);
    if (days == 0)
        return QStringLiteral("Due today");
    if (days == 1)
        return QStringLiteral("Due tomorrow");
    if (days >= 2)
        return QStringLiteral("Due in %1 days").arg(days);
    if (days == -1)
        return QStringLiteral("Overdue by 1 day");
    // Here days is -2 or less, so negating it gives the positive count: -3 reads as 3 days.
    return QStringLiteral("Overdue by %1 days").arg(-days);
}

} // namespace tolvan
