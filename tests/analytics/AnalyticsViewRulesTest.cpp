/*
 * Pins the wording, colours and row contents that the analytics page derives from a snapshot or a
 * model. Most tests pass sessions through `builtFrom`, which builds a snapshot for one fixed week
 * in Berlin, and compare the returned texts with literals. A few set the snapshot's fields by hand
 * to reach values directly. The last test works on a model over a store instead: projects, cards
 * and sessions must be added before `load()`, and each later choice builds on the filters left by
 * the one before.
 */
#include "analytics/AnalyticsViewRules.h"
#include "AnalyticsStoreFixture.h"
#include "store/ProjectPalette.h"

#include <QSignalSpy>

namespace tolvan {
namespace {

namespace R = AnalyticsViewRules;
using test::at;
using test::sessionOf;
using Source = TimeSession::Source;

// The default moment is Wednesday noon in Berlin, so the week runs from Monday 10 to Sunday 16
// March. No cards or projects are passed in, so these sessions have neither a card name nor a
// project.
AnalyticsSnapshot builtFrom(const QList<TimeSession>& sessions, const QDateTime& now = at("2025-03-12T11:00:00Z")) {
    AnalyticsSnapshot::Inputs inputs;
    inputs.sessions = sessions;
    const Calendar calendar = test::berlin();
    return AnalyticsSnapshot::build(inputs, StatsRange::week, now, calendar, StatsDateLabels(calendar, u"en_GB"_qs));
}

// Sessions of the given minutes this week, an hour and a half apart from Monday morning.
QList<TimeSession> sessionsOf(const QList<double>& minutes, Source source = Source::manual,
                              std::optional<qint64> target = std::nullopt, std::optional<Mood> mood = std::nullopt) {
    QList<TimeSession> sessions;
    // 06:00 UTC is 07:00 in Berlin, well inside Monday, so the first session is not cut at the
    // start of the week.
    QDateTime start = at("2025-03-10T06:00:00Z");
    for (double length : minutes) {
        // The byte array behind `constData()` is a temporary that lives until the whole expression
        // ends, so the pointer stays valid during the call to `sessionOf`.
        sessions.append(
            sessionOf(u"C"_qs, start.toString(Qt::ISODate).toLatin1().constData(), length * 60, source, target, mood));
        // The next start is half an hour after this session's end, so sessions from one call never
        // overlap. Five of 120 minutes start at 06:00, 08:30, 11:00, 13:30 and 16:00 UTC.
        start = start.addSecs(qint64(length * 60) + 1800);
    }
    return sessions;
}

TEST(AnalyticsViewRules, minutesTextAndSeriesColours) {
    // The seconds decide between a dash and a time: with none the text is a dash even though five
    // minutes are passed. With seconds but no whole minute it is "<1m"; otherwise the minutes are
    // written out, and a zero minute part is dropped.
    EXPECT_EQ(R::minutesText(0, 5), u"\u2014"_qs);
    EXPECT_EQ(R::minutesText(20, 0), u"<1m"_qs);
    EXPECT_EQ(R::minutesText(5400, 90), u"1h 30m"_qs);
    EXPECT_EQ(R::minutesText(3600, 60), u"1h"_qs);
    // Five digits do not make a colour, so there is no value at all instead of a fallback.
    EXPECT_FALSE(R::seriesColorHex(u"#12345"_qs, false).has_value());
    EXPECT_EQ(R::seriesColorHex(u"#2A78D6"_qs, false), u"#2A78D6"_qs);
    EXPECT_EQ(R::seriesColorHex(u"#2A78D6"_qs, true), ProjectPalette::darkVariant(u"#2A78D6"_qs));
    // Guards the comparison above, which would also pass if the dark variant simply returned its
    // input.
    EXPECT_NE(R::seriesColorHex(u"#2A78D6"_qs, true), u"#2A78D6"_qs);
    // The grey is the same in both looks. It is also what the next check expects for "b", a key
    // that has no colour of its own.
    EXPECT_EQ(R::seriesColorHex(u"#8E8E93"_qs, true), u"#8E8E93"_qs);
    EXPECT_EQ(R::seriesColorTexts({u"a"_qs, u"b"_qs}, {{u"a"_qs, u"#111111"_qs}}),
              (QStringList{u"#111111"_qs, u"#8E8E93"_qs}));
}

TEST(AnalyticsViewRules, aWeeksSpanBreaksAfterItsDashAndAnyProjectGetsALegend) {
    // The break takes the place of the one space after the dash, plain or thin, while the space
    // before it stays. A label without a dash, or with nothing but a space after it, comes back
    // unchanged.
    const struct {
        const char* name;
        QString category;
        QString drawn;
    } cases[] = {
        {"a span of two months", u"Nov 29 \u2013 Dec 5"_qs, u"Nov 29 \u2013\nDec 5"_qs},
        {"thin spaces around the dash", u"Mar 3\u2009\u2013\u20099"_qs, u"Mar 3\u2009\u2013\n9"_qs},
        {"a day", u"Mon 3"_qs, u"Mon 3"_qs},
        {"a dash at the end", u"Mar 3 \u2013 "_qs, u"Mar 3 \u2013 "_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(R::chartCategoryLabel(c.category), c.drawn);
    }
    EXPECT_FALSE(R::weeklyLegendShown({}));
    // One project is enough for a legend; only an empty list goes without.
    EXPECT_TRUE(R::weeklyLegendShown({u"Website"_qs}));
    EXPECT_TRUE(R::weeklyLegendShown({u"Website"_qs, u"Ops"_qs}));
}

TEST(AnalyticsViewRules, totalLinesAddTheRowsUp) {
    // Filled by hand, so the line depends on these two fields and the row sum alone: 61 + 30 gives
    // the same 91 minutes as the total.
    AnalyticsSnapshot snapshot;
    snapshot.totalSeconds = 91 * 60;
    snapshot.totalDisplayMinutes = 91;
    EXPECT_EQ(R::totalLine(snapshot, 61 + 30), u"1h 31m = 1h 31m"_qs);

    // 40 manual minutes plus 20 automatic ones without a target. The two kinds get a row each,
    // manual first, and their 60 minutes equal the total, so both sides of the line read "1h".
    QList<TimeSession> split = sessionsOf({40});
    split.append(sessionOf(u"C"_qs, "2025-03-11T10:00:00Z", 20 * 60, Source::automatic));
    snapshot = builtFrom(split);
    const auto rows = R::recordingListRows(snapshot);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].trailing, u"40m"_qs);
    EXPECT_EQ(rows[1].trailing, u"20m"_qs);
    EXPECT_EQ(R::totalLine(snapshot, 40 + 20), u"1h = 1h"_qs);
    EXPECT_TRUE(R::showsRecordingSplit(snapshot));
    // With manual time alone there is nothing to split, so the section is not shown.
    EXPECT_FALSE(R::showsRecordingSplit(builtFrom(sessionsOf({40}))));
}

TEST(AnalyticsViewRules, anOtherRowNamesHowManyItFolds) {
    AnalyticsSnapshot snapshot;
    // The 3 is the number of folded projects and becomes the caption "(3 more)"; the 600 seconds
    // and 10 minutes become "10m". The accessible name joins name, caption and duration with
    // commas, so a screen reader gets the whole row in one text.
    snapshot.projectRows = {{u"\u00B7 other"_qs, u"Other"_qs, u"#8E8E93"_qs, AnalyticsSnapshot::Row::Kind::other, 3,
                             600, 10, std::nullopt}};
    const auto rows = R::projectRows(snapshot, false);
    EXPECT_EQ(rows[0].name, u"Other"_qs);
    EXPECT_EQ(rows[0].caption, u"(3 more)"_qs);
    EXPECT_EQ(rows[0].accessibleName, u"Other, (3 more), 10m"_qs);
}

TEST(AnalyticsViewRules, stuckDaysTurnOrangeAtThirty) {
    // The two cards sit on either side of the limit: 30 days already warns, 29 does not. The
    // second also has no project name, which the list must accept.
    const QList<StuckCard> stuck{{test::card(u"a"_qs), 30, u"Alpha"_qs}, {test::card(u"b"_qs), 29, std::nullopt}};
    const auto rows = R::stuckRows(stuck);
    EXPECT_EQ(rows[0].trailing, u"30 days"_qs);
    EXPECT_TRUE(rows[0].trailingWarns);
    EXPECT_EQ(rows[0].caption, u"Alpha"_qs);
    EXPECT_EQ(rows[1].trailing, u"29 days"_qs);
    EXPECT_FALSE(rows[1].trailingWarns);
}

TEST(AnalyticsViewRules, percentagesStartAtFiveSessionsAndAnHour) {
    // Four sessions of 120 minutes make eight hours, far beyond the hour, so it is the session
    // count alone that holds the percentages back here. The fifth session removes the caption and
    // brings the percentages in.
    const auto four = builtFrom(sessionsOf({120, 120, 120, 120}));
    EXPECT_EQ(R::projectCaption(four), u"Percentages start at five sessions and an hour of tracked time. Until then "
                                       u"these are durations only."_qs);
    EXPECT_FALSE(R::projectRows(four, false)[0].percent.has_value());
    const auto five = builtFrom(sessionsOf({120, 120, 120, 120, 120}));
    EXPECT_FALSE(R::projectCaption(five).has_value());
    // None of the sessions has a project, so all ten hours fall into one row and its share is the
    // whole.
    EXPECT_EQ(R::projectRows(five, false)[0].percent, u"100%"_qs);
}

TEST(AnalyticsViewRules, theMoodLadderWithLittleOrNoFocusTime) {
    // Twenty seconds round to no minute but are still time, so the rung reads "<1m" and not a
    // dash.
    const auto little =
        builtFrom({sessionOf(u"C"_qs, "2025-03-11T10:00:00Z", 20, Source::manual, std::nullopt, Mood::ok)});
    const auto rungs = R::moodRungs(little);
    // Five moods and the unrated slot. The rungs follow the order of the slots, which puts OK
    // third, at index 2.
    ASSERT_EQ(rungs.size(), 6);
    EXPECT_EQ(rungs[2].duration, u"<1m"_qs);
    EXPECT_EQ(rungs[2].accessibleName, u"OK, <1m"_qs);

    // Automatic time without a target is not Focus time. Half an hour of it therefore leaves every
    // rung, the footer and the endings at a dash, and there is no unrated time to report.
    const auto onDesktop = builtFrom(sessionsOf({30}, Source::automatic));
    for (const auto& rung : R::moodRungs(onDesktop)) {
        EXPECT_EQ(rung.duration, u"\u2014"_qs);
        EXPECT_FALSE(rung.percent.has_value());
    }
    EXPECT_EQ(R::moodFooterLabel(onDesktop), u"All Focus time"_qs);
    EXPECT_EQ(R::moodFooterDuration(onDesktop), u"\u2014"_qs);
    for (const auto& line : R::endingLines(onDesktop))
        EXPECT_EQ(line.duration, u"\u2014"_qs);
    EXPECT_TRUE(R::unratedLines(onDesktop).isEmpty());
}

TEST(AnalyticsViewRules, endingsCheckLineAndTheUnratedBlock) {
    // 65 minutes against a target of 1500 seconds, which is 25 minutes, so all of the time ended
    // past its target.
    const auto hourAndFive = builtFrom(sessionsOf({65}, Source::manual, 1500, Mood::deep));
    EXPECT_EQ(R::endingsCheckLine(hourAndFive), u"1h 5m = 1h 5m \u2014 the same range, cut by ending"_qs);

    // Five rated sessions of 18 minutes give 90 minutes, and the unrated one below adds 30. Its
    // share is 30 of 120 minutes, the 25% expected further down. All six ran longer than their
    // target of ten minutes.
    auto sessions = sessionsOf({18, 18, 18, 18, 18}, Source::manual, 600, Mood::deep);
    sessions += sessionsOf({30}, Source::manual, 600);
    // The appended session starts at 06:00 on Monday again, on top of the first one. Moving every
    // second session to Tuesday separates them: the sixth then ends at 06:30 and the next one that
    // day starts at 06:48. The comma keeps both assignments in the loop, so start and end move
    // together and the lengths stay.
    for (int i = 0; i < sessions.size(); ++i)
        sessions[i].startedAt = sessions[i].startedAt.addDays(i % 2),
        sessions[i].endedAt = sessions[i].endedAt->addDays(i % 2);
    const auto unrated = builtFrom(sessions);
    // The expected percentage depends on this total, so a wrong one stops the test here.
    ASSERT_EQ(unrated.focusSeconds, 120 * 60);
    // `value()` gives an empty string when a line is absent, so a shorter list fails the
    // comparison instead of reading out of bounds.
    EXPECT_EQ(R::unratedLines(unrated).value(0), u"30m \u2014 25% of Focus time \u2014 carries no mood."_qs);
    EXPECT_EQ(R::unratedLines(unrated).value(2), u"30m of this ran past its target and still carries no mood."_qs);

    // One session of half an hour without target or mood: the endings show a notice, and the
    // unrated line gives the duration without a percentage.
    const auto noTargets = builtFrom(sessionsOf({30}));
    EXPECT_EQ(R::endingsNotice(noTargets), u"Nothing in this range was started with a target, so there is nothing "
                                           u"to compare against."_qs);
    EXPECT_EQ(R::unratedLines(noTargets).value(0), u"30m carries no mood."_qs);
}

TEST(AnalyticsViewRules, theRunningLine) {
    // Started 2 minutes 5 seconds before the moment of the snapshot, which shows as "2m".
    TimeSession running = sessionOf(u"C"_qs, "2025-03-12T10:57:55Z", 0);
    // A session without an end is what counts as running.
    running.endedAt.reset();
    AnalyticsSnapshot::Inputs inputs;
    inputs.sessions = {running};
    inputs.cardNamesByID = {{u"C"_qs, u"Report"_qs}};
    const Calendar calendar = test::berlin();
    const auto snapshot = AnalyticsSnapshot::build(inputs, StatsRange::week, at("2025-03-12T11:00:00Z"), calendar,
                                                   StatsDateLabels(calendar, u"en_GB"_qs));
    EXPECT_EQ(R::runningLineText(snapshot), u"2m running on Report \u2014 not in the total above"_qs);
    // Without a name for the card the line still appears, with the name's place left empty.
    inputs.cardNamesByID.clear();
    const auto unnamed = AnalyticsSnapshot::build(inputs, StatsRange::week, at("2025-03-12T11:00:00Z"), calendar,
                                                  StatsDateLabels(calendar, u"en_GB"_qs));
    EXPECT_EQ(R::runningLineText(unnamed), u"2m running on  \u2014 not in the total above"_qs);
    EXPECT_FALSE(R::runningLineText(AnalyticsSnapshot()).has_value());
}

// Adds nothing to the fixture; it gives the picker tests a suite name of their own.
class AnalyticsPickerTest : public test::AnalyticsStoreFixture {};

TEST_F(AnalyticsPickerTest, pickersChangeTheFiltersOnlyWhenTheChoiceDiffers) {
    // The markup in the name must come through the picker unchanged, as plain text.
    addProject(u"P"_qs, u"<b>Alpha</b>"_qs);
    Card card = test::card(u"A"_qs, CardStatus::inProgress, nullptr, u"P"_qs);
    addCard(card);
    addSession(sessionOf(u"A"_qs, "2025-03-11T10:00:00Z", 600));
    load();
    // The flag of an item asks for a separator after it. With no tags there is nothing to
    // separate, so it is false here but true for projects and cards.
    EXPECT_EQ(R::tagPickerItems(*model), (QList<R::PickerItem>{{u"All Tags"_qs, false}}));
    EXPECT_EQ(
        R::projectPickerItems(*model),
        (QList<R::PickerItem>{{u"All Projects"_qs, true}, {u"<b>Alpha</b>"_qs, false}, {u"No Project"_qs, false}}));
    EXPECT_EQ(R::cardPickerItems(*model).first(), (R::PickerItem{u"All Cards"_qs, true}));

    QSignalSpy applied(model.get(), &AnalyticsModel::snapshotChanged);
    EXPECT_FALSE(R::chooseProject(*model, 0)); // already all projects
    // Indexes count the items only, not the separators: 0 is all projects, 1 the project, 2 no
    // project. The return value tells whether the filter changed, so choosing the same item again
    // gives false.
    EXPECT_TRUE(R::chooseProject(*model, 2));  // no project
    EXPECT_EQ(model->projectFilter(), ProjectFilter::unassigned());
    EXPECT_EQ(R::projectPickerIndex(*model), 2);
    EXPECT_FALSE(R::chooseProject(*model, 2));
    EXPECT_TRUE(R::chooseProject(*model, 1));
    EXPECT_EQ(R::projectPickerIndex(*model), 1);
    EXPECT_TRUE(R::chooseCard(*model, 1));
    EXPECT_EQ(R::cardPickerIndex(*model), 1);
    // The first item clears the filter; it does not select a card.
    EXPECT_TRUE(R::chooseCard(*model, 0));
    EXPECT_FALSE(model->cardFilter().has_value());
}

} // namespace
} // namespace tolvan
