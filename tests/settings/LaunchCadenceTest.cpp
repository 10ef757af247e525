/*
 * Checks how recorded quits and launches turn into gaps, a median and a verdict with its sentence.
 * The fixture writes through a LaunchCadence into a temporary settings file, and the tests
 * sometimes edit the same stored keys directly to clear them or to plant a malformed list. Times
 * are offsets from one fixed instant that is also passed to verdict, so the results do not depend
 * on when the tests run.
 */
#include "settings/LaunchCadence.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QVariantList>

namespace tolvan {
namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

class LaunchCadenceTest : public testing::Test {
protected:
    Defaults defaults{QDir(test::makeTempDirectory(u"cadence"_qs)).filePath(u"defaults.json"_qs)};
    // Constructed from defaults, so it must be declared after it: members are initialised in
    // declaration order. The tests rely on both seeing the same stored values.
    LaunchCadence cadence{defaults};

    // Records quits whose neighbours lie the given hours apart, the last one an hour before now.
    void recordGaps(const QList<double>& hours) {
        // Starts at 1 for the hour between the last quit and now. For gaps of 10 and 20 the total
        // is 31, so the quits fall 31, 21 and 1 hours before now: n gaps need n + 1 quits.
        double total = 1;
        for (double h : hours)
            total += h;
        QDateTime at = now.addSecs(-static_cast<qint64>(total * 3600));
        cadence.recordQuit(at);
        for (double h : hours) {
            at = at.addSecs(static_cast<qint64>(h * 3600));
            cadence.recordQuit(at);
        }
    }
};

TEST_F(LaunchCadenceTest, theVerdictSentences) {
    struct Case {
        const char* name;
        QList<double> gaps; // empty with quits < 0: no quit at all
        int quits;          // quits recorded without gaps (when gaps is empty)
        std::optional<double> launchHoursAgo;
        LaunchCadence::Verdict verdict;
        QString text;
    };
    // Five gaps, hence six quits, are needed for a verdict on the median. Five quits ask for one
    // more, but with a launch 200 hours ago the same five give RunningLong, so a long run is
    // judged before the shortage of data; its 200 / 24 = 8.3 reads as 8 days. Both limits belong
    // to the upper class: exactly 48 hours is Usually and no longer Prompt, and exactly 168 is
    // LongerThanAWeek.
    const QList<Case> cases = {
        {"no quits and no launch",
         {},
         0,
         std::nullopt,
         LaunchCadence::NotEnoughData{6},
         u"Not enough data yet \u2014 6 more quits needed."_qs},
        {"5 quits, last launch 10 hours ago",
         {1, 1, 1, 1},
         0,
         10,
         LaunchCadence::NotEnoughData{1},
         u"Not enough data yet \u2014 1 more quit needed."_qs},
        {"gaps of 10 to 50 hours",
         {10, 20, 30, 40, 50},
         0,
         std::nullopt,
         LaunchCadence::Prompt{30},
         u"Quit about every 30 hours. Installing on restart reaches you promptly."_qs},
        {"5 quits, last launch 200 hours ago",
         {1, 1, 1, 1},
         0,
         200,
         LaunchCadence::RunningLong{200},
         u"Running 8 days without a quit. An update waiting for a restart would still be waiting, so it has to be "
         "reachable without one."_qs},
        {"a median of 200 hours",
         {100, 100, 200, 200, 300, 300},
         0,
         std::nullopt,
         LaunchCadence::LongerThanAWeek{200},
         u"Quit about every 8 days \u2014 longer than a week. An update waiting for a restart would often not "
         "arrive, so it has to be reachable without one."_qs},
        {"a median of exactly 48 hours",
         {48, 48, 48, 48, 48},
         0,
         std::nullopt,
         LaunchCadence::Usually{48},
         u"Quit about every 2 days. Installing on restart usually reaches you, but not always within a week."_qs},
        {"a median of exactly 168 hours",
         {168, 168, 168, 168, 168},
         0,
         std::nullopt,
         LaunchCadence::LongerThanAWeek{168},
         u"Quit about every 7 days \u2014 longer than a week. An update waiting for a restart would often not "
         "arrive, so it has to be reachable without one."_qs},
        {"one quit",
         {},
         1,
         std::nullopt,
         LaunchCadence::NotEnoughData{5},
         u"Not enough data yet \u2014 5 more quits needed."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so quits and launch of the previous case have to go first.
        // Otherwise they would add gaps or a running time to this one.
        defaults.remove(cadence.key());
        defaults.remove(cadence.launchKey());
        if (!c.gaps.isEmpty())
            recordGaps(c.gaps);
        // Does nothing for a count of 0; for 1 it records a single quit an hour before now.
        for (int i = 0; i < c.quits; ++i)
            cadence.recordQuit(now.addSecs(-3600 * (i + 1)));
        if (c.launchHoursAgo)
            cadence.recordLaunch(now.addSecs(-static_cast<qint64>(*c.launchHoursAgo * 3600)));
        const LaunchCadence::Verdict verdict = cadence.verdict(now);
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_EQ(LaunchCadence::verdictText(verdict), c.text);
    }
}

TEST_F(LaunchCadenceTest, hoursTextRoundsHalvesAwayFromZeroAndChangesUnitAt48And336) {
    EXPECT_EQ(LaunchCadence::hoursText(0.4), u"0 hours"_qs);
    EXPECT_EQ(LaunchCadence::hoursText(1.49), u"1 hours"_qs);
    EXPECT_EQ(LaunchCadence::hoursText(2.5), u"3 hours"_qs);
    // The unit is chosen from the unrounded value: 47.9 is still below 48, so it rounds within
    // hours to 48 hours and does not become 2 days.
    EXPECT_EQ(LaunchCadence::hoursText(47.9), u"48 hours"_qs);
    EXPECT_EQ(LaunchCadence::hoursText(48), u"2 days"_qs);
    // 335 / 24 = 13.96 rounds to 14 days; one hour more reaches 336 and reads as 336 / 168 = 2
    // weeks.
    EXPECT_EQ(LaunchCadence::hoursText(335), u"14 days"_qs);
    EXPECT_EQ(LaunchCadence::hoursText(336), u"2 weeks"_qs);
    // A value far beyond the integer range is held at the largest 64-bit signed number.
    EXPECT_EQ(LaunchCadence::hoursText(1e300), u"9223372036854775807 weeks"_qs);
}

TEST_F(LaunchCadenceTest, only40QuitsAreKeptTheOldestGoesFirst) {
    // Quits 0 to 40 are recorded a minute apart. The 41st pushes out the one at now, so the list
    // starts at minute 1 and ends at minute 40.
    for (int i = 0; i < 41; ++i)
        cadence.recordQuit(now.addSecs(i * 60));
    const QList<QDateTime> kept = cadence.terminations();
    ASSERT_EQ(kept.size(), 40);
    EXPECT_EQ(kept.front(), now.addSecs(60));
    EXPECT_EQ(kept.back(), now.addSecs(40 * 60));
}

TEST_F(LaunchCadenceTest, aListWithOneTextElementReadsAsEmptyAndTheNextQuitRewritesIt) {
    // The two numbers would be valid quits by themselves, but one text element makes the whole
    // list read as empty. The next quit then starts a new list and does not append to the old one.
    defaults.set(cadence.key(), QVariantList{1.7e9, u"soon"_qs, 1.8e9});
    EXPECT_TRUE(cadence.terminations().isEmpty());
    cadence.recordQuit(now);
    EXPECT_EQ(cadence.terminations(), QList<QDateTime>{now});
}

TEST_F(LaunchCadenceTest, gapsKeepRecordedOrderSoAClockSetBackGivesANegativeGap) {
    cadence.recordQuit(now);
    // The second quit lies 7200 seconds before the first, giving -2.0 hours; sorting the times
    // first would give 2.0. With one gap the median is that gap.
    cadence.recordQuit(now.addSecs(-7200));
    EXPECT_EQ(cadence.gaps(), QList<double>{-2.0});
    EXPECT_EQ(cadence.medianGap(), -2.0);
}

} // namespace
} // namespace tolvan
