/*
 * Checks the arithmetic that turns clipped sessions into the figures shown: rounding to minutes
 * and percentages that add up, and sums by ending, recording kind, project and mood. The rounding
 * tests pass plain key and seconds pairs, while the sums take sessions paired with the seconds
 * that count. That pair matters because a session's full length and its counted seconds can
 * differ.
 */
#include "analytics/StatsAggregation.h"
#include "AnalyticsFixture.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::at;
using test::sessionOf;
using Source = TimeSession::Source;
using Entries = QList<StatsAggregation::Entry>;
using Shares = QHash<QString, qint64>;

// Counts the session at its full length, dropping any fraction of a second: 1499.9 seconds become
// 1499. The session must have ended, as the end is read without a check.
ClippedSession whole(const TimeSession& session) {
    return ClippedSession{session, session.startedAt.msecsTo(*session.endedAt) / 1000};
}

TEST(StatsAggregationRounding, minutesAddUpToTheRoundedTotalByLargestRemainder) {
    // 180 seconds are 3 minutes. Each key has one whole minute and 30 seconds over, and the minute
    // left goes to the first of the two equal remainders.
    EXPECT_EQ(StatsAggregation::displayMinutes({{u"a"_qs, 90}, {u"b"_qs, 90}}), (Shares{{u"a"_qs, 2}, {u"b"_qs, 1}}));
    // The total rounds to 0 minutes, yet the key stays because it has time. A key whose seconds
    // are 0 gives no entry at all, as the last check shows.
    EXPECT_EQ(StatsAggregation::displayMinutes({{u"a"_qs, 29}}), (Shares{{u"a"_qs, 0}}));
    EXPECT_EQ(StatsAggregation::displayMinutes({{u"a"_qs, 30}}), (Shares{{u"a"_qs, 1}}));
    // More seconds win a tie of remainders before position does.
    EXPECT_EQ(StatsAggregation::displayMinutes({{u"a"_qs, 30}, {u"b"_qs, 90}}), (Shares{{u"a"_qs, 0}, {u"b"_qs, 2}}));
    EXPECT_TRUE(StatsAggregation::displayMinutes({}).isEmpty());
    EXPECT_TRUE(StatsAggregation::displayMinutes({{u"a"_qs, 0}}).isEmpty());
}

TEST(StatsAggregationRounding, percentsAddUpToAHundredOfTheCallersTotal) {
    // Each share is 33.3, so the whole parts make 99 and the point left over goes to the first
    // key.
    EXPECT_EQ(StatsAggregation::sharePercents({{u"a"_qs, 10}, {u"b"_qs, 10}, {u"c"_qs, 10}}, 30),
              (Shares{{u"a"_qs, 34}, {u"b"_qs, 33}, {u"c"_qs, 33}}));
    // The shares are 0.33 and 99.67. The point left goes to the larger remainder, so a key with
    // time can still show 0.
    EXPECT_EQ(StatsAggregation::sharePercents({{u"a"_qs, 1}, {u"b"_qs, 299}}, 300),
              (Shares{{u"a"_qs, 0}, {u"b"_qs, 100}}));
    // A key without time gets 0 and no leftover point.
    EXPECT_EQ(StatsAggregation::sharePercents({{u"none"_qs, 0}, {u"a"_qs, 1}, {u"b"_qs, 2}}, 3),
              (Shares{{u"none"_qs, 0}, {u"a"_qs, 33}, {u"b"_qs, 67}}));
    // A total of zero gives no shares, as there is nothing to divide by.
    EXPECT_TRUE(StatsAggregation::sharePercents({{u"a"_qs, 10}}, 0).isEmpty());
}

TEST(StatsAggregationRounding, duplicateKeysCountOnceAtTheirFirstPlace) {
    EXPECT_EQ(StatsAggregation::mergeDuplicates({{u"a"_qs, 10}, {u"b"_qs, 5}, {u"a"_qs, 7}}),
              (Entries{{u"a"_qs, 17}, {u"b"_qs, 5}}));
    // Merged, "a" has 90 seconds and "b" 40, together 2 minutes after rounding. "a" takes one
    // whole minute, and the other goes to "b", whose remainder of 40 beats 30. Unmerged, the two
    // entries of 45 would have taken both.
    EXPECT_EQ(StatsAggregation::displayMinutes({{u"a"_qs, 45}, {u"b"_qs, 40}, {u"a"_qs, 45}}),
              (Shares{{u"a"_qs, 1}, {u"b"_qs, 1}}));
}

