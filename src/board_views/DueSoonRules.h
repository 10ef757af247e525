#pragma once

#include "base/Calendar.h"
#include "board/Deadline.h"
#include "store/Card.h"

#include <QDateTime>
#include <QString>

namespace tolvan {

// The colours a deadline badge takes: the secondary text colour, orange for a deadline within two days, red once
// it has passed.
enum class BadgeTone { secondary, orange, red };

// A card's deadline badge: nothing without a deadline; otherwise the wording, the urgency's symbol (none for a
// deadline far off or a complete card) and colour, and the deadline's full date as its tooltip.
struct DeadlineBadgeLook {
    bool visible = false;
    DeadlineUrgency urgency = DeadlineUrgency::none;
    QString text;
    QString symbol;
    BadgeTone tone = BadgeTone::secondary;
    QString help;
    bool operator==(const DeadlineBadgeLook&) const = default;
};
DeadlineBadgeLook deadlineBadgeLook(const Card& card, const QDateTime& now, const Calendar& calendar);

// The due-soon list's empty state.
namespace DueSoonTexts {
inline const QString emptyTitle = QStringLiteral("Nothing due soon");
inline const QString emptySymbol = QStringLiteral("calendar");
inline const QString emptyDescription =
    QStringLiteral("Cards with a deadline in the next seven days, or already overdue, appear here.");
} // namespace DueSoonTexts

} // namespace tolvan
