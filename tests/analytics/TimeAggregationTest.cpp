/*
 * Checks how sessions are cut to an interval, divided into calendar weeks and summed, and how
 * completed cards are counted by week. The calendar is Berlin's throughout, so a week starts at
 * Monday's local midnight, written here as 23:00 UTC on Sunday, or 22:00 in summer time. Weekly
 * totals and completions share one window: the current week and those before it, up to the number
 * asked for.
 */
#include "analytics/TimeAggregation.h"
#include "AnalyticsFixture.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::at;
using test::session;
using test::sessionOf;
using Source = TimeSession::Source;

const QString card1 = QStringLiteral("C1");

TEST(TimeAggregationClip, keepsWholeSecondsInsideTheIntervalInInputOrder) {
    // Of the seven sessions only the one that straddles the start and the one inside survive. The
    // 0.9 seconds of the fourth come to no whole second, so it is dropped, as are those that only
    // touch the interval, have no length or are still running.
    const DateInterval hour{at("2025-03-12T10:00:00Z"), at("2025-03-12T11:00:00Z")};
    const QList<TimeSession> sessions{
        session(card1, "2025-03-12T10:10:00Z", nullptr),                  // running
        session(card1, "2025-03-12T08:00:00Z", "2025-03-12T09:00:00Z"),   // wholly before
        session(card1, "2025-03-12T09:30:00Z", "2025-03-12T10:00:00Z"),   // ends at the start
        session(card1, "2025-03-12T10:59:59.1Z", "2025-03-12T11:30:00Z"), // 0.9 s inside
        session(card1, "2025-03-12T09:59:00Z", "2025-03-12T10:00:30.7Z"), // straddles: 30.7 s inside
        session(card1, "2025-03-12T10:20:00Z", "2025-03-12T10:30:00Z"),   // inside
        session(card1, "2025-03-12T10:40:00Z", "2025-03-12T10:40:00Z"),   // no length
    };
    const auto clipped = TimeAggregation::clip(sessions, hour);
    ASSERT_EQ(clipped.size(), 2);
    // Checks the order too: the straddling session comes first because it does so in the input,
    // and 30.7 seconds count as 30.
    EXPECT_EQ(clipped[0].session, sessions[4]);
    EXPECT_EQ(clipped[0].seconds, 30);
    EXPECT_EQ(clipped[1].seconds, 600);

    // Without an interval each ended session counts in full, again in whole seconds: 1800.9 become
    // 1800 and 90.7 become 90. The running one and the one without length are still left out.
    const auto whole = TimeAggregation::clip(sessions, std::nullopt);
    QList<qint64> seconds;
    for (const auto& entry : whole)
        seconds.append(entry.seconds);
    EXPECT_EQ(seconds, (QList<qint64>{3600, 1800, 1800, 90, 600}));
}

TEST(TimeAggregationWeekSlices, cutsAtTheCalendarsWeekStartsAndStopsAtAThousand) {
    const Calendar calendar = test::berlin();
    // Sunday 16 March 23:00 to Monday 17 March 01:00 in Berlin.
    const auto slices = TimeAggregation::weekSlices(at("2025-03-16T22:00:00Z"), at("2025-03-17T00:00:00Z"), calendar);
    EXPECT_EQ(slices, (QList<WeekSlice>{{at("2025-03-09T23:00:00Z"), 3600}, {at("2025-03-16T23:00:00Z"), 3600}}));

    // 35 years hold over 1800 weeks, so the limit is what ends the list. An interval that is empty
    // or runs backwards gives no slices.
    EXPECT_EQ(TimeAggregation::weekSlices(at("1990-01-01T00:00:00Z"), at("2025-01-01T00:00:00Z"), calendar).size(),
              1000);
    EXPECT_TRUE(
        TimeAggregation::weekSlices(at("2025-01-01T00:00:00Z"), at("2025-01-01T00:00:00Z"), calendar).isEmpty());
    EXPECT_TRUE(
        TimeAggregation::weekSlices(at("2025-01-02T00:00:00Z"), at("2025-01-01T00:00:00Z"), calendar).isEmpty());
}

