/*
 * Checks the figures and rows of an analytics snapshot computed from plain in-memory inputs,
 * without a store or a model. A test fills the shared inputs with projects, cards and sessions,
 * and build() turns them into a snapshot for a range at now. Nothing is cached between builds, so
 * a test can change the inputs or the time and build again. The last test takes the other route,
 * summing each card by itself and assembling the sums, and expects equal snapshots.
 */
#include "analytics/AnalyticsSnapshot.h"
#include "AnalyticsFixture.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::at;
using test::sessionOf;
using Source = TimeSession::Source;
using Row = AnalyticsSnapshot::Row;

class AnalyticsSnapshotTest : public testing::Test {
protected:
    AnalyticsSnapshot build(StatsRange range = StatsRange::week) const {
        return AnalyticsSnapshot::build(inputs, range, now, calendar, labels);
    }
    // A card in a project (none: without one), with the sessions given.
    void addCard(const QString& cardID, std::optional<QString> projectID) {
        inputs.projectByCard.insert(cardID, projectID);
        inputs.cardNamesByID.insert(cardID, u"Card "_qs + cardID);
    }
    void addProject(const QString& id, const QString& name) {
        inputs.projectsByID.insert(id, Project{id, name, u"#2A78D6"_qs});
    }
    // Sessions of the given lengths this week (from Tuesday 11 March, an hour apart).
    void addSessions(const QString& cardID, const QList<double>& lengths, Source source = Source::manual,
                     std::optional<qint64> target = std::nullopt, std::optional<Mood> mood = std::nullopt) {
        for (double length : lengths) {
            // The start moves on three hours for each session already in the inputs, whichever
            // card it belongs to. The fifth starts at 18:00Z on 11 March and the tenth at 09:00Z
            // on 12 March; an eleventh would start after now.
            const QDateTime start = at("2025-03-11T06:00:00Z").addSecs(3 * 3600 * qint64(inputs.sessions.size()));
            // The temporary Latin-1 bytes live until the end of this statement, and sessionOf()
            // has parsed them by then.
            inputs.sessions.append(
                sessionOf(cardID, start.toString(Qt::ISODate).toLatin1().constData(), length, source, target, mood));
        }
    }

    Calendar calendar = test::berlin();
    // Built from the calendar, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    StatsDateLabels labels{calendar, u"en_GB"_qs};
    QDateTime now = at("2025-03-12T11:00:00Z");
    AnalyticsSnapshot::Inputs inputs;
};

TEST_F(AnalyticsSnapshotTest, percentagesNeedFiveSessionsAndAnHour) {
    addCard(u"C"_qs, std::nullopt);
    // Five times 720 is 3600 seconds, which meets both limits exactly.
    addSessions(u"C"_qs, {720, 720, 720, 720, 720});
    EXPECT_TRUE(build().percentagesAllowed);
    EXPECT_EQ(build().projectRows.value(0).sharePercent, 100);

    // Removes only the sessions; the card stays known for the next round. It also puts the start
    // times back to 06:00Z.
    inputs.sessions.clear();
    // 4000 seconds are more than an hour, but four sessions are one too few.
    addSessions(u"C"_qs, {1000, 1000, 1000, 1000});
    EXPECT_FALSE(build().percentagesAllowed);

    inputs.sessions.clear();
    // Enough sessions, but one second short of the hour.
    addSessions(u"C"_qs, {720, 720, 720, 720, 719});
    const AnalyticsSnapshot snapshot = build();
    EXPECT_EQ(snapshot.totalSeconds, 3599);
    EXPECT_FALSE(snapshot.percentagesAllowed);
    EXPECT_FALSE(snapshot.focusPercentagesAllowed);
    qint64 minutes = 0;
    for (const Row& row : snapshot.projectRows) {
        EXPECT_FALSE(row.sharePercent.has_value());
        minutes += row.displayMinutes;
    }
    for (const auto& row : snapshot.moodRows)
        EXPECT_FALSE(row.sharePercent.has_value());
    // Minutes are rounded to the nearest, (3599 + 30) / 60 = 60, and the minutes of the rows must
    // add up to the total shown.
    EXPECT_EQ(minutes, (3599 + 30) / 60);
    EXPECT_EQ(snapshot.totalDisplayMinutes, 60);
}

