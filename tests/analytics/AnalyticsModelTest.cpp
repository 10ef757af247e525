/*
 * Runs the analytics model against a real store file and checks what it shows after loading,
 * filtering, changing the range and failing. A test writes rows through the fixture's writer,
 * calls load(), and then reads the model's figures. Setting a filter is followed by applyFilters()
 * before the figures are read, while setRange() takes effect by itself. Most dates sit around the
 * fixture's now, Wednesday 12 March 2025 at noon in Berlin, whose week runs from 10 to 16 March.
 */
#include "AnalyticsStoreFixture.h"

#include <QSignalSpy>

namespace tolvan {
namespace {

using test::at;
using test::sessionOf;
using Source = TimeSession::Source;

// Adds card builders that number the cards in the order they are built, so that board order
// follows the order of the calls in a test. The counter starts at 0 for each test, because the
// test framework makes a new fixture object every time.
class AnalyticsModelTest : public test::AnalyticsStoreFixture {
protected:
    Card titled(const QString& id, const QString& folder, std::optional<QString> title,
                std::optional<QString> projectID = std::nullopt) {
        Card card = test::card(id, CardStatus::inProgress, nullptr, std::move(projectID));
        card.displayName = folder;
        card.title = std::move(title);
        card.sortOrder = double(++sortOrder);
        return card;
    }
    Card waiting(const QString& id, const QDateTime& since) {
        Card card = test::card(id, CardStatus::waiting);
        card.statusChangedAt = since;
        card.sortOrder = double(++sortOrder);
        return card;
    }
    int sortOrder = 0;
};

TEST_F(AnalyticsModelTest, aNewModelShowsTheWeeksCaptionAndNothingElse) {
    // Built apart from the fixture's model and never loaded, so what it shows comes from
    // construction alone. Its caption follows the real clock and the system calendar, not the
    // fixture's now and Berlin.
    const AnalyticsModel fresh(path);
    const Calendar current = Calendar::current();
    const StatsDateLabels labels(current);
    EXPECT_EQ(fresh.snapshot().rangeLabel,
              statsRangeLabel(QDateTime::currentDateTimeUtc(), current, labels, std::nullopt, StatsRange::week));
    EXPECT_TRUE(fresh.snapshot().rangeLabel.contains(QStringLiteral(" \u2013 ")));
    EXPECT_FALSE(fresh.isLoading());
    EXPECT_FALSE(fresh.hasAnyTrackedTime());
    EXPECT_TRUE(fresh.cardOptions().isEmpty());
    EXPECT_TRUE(fresh.projectOptions().isEmpty());
    EXPECT_TRUE(fresh.weeklyRows().isEmpty());
    EXPECT_TRUE(fresh.completions().isEmpty());
    EXPECT_TRUE(fresh.daily().days.isEmpty());
    EXPECT_EQ(fresh.range(), StatsRange::week);
}

TEST_F(AnalyticsModelTest, cardsNamedAlikeAreToldApartByTheirProject) {
    addProject(u"P"_qs, u"Alpha"_qs);
    addCard(titled(u"A"_qs, u"Folder A"_qs, u"Report"_qs, u"P"_qs));
    // The empty title makes this card fall back on its folder name, Report, which then collides
    // with the title of card A.
    addCard(titled(u"B"_qs, u"Report"_qs, u""_qs));
    // A title of only a tab, spaces and a no-break space counts as blank too, so the folder name
    // is shown.
    addCard(titled(u"C"_qs, u"Blank title"_qs, u" \t\u00A0"_qs));
    addCard(titled(u"D"_qs, u"Only running"_qs, std::nullopt));
    for (const auto& id : {u"A"_qs, u"B"_qs, u"C"_qs})
        addSession(sessionOf(id, "2025-03-11T10:00:00Z", 600));
    // sessionOf() always sets an end, so it is cleared here to make the session a running one.
    // Card D has no other time, which keeps it out of the card options while the running line
    // still names it.
    TimeSession running = sessionOf(u"D"_qs, "2025-03-12T10:00:00Z", 0);
    running.endedAt.reset();
    addSession(running);
    load();
    // Only the two cards shown as Report get their project added. Options come sorted by the shown
    // text, not by id or by the order of adding, hence C before A and B.
    EXPECT_EQ(model->cardOptions(), (QList<FilterOption>{{u"C"_qs, u"Blank title"_qs},
                                                         {u"A"_qs, u"Report \u2014 Alpha"_qs},
                                                         {u"B"_qs, u"Report \u2014 No Project"_qs}}));
    EXPECT_EQ(model->projectOptions(), (QList<ProjectFilterOption>{{ProjectFilter::project(u"P"_qs), u"Alpha"_qs},
                                                                   {ProjectFilter::unassigned(), u"No Project"_qs}}));
    ASSERT_TRUE(model->snapshot().running.has_value());
    EXPECT_EQ(model->snapshot().running->cardName, u"Only running"_qs);
}

TEST_F(AnalyticsModelTest, stuckCardsCountElapsedDaysAndListLongestFirstInBoardOrder) {
    // Only full days count: 7 days and 23 hours are 7 days and stay off the list, while exactly 8
    // days are enough to be on it.
    addCard(waiting(u"almost"_qs, now.addSecs(-(7 * 86400 + 23 * 3600))));
    addCard(waiting(u"eight"_qs, now.addSecs(-8 * 86400)));
    // The 5 extra seconds do not make another day, so this card and second12 both show 12. It was
    // also added earlier, with sort order 3 against 5, and is listed first.
    addCard(waiting(u"first12"_qs, now.addSecs(-12 * 86400 - 5)));
    addCard(waiting(u"nine"_qs, now.addSecs(-9 * 86400)));
    addCard(waiting(u"second12"_qs, now.addSecs(-12 * 86400)));
    load();
    QStringList ids;
    QList<qint64> days;
    for (const StuckCard& stuck : model->stuckInWaiting()) {
        ids.append(stuck.card.id);
        days.append(stuck.days);
    }
    EXPECT_EQ(ids, (QStringList{u"first12"_qs, u"second12"_qs, u"nine"_qs, u"eight"_qs}));
    EXPECT_EQ(days, (QList<qint64>{12, 12, 9, 8}));
}

TEST_F(AnalyticsModelTest, eightCompletionRowsAfterEveryLoadZerosIncluded) {
    // Tuesday 11 March falls in the current week, which is the last of the eight rows. The seven
    // weeks before it have no completions but still get a row with a zero.
    addCard(test::card(u"done"_qs, CardStatus::complete, "2025-03-11T09:00:00Z"));
    load();
    ASSERT_EQ(model->completions().size(), 8);
    EXPECT_EQ(model->completions().last().count, 1);
    EXPECT_EQ(model->completions().first().count, 0);
    EXPECT_EQ(model->completions().last().weekLabel, model->weekLabels().last());
    EXPECT_EQ(model->weekLabels().last(), QString::fromUtf8("10–16 Mar"));
}

TEST_F(AnalyticsModelTest, weekLabelsCrossingTheNewYearHaveNoYear) {
    // Must be set before load(), which passes now on to the model. 1 January 2026 is a Thursday,
    // so its week starts on Monday 29 December, and the first of the eight weeks starts 49 days
    // earlier, on 10 November.
    now = at("2026-01-01T12:00:00Z");
    load();
    // The dash has thin spaces around it when the two ends name different months, and none when
    // they share one.
    EXPECT_EQ(model->weekLabels().last(), QString::fromUtf8("29 Dec\u2009–\u20094 Jan"));
    EXPECT_EQ(model->weekLabels().first(), QString::fromUtf8("10–16 Nov"));
}

TEST_F(AnalyticsModelTest, aCardFilterTheNewProjectFilterExcludesIsCleared) {
    addProject(u"P"_qs, u"Alpha"_qs);
    addProject(u"Q"_qs, u"Beta"_qs);
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt, u"P"_qs));
    addCard(titled(u"B"_qs, u"B"_qs, std::nullopt, u"Q"_qs));
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 600));
    addSession(sessionOf(u"B"_qs, "2025-03-11T12:00:00Z", 900));
    load();
    model->setCardFilter(u"A"_qs);
    model->applyFilters();
    EXPECT_EQ(model->snapshot().totalSeconds, 600);
    // Card A belongs to project P, so keeping both filters would match nothing. Applying them
    // drops the card filter and leaves the 900 seconds of card B.
    model->setProjectFilter(ProjectFilter::project(u"Q"_qs));
    model->applyFilters();
    EXPECT_FALSE(model->cardFilter().has_value());
    EXPECT_EQ(model->snapshot().totalSeconds, 900);
}

