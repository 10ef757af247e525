/*
 * Turns a card's deadline into a badge's text, symbol, tone and help, judged against the given
 * time and calendar; a card without a deadline gets the default look.
 */
#include "board_views/DueSoonRules.h"

#include <QLocale>

namespace tolvan {

DeadlineBadgeLook deadlineBadgeLook(const Card& card, const QDateTime& now, const Calendar& calendar) {
    DeadlineBadgeLook look;
    if (!card.deadline)
        return look;
    look.visible = true;
    look.urgency = deadlineUrgency(card, now, calendar);
    look.text = deadlineText(*card.deadline, now, calendar);
    switch (look.urgency) {
    // The badge still shows its text and help, only without a symbol.
    case DeadlineUrgency::none:
        break;
    case DeadlineUrgency::soon:
        look.symbol = QStringLiteral("calendar");
        break;
    case DeadlineUrgency::urgent:
        look.symbol = QStringLiteral("clock.badge.exclamationmark");
        look.tone = BadgeTone::orange;
        break;
    case DeadlineUrgency::overdue:
        look.symbol = QStringLiteral("exclamationmark.triangle.fill");
        look.tone = BadgeTone::red;
        break;
    }
    // Converted to local time before the date is taken: 23:30 UTC is already the next day at
    // UTC+2.
    look.help = QLocale().toString(card.deadline->toLocalTime().date(), QLocale::LongFormat);
    return look;
}

} // namespace tolvan