TEST_F(AnalyticsSnapshotTest, eightProjectsShowAsRowsANinthFoldsIntoOtherBeforeNoProject) {
    for (int i = 1; i <= 8; ++i) {
        const QString id = u"P%1"_qs.arg(i);
        addProject(id, u"Project %1"_qs.arg(i));
        addCard(u"C%1"_qs.arg(i), id);
        // Project 1 gets 1100 seconds and project 8 gets 1800, so the largest, listed first, is
        // the last one added.
        addSessions(u"C%1"_qs.arg(i), {double(1000 + 100 * i)});
    }
    auto snapshot = build();
    ASSERT_EQ(snapshot.projectRows.size(), 8);
    EXPECT_EQ(snapshot.projectRows.first().name, u"Project 8"_qs);

    // A ninth with the same seconds as the smallest: the later id is folded.
    addProject(u"P9"_qs, u"Project 9"_qs);
    addCard(u"C9"_qs, u"P9"_qs);
    addSessions(u"C9"_qs, {1100});
    addCard(u"loose"_qs, std::nullopt);
    addSessions(u"loose"_qs, {50});
    snapshot = build();
    // Eight named rows, then Other, then No Project. The row without a project does not use up one
    // of the eight places, and it stays last.
    ASSERT_EQ(snapshot.projectRows.size(), 10);
    const Row& other = snapshot.projectRows[8];
    EXPECT_EQ(other.id, u"\u00B7 other"_qs);
    EXPECT_EQ(other.name, u"Other"_qs);
    EXPECT_EQ(other.colorHex, u"#8E8E93"_qs);
    EXPECT_EQ(other.kind, Row::Kind::other);
    EXPECT_EQ(other.otherCount, 1);
    EXPECT_EQ(other.seconds, 1100);
    EXPECT_EQ(snapshot.projectRows[7].id, u"P1"_qs);
    const Row& none = snapshot.projectRows[9];
    EXPECT_EQ(none.id, u"\u00B7 none"_qs);
    EXPECT_EQ(none.name, u"No Project"_qs);
    EXPECT_EQ(none.kind, Row::Kind::none);

    SecondsByKey seconds;
    // The same seconds as in the sessions above. rowKeys() needs them to find out again which
    // projects a row stands for.
    for (int i = 1; i <= 9; ++i)
        seconds[u"P%1"_qs.arg(i)] = i == 9 ? 1100 : 1000 + 100 * i;
    seconds[std::nullopt] = 50;
    // P1 and P9 both have 1100 seconds, so the tie must be settled here as it was for the rows, or
    // Other would lead to the wrong project.
    EXPECT_EQ(AnalyticsSnapshot::rowKeys(other, seconds), (QList<std::optional<QString>>{u"P9"_qs}));
    EXPECT_EQ(AnalyticsSnapshot::rowKeys(none, seconds), (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_EQ(AnalyticsSnapshot::rowKeys(snapshot.projectRows[0], seconds), (QList<std::optional<QString>>{u"P8"_qs}));
}

TEST_F(AnalyticsSnapshotTest, aProjectNoLongerKnownIsAnUnknownProject) {
    addCard(u"C"_qs, u"gone"_qs);
    addSessions(u"C"_qs, {600});
    const auto rows = build().projectRows;
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, u"Unknown project"_qs);
    EXPECT_EQ(rows[0].colorHex, u"#8E8E93"_qs);
    EXPECT_EQ(rows[0].kind, Row::Kind::named);
    // The names used for the weekly series treat the same missing project differently and show it
    // as No Project.
    const auto weekly =
        AnalyticsSnapshot::rows({{u"gone"_qs, 600}}, AnalyticsSnapshot::RowNames::weeklySeries(), 600, true, {});
    EXPECT_EQ(weekly[0].name, u"No Project"_qs);
}

TEST_F(AnalyticsSnapshotTest, automaticTimeWithATargetIsFocusAndWithoutOneOnDesktop) {
    addCard(u"C"_qs, std::nullopt);
    // A target makes automatic time count as focus. The session lasts exactly its 1500 seconds, so
    // it counts as run to target.
    addSessions(u"C"_qs, {1500}, Source::automatic, 1500, Mood::deep);
    addSessions(u"C"_qs, {600}, Source::automatic);
    const AnalyticsSnapshot snapshot = build();
    EXPECT_EQ(snapshot.focusSeconds, 1500);
    EXPECT_EQ(snapshot.onDesktopSeconds, 600);
    EXPECT_EQ(snapshot.moodRows.size(), 6);
    EXPECT_EQ(snapshot.moodRows[0].seconds, 1500);
    // The 600 on-desktop seconds have no mood either, yet they do not turn up in this last row.
    EXPECT_EQ(snapshot.moodRows[5].seconds, 0);
    EXPECT_EQ(snapshot.endings, (StatsAggregation::Endings{1500, 0, 0}));
    EXPECT_TRUE(snapshot.weeklyChartIncludesOnDesktopTime);
    // Endings cover focus time only: 1500 seconds are 25 minutes, and the on-desktop time is not
    // listed under no target.
    EXPECT_EQ(snapshot.endingRows(),
              (QList<AnalyticsSnapshot::EndingRow>{{AnalyticsSnapshot::EndingRow::Kind::ranToTarget, 1500, 25},
                                                   {AnalyticsSnapshot::EndingRow::Kind::stoppedShort, 0, 0},
                                                   {AnalyticsSnapshot::EndingRow::Kind::noTarget, 0, 0}}));
}

TEST_F(AnalyticsSnapshotTest, theMoodTableHasSixRowsAndItsPercentsAddUpToAHundred) {
    addCard(u"C"_qs, std::nullopt);
    addSessions(u"C"_qs, {1000, 1000}, Source::manual, std::nullopt, Mood::deep);
    addSessions(u"C"_qs, {1000}, Source::manual, std::nullopt, Mood::scattered);
    // The parts are 2000 deep, 1000 scattered and 1000 unrated out of 4000, so 50, 25 and 25
    // percent. Five sessions and more than an hour allow percentages at all.
    addSessions(u"C"_qs, {500, 500});
    const AnalyticsSnapshot snapshot = build();
    ASSERT_EQ(snapshot.moodRows.size(), 6);
    EXPECT_TRUE(snapshot.focusPercentagesAllowed);
    qint64 percents = 0;
    for (const auto& row : snapshot.moodRows) {
        // A row without time has no percentage instead of a zero.
        EXPECT_EQ(row.sharePercent.has_value(), row.seconds > 0) << row.id().toStdString();
        percents += row.sharePercent.value_or(0);
    }
    EXPECT_EQ(percents, 100);
    EXPECT_EQ(snapshot.unratedSeconds, 1000);
    EXPECT_EQ(snapshot.unratedSharePercent, 25);
}

TEST_F(AnalyticsSnapshotTest, aRunningSessionShowsOnlyInTheRunningLine) {
    addCard(u"C"_qs, std::nullopt);
    addSessions(u"C"_qs, {600});
    TimeSession running = sessionOf(u"C"_qs, "2025-03-12T10:30:00Z", 0, Source::automatic);
    running.endedAt.reset();
    inputs.sessions.append(running);
    AnalyticsSnapshot snapshot = build();
    EXPECT_EQ(snapshot.totalSeconds, 600);
    EXPECT_EQ(snapshot.settledSessionCount, 1);
    // From 10:30Z to now at 11:00Z is 1800 seconds. Automatic without a target makes it an
    // on-desktop recording.
    EXPECT_EQ(snapshot.running,
              (AnalyticsSnapshot::RunningLine{1800, u"Card C"_qs, AnalyticsSnapshot::RecordingKind::onDesktop}));

    // Less than one full second has passed, so there is no running line yet.
    now = running.startedAt.addMSecs(800);
    EXPECT_FALSE(build().running.has_value());
}

TEST_F(AnalyticsSnapshotTest, theCaptionCountsEndedSessionsOfEveryRange) {
    addCard(u"C"_qs, std::nullopt);
    // The oldest session, but without an end it must not set the date of the caption, which stays
    // All time.
    TimeSession running = sessionOf(u"C"_qs, "2024-01-01T10:00:00Z", 0);
    running.endedAt.reset();
    inputs.sessions.append(running);
    EXPECT_EQ(build(StatsRange::allTime).rangeLabel, u"All time"_qs);
    EXPECT_EQ(build(StatsRange::week).rangeLabel, u"10 Mar – 16 Mar"_qs);
    inputs.sessions.prepend(sessionOf(u"C"_qs, "2024-05-01T10:00:00Z", 60));
    const auto snapshot = build(StatsRange::allTime);
    // The date comes from the first ended session, in May, and not from the running one that began
    // in January.
    EXPECT_EQ(snapshot.rangeLabel, u"since 1 May 2024"_qs);
    EXPECT_FALSE(snapshot.interval.has_value());
    EXPECT_EQ(snapshot.totalSeconds, 60);
    EXPECT_EQ(build(StatsRange::month).totalSeconds, 0);
}

TEST_F(AnalyticsSnapshotTest, assemblingTheSumsOfEachCardGivesTheSameSnapshot) {
    addProject(u"P"_qs, u"Alpha"_qs);
    addCard(u"A"_qs, u"P"_qs);
    addCard(u"B"_qs, std::nullopt);
    addSessions(u"A"_qs, {1500, 300}, Source::manual, 1500, Mood::focused);
    addSessions(u"B"_qs, {2000, 10}, Source::automatic);
    addSessions(u"A"_qs, {1200}, Source::manual);
    for (StatsRange range : allStatsRanges()) {
        const auto interval = statsInterval(range, now, calendar);
        AnalyticsSums sums;
        // Each card is summed from its own sessions only. Those of A are not adjacent in the
        // inputs, so this also shows that the sums do not rely on that.
        for (const QString& cardID : {u"A"_qs, u"B"_qs}) {
            QList<TimeSession> own;
            for (const auto& s : inputs.sessions)
                if (s.cardID == cardID)
                    own.append(s);
            // The list for one card holds at most one sum; value(0) gives a default one if it were
            // empty, where indexing would fail.
            sums.byCard.append(AnalyticsSums::of(own, interval, now, calendar).byCard.value(0));
        }
        EXPECT_EQ(AnalyticsSnapshot::assemble(sums, inputs.projectByCard, inputs.projectsByID, inputs.cardNamesByID,
                                              range, now, calendar, labels),
                  build(range));
    }
}

} // namespace
} // namespace tolvan