TEST_F(AnalyticsModelTest, aTagFilterRefusesCardsWithoutTags) {
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt));
    addCard(titled(u"B"_qs, u"B"_qs, std::nullopt));
    // Only card A gets the tag. Under the tag filter card B loses its 900 seconds from the total
    // and its place in the card options.
    addTag(u"T"_qs, u"Urgent"_qs, u"A"_qs);
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 600));
    addSession(sessionOf(u"B"_qs, "2025-03-11T12:00:00Z", 900));
    load();
    EXPECT_EQ(model->tagOptions(), (QList<FilterOption>{{u"T"_qs, u"Urgent"_qs}}));
    model->setTagFilter(u"T"_qs);
    model->applyFilters();
    EXPECT_EQ(model->snapshot().totalSeconds, 600);
    EXPECT_EQ(model->cardOptions().size(), 1);
}

TEST_F(AnalyticsModelTest, aFailedLoadKeepsTheFiguresAndTheNextSuccessClearsTheError) {
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt));
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 600));
    load();
    const AnalyticsSnapshot before = model->snapshot();
    // With the table renamed the load's queries fail, and renaming it back below lets the next
    // load succeed with the rows untouched.
    writer->execute(u"ALTER TABLE tags RENAME TO tags_away"_qs);
    load();
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->startsWith(u"SQLite error"_qs)) << model->errorMessage()->toStdString();
    EXPECT_FALSE(model->isLoading());
    // The figures of the last good load stay in place, so an error does not blank them.
    EXPECT_EQ(model->snapshot(), before);
    writer->execute(u"ALTER TABLE tags_away RENAME TO tags"_qs);
    load();
    EXPECT_FALSE(model->errorMessage().has_value());
}

