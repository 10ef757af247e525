/*
 * Checks how a card's sessions become the rows and texts of its time list. Manual sessions and
 * automatic ones with a target get a row each, while the remaining automatic ones, the visits, are
 * gathered into one row per calendar day. The helpers build sessions from UTC texts, and the tests
 * pass them to SessionList with a calendar whose zone decides where a day begins. Other tests
 * cover the split between focus and on-desktop time and the wording of titles, spans and
 * summaries, including sessions that are still running or end before they start.
 */
#include "card_detail_views/SessionList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <random>

namespace tolvan::test {
namespace {

using Source = TimeSession::Source;

// The trailing Z makes the result a UTC time, and a fraction such as .250 is kept, which the day
// id test needs.
QDateTime at(const char* isoUtc) {
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
}

// The zone and the locale are both fixed, so the expected days and texts do not depend on the
// machine's settings.
Calendar calendarIn(const char* zone) {
    const std::optional<Calendar> calendar = Calendar::inZone(QString::fromLatin1(zone), u"en_US"_qs);
    EXPECT_TRUE(calendar.has_value());
    return *calendar;
}

// Automatic and without a target, which is what makes a session a visit. Without an end it is
// still running.
TimeSession visit(const char* id, const char* start, std::optional<const char*> end) {
    return TimeSession(QString::fromLatin1(id), u"C"_qs, at(start), end ? std::optional(at(*end)) : std::nullopt,
                       Source::automatic);
}

// A manual session, which gets a row of its own even when it has no length.
TimeSession focus(const char* id, const char* start, std::optional<const char*> end) {
    return TimeSession(QString::fromLatin1(id), u"C"_qs, at(start), end ? std::optional(at(*end)) : std::nullopt,
                       Source::manual);
}

QStringList idsOf(const QList<SessionList::Row>& rows) {
    QStringList ids;
    for (const SessionList::Row& row : rows)
        ids << row.id();
    return ids;
}

// A list of sessions of seconds of focus time and on-desktop time, both begun at the same instant.
QList<TimeSession> splitSessions(qint64 focusSeconds, qint64 onDesktopSeconds) {
    // The shared start makes the two sessions overlap, and their lengths are still added in full.
    // A length of 0 leaves that session out, so (1500, 0) gives a list of one.
    const QDateTime start = at("2026-06-10T09:00:00Z");
    QList<TimeSession> list;
    if (focusSeconds)
        list << TimeSession(u"f"_qs, u"C"_qs, start, start.addSecs(focusSeconds), Source::manual);
    if (onDesktopSeconds)
        list << TimeSession(u"d"_qs, u"C"_qs, start, start.addSecs(onDesktopSeconds), Source::automatic);
    return list;
}

TEST(SessionListTest, aDayStandsWhereItsLatestVisitBeganWhateverTheInputOrder) {
    const Calendar utc = calendarIn("UTC");
    QList<TimeSession> sessions{
        visit("v9", "2026-03-04T09:00:00Z", "2026-03-04T09:30:00Z"),
        focus("f10", "2026-03-04T10:00:00Z", "2026-03-04T10:25:00Z"),
        visit("v11", "2026-03-04T11:00:00Z", "2026-03-04T11:20:00Z"),
        // The day before, and two focus rows of one start: the smaller id first.
        focus("fB", "2026-03-03T08:00:00Z", "2026-03-03T08:10:00Z"),
        focus("fA", "2026-03-03T08:00:00Z", "2026-03-03T08:20:00Z"),
    };
    // The day of the 4th stands above f10 because its latest visit began at 11:00, after f10's
    // 10:00, although its other visit began at 09:00. The number in its id is 9193 days of 86400
    // seconds counted from the start of 2001.
    const QStringList expected{u"day-794275200.0"_qs, u"f10"_qs, u"fA"_qs, u"fB"_qs};
    // The fixed seed repeats the same orders on each run, so a failing round can be reproduced.
    std::mt19937 shuffle(7);
    for (int round = 0; round < 6; ++round) {
        const QList<SessionList::Row> rows = SessionList::rows(sessions, utc);
        ASSERT_EQ(idsOf(rows), expected) << round;
        const SessionList::Day* day = rows.first().day();
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->date, at("2026-03-04T00:00:00Z"));
        ASSERT_EQ(day->visits.size(), 2);
        EXPECT_EQ(day->visits.at(0).id, u"v11"_qs);
        EXPECT_EQ(day->visits.at(1).id, u"v9"_qs);
        EXPECT_TRUE(rows.at(1).isFocus());
        // Shuffling at the end lets round 0 check the list as written and rounds 1 to 5 check
        // shuffled ones.
        std::shuffle(sessions.begin(), sessions.end(), shuffle);
    }
}

TEST(SessionListTest, visitsOfOneStartAreOrderedByIdInCodePointOrder) {
    const Calendar utc = calendarIn("UTC");
    // U+FF21 sorts before U+1F600 by code point, after it by UTF-16 unit.
    const QList<TimeSession> sessions{
        visit("b", "2026-03-04T09:00:00Z", "2026-03-04T09:30:00Z"),
        TimeSession(u"\U0001F600"_qs, u"C"_qs, at("2026-03-04T09:00:00Z"), at("2026-03-04T09:10:00Z"),
                    Source::automatic),
        TimeSession(u"\uFF21"_qs, u"C"_qs, at("2026-03-04T09:00:00Z"), at("2026-03-04T09:10:00Z"), Source::automatic),
        visit("a", "2026-03-04T09:00:00Z", "2026-03-04T09:30:00Z"),
    };
    const QList<SessionList::Row> rows = SessionList::rows(sessions, utc);
    ASSERT_EQ(rows.size(), 1);
    QStringList ids;
    for (const TimeSession& v : rows.first().day()->visits)
        ids << v.id;
    // In UTF-16 the emoji begins with the unit D83D, which is below FF21, so a plain comparison of
    // units would swap the last two. The ends differ as well and play no part in the order.
    EXPECT_EQ(ids, (QStringList{u"a"_qs, u"b"_qs, u"\uFF21"_qs, u"\U0001F600"_qs}));
}

TEST(SessionListTest, rowsKeepTheSessionsTheyWereMadeOfWhenTheCallersListChangesOrGoes) {
    const Calendar utc = calendarIn("UTC");
    auto sessions = std::make_unique<QList<TimeSession>>(QList<TimeSession>{
        visit("v9", "2026-03-04T09:00:00Z", "2026-03-04T09:30:00Z"),
        focus("f10", "2026-03-04T10:00:00Z", "2026-03-04T10:25:00Z"),
    });
    const QList<SessionList::Row> rows = SessionList::rows(*sessions, utc);
    (*sessions)[0].id = u"changed"_qs;
    (*sessions)[1].endedAt.reset();
    sessions->append(visit("v12", "2026-03-04T12:00:00Z", "2026-03-04T12:10:00Z"));
    sessions.reset();

    ASSERT_EQ(idsOf(rows), (QStringList{u"f10"_qs, u"day-794275200.0"_qs}));
    // The caller's copy of f10 lost its end after the rows were made; the row still has it.
    EXPECT_FALSE(rows.at(0).session()->isOpen());
    const SessionList::Day day = *rows.at(1).day();
    ASSERT_EQ(day.visits.size(), 1);
    EXPECT_EQ(day.visits.first().id, u"v9"_qs);
    EXPECT_EQ(day.totalSeconds(), 1800);
}

// The rows can fill in the split while they are being built, which must agree with the separate
// calculation. In the mixed list the backwards and unfinished sessions count 0, which leaves 1530
// seconds of focus (25:30) and 1840 on the desktop (30:40).
TEST(SessionListTest, theRowsPassWorksOutTheSameSplitAsTheSessionsAlone) {
    const Calendar utc = calendarIn("UTC");
    QList<TimeSession> mixed{
        visit("v", "2026-03-04T09:00:00Z", "2026-03-04T09:30:40Z"),
        visit("zero", "2026-03-04T09:40:00Z", "2026-03-04T09:40:00Z"),
        visit("running", "2026-03-04T11:00:00Z", std::nullopt),
        focus("f", "2026-03-04T10:00:00Z", "2026-03-04T10:25:30Z"),
        focus("backwards", "2026-03-04T10:00:00Z", "2026-03-04T09:00:00Z"),
        focus("open", "2026-03-04T12:00:00Z", std::nullopt),
    };
    for (const QList<TimeSession>& sessions :
         {mixed, splitSessions(90, 45), splitSessions(1500, 0), splitSessions(0, 25), QList<TimeSession>{}}) {
        // A new split for each list keeps the totals of one round out of the next.
        SessionList::Split split;
        SessionList::rows(sessions, utc, &split);
        EXPECT_EQ(split, SessionList::split(sessions)) << sessions.size();
    }
}

TEST(SessionListTest, whatIsListedAndWhereADayBeginsFollowTheKindAndTheCalendarsZone) {
    const QList<TimeSession> sessions{
        // Left out: a visit of no length. Kept: a manual session of no length, an automatic one with a target.
        visit("empty", "2026-03-01T12:00:00Z", "2026-03-01T12:00:00Z"),
        focus("zero", "2026-03-01T12:00:00Z", "2026-03-01T12:00:00Z"),
        TimeSession(u"target"_qs, u"C"_qs, at("2026-03-02T12:00:00Z"), at("2026-03-02T12:25:00Z"), Source::automatic,
                    1.0, std::nullopt, 1500),
        visit("late", "2026-03-04T23:30:00Z", "2026-03-05T00:10:00Z"),
        visit("running", "2026-03-05T08:00:00Z", std::nullopt),
    };
    const QList<SessionList::Row> utcRows = SessionList::rows(sessions, calendarIn("UTC"));
    // The visit of no length would have made a day of its own on 1 March, and no such row appears.
    // The two ids starting with "day-" are the midnights of the 5th and the 4th in UTC.
    EXPECT_EQ(idsOf(utcRows), (QStringList{u"day-794361600.0"_qs, u"day-794275200.0"_qs, u"target"_qs, u"zero"_qs}));
    // Past midnight, the late visit stays in the day it began, with all its 40 minutes.
    EXPECT_EQ(utcRows.at(1).day()->totalSeconds(), 2400);
    EXPECT_TRUE(utcRows.at(0).day()->isRecording());

    // 23:30 UTC is already the 5th in Berlin: both visits make one day, which starts at 23:00 UTC.
    const QList<SessionList::Row> berlinRows = SessionList::rows(sessions, calendarIn("Europe/Berlin"));
    // This id is 3600 less than that of the 5th in UTC, because midnight in Berlin comes an hour
    // earlier in winter.
    EXPECT_EQ(idsOf(berlinRows), (QStringList{u"day-794358000.0"_qs, u"target"_qs, u"zero"_qs}));
    const SessionList::Day& day = *berlinRows.first().day();
    EXPECT_EQ(day.date, at("2026-03-04T23:00:00Z"));
    EXPECT_EQ(day.visits.size(), 2);
    EXPECT_TRUE(day.isRecording());
    // One running visit leaves the whole day without a last end, even though the other visit has
    // one.
    EXPECT_EQ(day.lastEnd(), std::nullopt);
    EXPECT_EQ(day.totalSeconds(), 2400);
    EXPECT_EQ(day.firstStart(), at("2026-03-04T23:30:00Z"));

    EXPECT_TRUE(SessionList::rows({}, calendarIn("UTC")).isEmpty());
}

TEST(SessionListTest, aDayOfAClockChangeIsOneDayOfTwentyThreeHours) {
    // Berlin moves to summer time at 02:00 on 29 March 2026: the day runs from 23:00 to 22:00 UTC.
    const QList<TimeSession> sessions{
        visit("early", "2026-03-28T23:10:00Z", "2026-03-28T23:20:00Z"),
        visit("late", "2026-03-29T21:50:00Z", "2026-03-29T21:55:00Z"),
        visit("next", "2026-03-29T22:05:00Z", "2026-03-29T22:15:00Z"),
    };
    const QList<SessionList::Row> rows = SessionList::rows(sessions, calendarIn("Europe/Berlin"));
    // Counting 24 hours on from 23:00 would take in the visit at 22:05 UTC and give a single row.
    // In Berlin that visit begins at 00:05 on the 30th.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).day()->date, at("2026-03-29T22:00:00Z"));
    EXPECT_EQ(rows.at(1).day()->date, at("2026-03-28T23:00:00Z"));
    EXPECT_EQ(rows.at(1).day()->visits.size(), 2);
}

TEST(SessionListTest, theDayIdIsTheShortestTextOfItsSecondsSinceTwoThousandOne) {
    EXPECT_EQ(SessionList::dayID(at("2026-03-04T00:00:00Z")), u"day-794275200.0"_qs);
    EXPECT_EQ(SessionList::dayID(at("2001-01-01T00:00:00Z")), u"day-0.0"_qs);
    // The second minus sign belongs to the number: days before 2001 count backwards. Whole seconds
    // still keep one decimal, as in "0.0".
    EXPECT_EQ(SessionList::dayID(at("2000-12-31T00:00:00Z")), u"day--86400.0"_qs);
    EXPECT_EQ(SessionList::dayID(at("2026-03-04T00:00:00.250Z")), u"day-794275200.25"_qs);
}

TEST(SessionListTest, dayTitlesAndSpansReadInTheCalendarsZone) {
    const Calendar berlin = calendarIn("Europe/Berlin");
    // The zone comes from the calendar and the way a time is written from the locale: 08:15 UTC
    // reads 9:15 AM here, and British labels write 16:02 UTC as 17:02.
    const SessionList::Labels labels(berlin, u"en_US"_qs);
    QList<TimeSession> sessions{
        visit("a", "2026-03-04T08:15:00Z", "2026-03-04T09:00:00Z"),
        visit("b", "2026-03-04T10:00:00Z", "2026-03-04T10:40:00Z"),
    };
    SessionList::Day day = *SessionList::rows(sessions, berlin).first().day();
    EXPECT_EQ(SessionList::dayTitle(day, labels),
              u"Wed, Mar 4 · On desktop · 2 visits · 9:15\u00a0AM–11:40\u00a0AM"_qs);
    // 45 and 40 minutes: the gap between the visits is not counted, although the title's span runs
    // across it.
    EXPECT_EQ(day.totalSeconds(), 5100);
    EXPECT_EQ(day.lastEnd(), at("2026-03-04T10:40:00Z"));

    sessions[1].endedAt.reset();
    day = *SessionList::rows(sessions, berlin).first().day();
    EXPECT_TRUE(day.isRecording());
    EXPECT_EQ(SessionList::dayTitle(day, labels), u"Wed, Mar 4 · On desktop · 2 visits · 9:15\u00a0AM–now"_qs);
    // The running visit counts 0; the ended one still counts.
    EXPECT_EQ(day.totalSeconds(), 2700);

    day = *SessionList::rows({sessions.first()}, berlin).first().day();
    EXPECT_EQ(SessionList::dayTitle(day, labels), u"Wed, Mar 4 · On desktop · 1 visit · 9:15\u00a0AM–10:00\u00a0AM"_qs);
    EXPECT_EQ(SessionList::span(at("2026-03-04T16:02:00Z"), std::nullopt, labels), u"5:02\u00a0PM–now"_qs);
    EXPECT_EQ(SessionList::Labels(berlin, u"en_GB"_qs).time(at("2026-03-04T16:02:00Z")), u"17:02"_qs);
}

// Lays the title out at widths from 20 to 400 to try many possible line breaks. A line that starts
// with AM or PM would mean that a time was torn from its marker.
TEST(SessionListTest, aWrappedDayTitleBreaksOnlyBetweenTheTimesOfItsSpan) {
    const Calendar utc = calendarIn("UTC");
    const SessionList::Labels labels(utc, u"en_US"_qs);
    const SessionList::Day day =
        *SessionList::rows({visit("a", "2026-12-27T10:41:00Z", "2026-12-27T10:42:00Z")}, utc).first().day();
    const QString title = SessionList::dayTitle(day, labels);
    const QFont font = QApplication::font();
    for (int width = 20; width <= 400; width += 4) {
        QTextLayout layout(title, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next line is created, as it decides where that
            // line's text begins.
            line.setLineWidth(width);
            // Trimming also removes no-break spaces, so a break just before one would still be
            // seen as a line starting with AM or PM.
            lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        for (const QString& line : lines)
            EXPECT_FALSE(line.startsWith(u"AM"_qs) || line.startsWith(u"PM"_qs))
                << width << ": " << lines.join(u" / "_qs).toStdString();
    }
}

TEST(SessionListTest, trailingTextsAndDeletionTitlesMeasureEachSession) {
    const TimeSession ended = visit("v", "2026-03-04T09:00:00Z", "2026-03-04T10:05:00Z");
    const TimeSession backwards = focus("b", "2026-03-04T09:00:00Z", "2026-03-04T08:00:00Z");
    const TimeSession running = focus("r", "2026-03-04T09:00:00Z", std::nullopt);
    const TimeSession targeted(u"t"_qs, u"C"_qs, at("2026-03-04T09:00:00Z"), at("2026-03-04T09:25:00Z"),
                               Source::automatic, 1.0, std::nullopt, 1500);
    const QDateTime now = at("2026-03-04T09:25:30Z");

    EXPECT_EQ(SessionList::trailing(ended), u"1h 5m"_qs);
    EXPECT_EQ(SessionList::trailing(backwards), u"—"_qs);
    EXPECT_EQ(SessionList::trailing(running), u"Recording"_qs);
    EXPECT_EQ(SessionList::lengthSeconds(backwards), 0);
    EXPECT_EQ(SessionList::lengthSeconds(running), 0);

    EXPECT_EQ(SessionList::deletionTitle(ended, now), u"Delete this 1h 5m visit?"_qs);
    EXPECT_EQ(SessionList::deletionTitle(targeted, now), u"Delete this 25m session?"_qs);
    // A running session has no length of its own (0 above), so the question measures it up to now:
    // 09:00:00 to 09:25:30 gives 25m.
    EXPECT_EQ(SessionList::deletionTitle(running, now), u"Delete this 25m session?"_qs);
    // An end before the start counts as no length and reads as a dash, not as a negative time.
    EXPECT_EQ(SessionList::deletionTitle(backwards, now), u"Delete this — session?"_qs);
}

// The total is cut to whole minutes first, then focus, and the on-desktop part gets the
// difference, so the parts never show more than the total. For 90 and 45 seconds the total of 135
// is 2m and focus 1m, which leaves 1m although 45 seconds alone is less. For 20 and 25 the total
// is under a minute, so seconds are written.
TEST(SessionListTest, splitLinesAndSummariesAddUpToTheTotalsWholeMinutes) {
    struct Case {
        qint64 focus;
        qint64 onDesktop;
        std::optional<QString> line;
        QString summary;
    };
    const QList<Case> cases{
        {90, 45, u"Focus 1m · On desktop 1m"_qs, u"2m recorded on this card · Focus 1m · On desktop 1m"_qs},
        {30, 40, u"Focus <1m · On desktop 1m"_qs, u"1m recorded on this card · Focus <1m · On desktop 1m"_qs},
        {20, 25, u"Focus 20s · On desktop 25s"_qs, u"45s recorded on this card · Focus 20s · On desktop 25s"_qs},
        {0, 3900, u"Focus — · On desktop 1h 5m"_qs, u"1h 5m recorded on this card · Focus — · On desktop 1h 5m"_qs},
        {1500, 0, std::nullopt, u"25m recorded on this card"_qs},
        // The on-desktop part takes the remainder, down to "<1m".
        {100, 10, u"Focus 1m · On desktop <1m"_qs, u"1m recorded on this card · Focus 1m · On desktop <1m"_qs},
    };
    for (const Case& c : cases) {
        const QList<TimeSession> sessions = splitSessions(c.focus, c.onDesktop);
        EXPECT_EQ(SessionList::split(sessions), (SessionList::Split{c.focus, c.onDesktop})) << c.focus;
        EXPECT_EQ(SessionList::splitLine(c.focus, c.onDesktop), c.line) << c.focus << " " << c.onDesktop;
        EXPECT_EQ(SessionList::summary(sessions), c.summary) << c.focus << " " << c.onDesktop;
    }
    EXPECT_EQ(SessionList::summary({}), u"No time recorded on this card yet."_qs);
    EXPECT_EQ(SessionList::split({}), (SessionList::Split{0, 0}));
    // The line compares two kinds of time, so it is left out when there is no on-desktop time,
    // with or without focus.
    EXPECT_EQ(SessionList::splitLine(0, 0), std::nullopt);

    // Only running sessions: rows are still made, nothing is counted.
    const QList<TimeSession> running{focus("r", "2026-03-04T09:00:00Z", std::nullopt),
                                     visit("v", "2026-03-04T09:00:00Z", std::nullopt)};
    // A focus row and a day row: the sessions are of different kinds and do not share a row.
    EXPECT_EQ(SessionList::rows(running, calendarIn("UTC")).size(), 2);
    EXPECT_EQ(SessionList::split(running), (SessionList::Split{0, 0}));
    // The dash sets a card with running sessions apart from one without sessions, which gets a
    // sentence instead.
    EXPECT_EQ(SessionList::summary(running), u"— recorded on this card"_qs);
}

} // namespace
} // namespace tolvan::test