TEST(TimeAggregationWeeklyTotals, sumsByWeekAndProjectFromTheCutoffWeek) {
    const Calendar calendar = test::berlin();
    const QDateTime now = at("2025-03-12T11:00:00Z"); // Wednesday; the week began Monday 10 March (23:00 UTC the 9th)
    // "N" is a card without a project, while "unknown" is missing from the map; their 100 and 50
    // seconds are added together as time without a project.
    const QHash<QString, std::optional<QString>> projects{{QStringLiteral("A"), QStringLiteral("P1")},
                                                          {QStringLiteral("B"), QStringLiteral("P1")},
                                                          {QStringLiteral("N"), std::nullopt}};
    const QList<TimeSession> sessions{
        sessionOf(QStringLiteral("A"), "2025-03-11T09:00:00Z", 600),
        sessionOf(QStringLiteral("B"), "2025-03-11T10:00:00Z", 300),
        sessionOf(QStringLiteral("N"), "2025-03-11T11:00:00Z", 100),
        sessionOf(QStringLiteral("unknown"), "2025-03-11T12:00:00Z", 50),
        session(QStringLiteral("A"), "2025-03-12T09:00:00Z", nullptr),
        // From Sunday 19 January, the week before the cutoff week (Monday 20 January), into it: an hour counts.
        session(QStringLiteral("A"), "2025-01-19T22:00:00Z", "2025-01-20T00:00:00Z"),
        sessionOf(QStringLiteral("A"), "2025-01-10T10:00:00Z", 900), // before the cutoff
    };
    // Eight weeks include the current one, so the window opens on Monday 20 January. The session
    // running into it keeps only the hour after midnight.
    const auto totals = TimeAggregation::weeklyTotals(sessions, projects, now, 8, calendar);
    // Ordered by week, and within a week the time without a project comes before the named one.
    // "A" and "B" share a project, so their 600 and 300 seconds make one total.
    EXPECT_EQ(totals, (QList<WeeklyTotal>{{at("2025-01-19T23:00:00Z"), QStringLiteral("P1"), 3600},
                                          {at("2025-03-09T23:00:00Z"), std::nullopt, 150},
                                          {at("2025-03-09T23:00:00Z"), QStringLiteral("P1"), 900}}));
    // The id joins the week's start in seconds since 1970, with one decimal, and the project or
    // "none". It tells apart two totals of one week, and the half second below shows that the
    // fraction is kept.
    EXPECT_EQ(totals[0].id(), QStringLiteral("1737327600.0-P1"));
    EXPECT_EQ(totals[1].id(), QStringLiteral("1741561200.0-none"));
    EXPECT_EQ((WeeklyTotal{at("2025-03-09T23:00:00.5Z"), std::nullopt, 0}).id(), QStringLiteral("1741561200.5-none"));
}

TEST(TimeAggregationWeekStarts, givesTheLastWeeksOldestFirst) {
    const Calendar calendar = test::berlin();
    const auto starts = TimeAggregation::weekStarts(at("2025-03-12T11:00:00Z"), 8, calendar);
    ASSERT_EQ(starts.size(), 8);
    // The current week is the eighth, so the first starts seven weeks before Monday 10 March, on
    // 20 January.
    EXPECT_EQ(starts.first(), at("2025-01-19T23:00:00Z"));
    EXPECT_EQ(starts.last(), at("2025-03-09T23:00:00Z"));
    // Across the spring change the week starts stay at local midnight.
    const auto spring = TimeAggregation::weekStarts(at("2025-04-02T11:00:00Z"), 2, calendar);
    // Both are Mondays at midnight in Berlin, but only 167 hours apart, so stepping back by a
    // fixed 168 hours would miss one of them.
    EXPECT_EQ(spring, (QList<QDateTime>{at("2025-03-23T23:00:00Z"), at("2025-03-30T22:00:00Z")}));
    // Asking for no weeks gives an empty list.
    EXPECT_TRUE(TimeAggregation::weekStarts(at("2025-03-12T11:00:00Z"), 0, calendar).isEmpty());
}

TEST(TimeAggregationCompletions, countsCompleteCardsInTheLastWeeksOnly) {
    const Calendar calendar = test::berlin();
    // "c" falls in the first week of the window and "nineWeeksAgo" in the week just before it.
    // "waiting" has a date in the current week but is not complete, so only the status can exclude
    // it.
    const QList<Card> cards{
        test::card(QStringLiteral("a"), CardStatus::complete, "2025-03-11T10:00:00Z"),
        test::card(QStringLiteral("b"), CardStatus::complete, "2025-03-12T10:00:00Z"),
        test::card(QStringLiteral("c"), CardStatus::complete, "2025-01-20T10:00:00Z"),
        test::card(QStringLiteral("nineWeeksAgo"), CardStatus::complete, "2025-01-13T10:00:00Z"),
        test::card(QStringLiteral("waiting"), CardStatus::waiting, "2025-03-12T10:00:00Z"),
    };
    const auto counts = TimeAggregation::completionsByWeek(cards, at("2025-03-12T11:00:00Z"), 8, calendar);
    // Weeks without a completion have no entry, so a reader of the map has to supply the zeros.
    EXPECT_EQ(counts, (QMap<QDateTime, int>{{at("2025-01-19T23:00:00Z"), 1}, {at("2025-03-09T23:00:00Z"), 2}}));
}

} // namespace
} // namespace tolvan