TEST_F(AnalyticsModelTest, anUnknownSourceFailsTheLoadAndAnUnknownMoodCountsAsUnrated) {
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt));
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 600, Source::manual, std::nullopt, Mood::deep));
    addSession(sessionOf(u"A"_qs, "2025-03-11T11:00:00Z", 300));
    writer->execute(
        u"PRAGMA ignore_check_constraints = ON; UPDATE time_sessions SET mood = 'elated' WHERE mood = 'deep'"_qs);
    load();
    ASSERT_FALSE(model->errorMessage().has_value());
    // The 600 seconds whose mood is no longer recognised join the 300 that never had one.
    EXPECT_EQ(model->snapshot().unratedSeconds, 900);
    writer->execute(u"UPDATE time_sessions SET source = 'robot'"_qs);
    load();
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->contains(u"unknown source 'robot'"_qs)) << model->errorMessage()->toStdString();

    // A running session with an unknown source fails it as well.
    writer->execute(u"UPDATE time_sessions SET source = 'manual'"_qs);
    load();
    ASSERT_FALSE(model->errorMessage().has_value());
    TimeSession running = sessionOf(u"A"_qs, "2025-03-12T10:00:00Z", 0);
    running.endedAt.reset();
    addSession(running);
    // The condition picks just the running session, so the ended ones keep a valid source and
    // cannot be what fails this load.
    writer->execute(u"UPDATE time_sessions SET source = 'robot' WHERE ended_at IS NULL"_qs);
    load();
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->contains(u"unknown source 'robot'"_qs)) << model->errorMessage()->toStdString();
}

TEST_F(AnalyticsModelTest, theRangeChangesTheSnapshotAndTheDailyChartOnly) {
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt));
    // Monday 3 March lies in the month but not in the current week: the week holds only the 300
    // seconds below, the month 600 + 300 = 900.
    addSession(sessionOf(u"A"_qs, "2025-03-03T10:00:00Z", 600));
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 300));
    addCard(waiting(u"W"_qs, now.addSecs(-20 * 86400)));
    load();
    const auto weekly = model->weeklyRows();
    const auto completions = model->completions();
    const auto stuck = model->stuckInWaiting();
    EXPECT_EQ(model->daily().days.size(), 7);
    // The spies are attached after the load, so the signals it sent are not counted.
    QSignalSpy weeklySpy(model.get(), &AnalyticsModel::weeklyChanged);
    QSignalSpy snapshotSpy(model.get(), &AnalyticsModel::snapshotChanged);
    // Week is already the range, so setting it again must not announce a change.
    model->setRange(StatsRange::week);
    EXPECT_EQ(snapshotSpy.count(), 0);
    model->setRange(StatsRange::month);
    EXPECT_EQ(snapshotSpy.count(), 1);
    EXPECT_EQ(model->snapshot().totalSeconds, 900);
    // The daily chart covers the whole calendar month, the days of March still to come included.
    EXPECT_EQ(model->daily().days.size(), 31);
    EXPECT_EQ(model->weeklyRows(), weekly);
    EXPECT_EQ(model->completions(), completions);
    EXPECT_EQ(model->stuckInWaiting(), stuck);
    EXPECT_EQ(weeklySpy.count(), 0);
}