TEST(StatsAggregationSums, endingsJudgeTheFullLengthAndAddTheClippedSeconds) {
    // The cases lie around the target: exactly 1500 seconds reaches it, 1499.9 does not. A target
    // of zero counts as no target.
    const auto ran = sessionOf(u"C"_qs, "2025-03-12T10:00:00Z", 1500, Source::manual, 1500);
    const auto short_ = sessionOf(u"C"_qs, "2025-03-12T11:00:00Z", 1499.9, Source::manual, 1500);
    const auto zeroTarget = sessionOf(u"C"_qs, "2025-03-12T12:00:00Z", 600, Source::manual, 0);
    const auto none = sessionOf(u"C"_qs, "2025-03-12T13:00:00Z", 300);
    // The first session counts only 100 seconds but is still past its target, since its full
    // length decides. The last sum is 600 + 300, from the zero target and the missing one.
    const QList<ClippedSession> clipped{{ran, 100}, whole(short_), whole(zeroTarget), whole(none)};
    EXPECT_EQ(StatsAggregation::endings(clipped), (StatsAggregation::Endings{100, 1499, 900}));
    EXPECT_EQ(StatsAggregation::completedPastTargetUnratedSeconds(clipped), 100);
    // A copy that differs only in its mood, to show that a rating alone takes the time out of the
    // unrated sum.
    auto rated = ran;
    rated.mood = Mood::deep;
    EXPECT_EQ(StatsAggregation::completedPastTargetUnratedSeconds({{rated, 100}}), 0);
}

TEST(StatsAggregationSums, recordingKindProjectsAndMoods) {
    const auto automaticWithTarget = sessionOf(u"A"_qs, "2025-03-12T10:00:00Z", 100, Source::automatic, 60);
    const auto onDesktop = sessionOf(u"B"_qs, "2025-03-12T11:00:00Z", 40, Source::automatic);
    const auto manual = sessionOf(u"unknown"_qs, "2025-03-12T12:00:00Z", 7, Source::manual, std::nullopt, Mood::ok);
    const QList<ClippedSession> clipped{whole(automaticWithTarget), whole(onDesktop), whole(manual)};
    // Automatic time with a target is counted on the manual side: 100 + 7 against 40.
    EXPECT_EQ(StatsAggregation::recordingSplit(clipped), (std::pair<qint64, qint64>{107, 40}));
    // "B" is a card without a project and "unknown" is not in the map. Both land under no project,
    // 40 + 7 = 47.
    const QHash<QString, std::optional<QString>> projects{{u"A"_qs, u"P"_qs}, {u"B"_qs, std::nullopt}};
    EXPECT_EQ(StatsAggregation::secondsByProject(clipped, projects),
              (std::map<std::optional<QString>, qint64>{{std::nullopt, 47}, {u"P"_qs, 100}}));
    EXPECT_EQ(StatsAggregation::secondsByMood(clipped),
              (QHash<MoodSlot, qint64>{{MoodSlot::unrated(), 140}, {MoodSlot::rated(Mood::ok), 7}}));
}

TEST(StatsAggregationSums, theEarliestEndedStartIgnoresRunningSessions) {
    // The running session starts first of all, so it would win if it were not skipped. The two
    // ended ones are out of order, so the result cannot depend on position.
    auto running = sessionOf(u"C"_qs, "2025-01-01T10:00:00Z", 0);
    running.endedAt.reset();
    EXPECT_EQ(StatsAggregation::earliestEndedStart({running, sessionOf(u"C"_qs, "2025-02-01T10:00:00Z", 5),
                                                    sessionOf(u"C"_qs, "2025-01-15T10:00:00Z", 5)}),
              at("2025-01-15T10:00:00Z"));
    EXPECT_FALSE(StatsAggregation::earliestEndedStart({running}).has_value());
}

TEST(MoodSlot, slotsKeepTheirOrderAndIds) {
    QStringList ids;
    for (const MoodSlot& slot : MoodSlot::all())
        ids.append(slot.id());
    EXPECT_EQ(ids,
              (QStringList{u"deep"_qs, u"focused"_qs, u"ok"_qs, u"scattered"_qs, u"interrupted"_qs, u"unrated"_qs}));
    EXPECT_NE(MoodSlot::rated(Mood::deep), MoodSlot::unrated());
    // Unequal values may share a hash in general. These two are held apart because the slots are
    // keys of the hash returned by `secondsByMood`.
    EXPECT_NE(qHash(MoodSlot::rated(Mood::deep)), qHash(MoodSlot::unrated()));
}

} // namespace
} // namespace tolvan
