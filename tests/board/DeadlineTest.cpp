#include "board/Deadline.h"

#include "BoardCards.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::card;

Calendar zone(const char* id) {
    return Calendar::inZone(QString::fromLatin1(id)).value();
}

// Half past ten in the morning in Berlin, in summer time.
const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-10T08:30:00Z"), Qt::ISODate);

// A deadline the given number of days from now's day, at the given local hour in Berlin.
QDateTime dayFromNow(int days, int localHour = 12) {
    return now.addDays(days).addSecs(qint64(localHour - 10) * 3600 - 30 * 60);
}

TEST(Deadline, wordsTheDaysLeft) {
    const Calendar berlin = zone("Europe/Berlin");
    const struct {
        int days;
        const char* text;
    } cases[] = {
        {0, "Due today"},     {1, "Due tomorrow"},      {2, "Due in 2 days"},
        {7, "Due in 7 days"}, {-1, "Overdue by 1 day"}, {-3, "Overdue by 3 days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(daysUntilDeadline(dayFromNow(c.days), now, berlin), c.days);
        EXPECT_EQ(deadlineText(dayFromNow(c.days), now, berlin), QString::fromLatin1(c.text));
    }
}

TEST(Deadline, countsCalendarDaysInTheLocalZoneNotSpansOf24Hours) {
    const Calendar berlin = zone("Europe/Berlin");
    // Five minutes past local midnight is tomorrow, though only 13.5 hours away.
    EXPECT_EQ(deadlineText(dayFromNow(1, 0).addSecs(5 * 60), now, berlin), u"Due tomorrow");
    // Late tonight is today, though 13 hours away.
    EXPECT_EQ(deadlineText(dayFromNow(0, 23), now, berlin), u"Due today");
    // The same instant is a day further on in Tokyo, where it is already past midnight.
    const QDateTime lateTonight = dayFromNow(0, 23);
    EXPECT_EQ(daysUntilDeadline(lateTonight, now, zone("Asia/Tokyo")), 1);
}

TEST(Deadline, urgencyRisesAsTheDeadlineComes) {
    const Calendar berlin = zone("Europe/Berlin");
    const struct {
        int days;
        DeadlineUrgency urgency;
    } cases[] = {
        {-1, DeadlineUrgency::overdue}, {0, DeadlineUrgency::urgent}, {2, DeadlineUrgency::urgent},
        {3, DeadlineUrgency::soon},     {7, DeadlineUrgency::soon},   {8, DeadlineUrgency::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(deadlineUrgency(card(u"c"_qs).deadline(dayFromNow(c.days)), now, berlin), c.urgency);
    }
    EXPECT_EQ(deadlineUrgency(card(u"c"_qs), now, berlin), DeadlineUrgency::none);
    const Card completeOverdue = card(u"c"_qs).status(CardStatus::complete).deadline(dayFromNow(-5));
    EXPECT_EQ(deadlineUrgency(completeOverdue, now, berlin), DeadlineUrgency::none);
}

} // namespace
} // namespace tolvan