TEST_F(AnalyticsModelTest, theDailyChartColoursTheFiveLargestCardsAndFoldsTheRest) {
    for (int i = 1; i <= 6; ++i) {
        addCard(titled(u"C%1"_qs.arg(i), u"Card %1"_qs.arg(i), std::nullopt));
        // The lengths fall from 3600 seconds for card 1 to 600 for card 6, so the cards rank in
        // number order and the sixth is the one folded into Other.
        addSession(sessionOf(u"C%1"_qs.arg(i), "2025-03-11T08:00:00Z", 600.0 * (7 - i)));
    }
    // 23:30 to 00:30 in Berlin.
    addSession(test::session(u"C1"_qs, "2025-03-11T22:30:00Z", "2025-03-11T23:30:00Z"));
    load();
    const DailyChart& daily = model->daily();
    EXPECT_EQ(daily.seriesNames,
              (QStringList{u"Card 1"_qs, u"Card 2"_qs, u"Card 3"_qs, u"Card 4"_qs, u"Card 5"_qs, u"Other"_qs}));
    QStringList colors;
    for (const QString& name : daily.seriesNames)
        colors.append(daily.seriesColors.value(name));
    EXPECT_EQ(colors,
              (QStringList{u"#2A78D6"_qs, u"#4A3AA7"_qs, u"#E87BA4"_qs, u"#EB6834"_qs, u"#1BAF7A"_qs, u"#8E8E93"_qs}));
    ASSERT_EQ(daily.days.size(), 7);
    // Index 1 is Tuesday. Card 1 has its 3600 seconds plus the half hour before midnight, and the
    // half hour after it goes to Wednesday, index 2.
    EXPECT_EQ(daily.days[1].segments.first(), (DailyChart::Segment{u"Card 1"_qs, 3600 + 1800}));
    EXPECT_EQ(daily.days[1].segments.last(), (DailyChart::Segment{u"Other"_qs, 600}));
    EXPECT_EQ(daily.days[2].segments, (QList<DailyChart::Segment>{{u"Card 1"_qs, 1800}}));
    EXPECT_TRUE(daily.days[0].segments.isEmpty());

    model->setRange(StatsRange::allTime);
    // The chart stops at 30 days for all time, with the day of now as the last, instead of
    // reaching back to the first session.
    EXPECT_EQ(model->daily().days.size(), 30);
    EXPECT_EQ(model->daily().days.last().interval, *calendar.dayInterval(now));
    EXPECT_EQ(model->dailyCaption(), u"The last 30 days."_qs);
}

TEST_F(AnalyticsModelTest, emptyTextsFollowTheFilters) {
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt));
    addTag(u"T"_qs, u"Urgent"_qs, u"A"_qs);
    load();
    EXPECT_EQ(model->weeklyEmptyText(), u"No time has been tracked yet. Start a timer on a card and this fills in."_qs);
    EXPECT_EQ(model->dailyEmptyText(), u"Nothing tracked on these days."_qs);
    // No time exists either way; the active filter alone changes the weekly text.
    model->setTagFilter(u"T"_qs);
    model->applyFilters();
    EXPECT_EQ(model->weeklyEmptyText(), u"Nothing matches these filters yet."_qs);
}

TEST_F(AnalyticsModelTest, eachShowingResetsTheRangeAndTheFilters) {
    addProject(u"P"_qs, u"Alpha"_qs);
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt, u"P"_qs));
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 600));
    load();
    model->setRange(StatsRange::month);
    model->setProjectFilter(ProjectFilter::project(u"P"_qs));
    model->setCardFilter(u"A"_qs);
    model->applyFilters();
    // Goes through resetAndReload() where load() would call reload(), which is what puts the range
    // and filters back.
    show();
    EXPECT_EQ(model->range(), StatsRange::week);
    EXPECT_EQ(model->projectFilter(), ProjectFilter::any());
    EXPECT_FALSE(model->cardFilter().has_value());
    EXPECT_TRUE(model->hasAnyTrackedTime());
}

TEST_F(AnalyticsModelTest, aReloadThatANewerOneReplacedStoresNothing) {
    addCard(titled(u"A"_qs, u"A"_qs, std::nullopt));
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 600));
    QList<bool> loading;
    // Notes the flag at each change signal, so the list shows how often it flipped and not just
    // where it ended.
    QObject::connect(model.get(), &AnalyticsModel::isLoadingChanged, model.get(),
                     [&] { loading.append(model->isLoading()); });
    auto older = model->reload(now, calendar, u"en_GB"_qs);
    const QDateTime later = now.addSecs(3600);
    // Started before the older reload has been waited for, so it takes that one's place. Its later
    // time is how loadedAt() tells which of the two was stored.
    auto newer = model->reload(later, calendar, u"en_GB"_qs);
    test::awaitOrThrow(std::move(newer));
    // The replaced reload still has to finish without an error, and it is waited for last so that
    // anything it stored would overwrite the newer result.
    test::awaitOrThrow(std::move(older));
    EXPECT_EQ(model->loadedAt(), later);
    // One true and one false for two reloads: the replaced one neither raises the flag again nor
    // lowers it early.
    EXPECT_EQ(loading, (QList<bool>{true, false}));
}

} // namespace
} // namespace tolvan
