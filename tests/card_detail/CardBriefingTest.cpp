/*
 * Builds card briefings as Markdown and compares the text with what is expected, line by line. The
 * fixture fills m_input with a minimal card, a test changes the fields it is about, and text()
 * runs CardBriefing::markdown, whose outcome is either the text or the field that made it refuse.
 * lines(), section() and factsLine() cut that text into the parts a test compares. Two
 * parameterised suites cover due dates across time zones and the refusal of unsafe characters in
 * the folder name, the path and the title. Names that are merely listed follow another rule: their
 * unsafe characters are replaced and the briefing is still made.
 */
#include "card_detail/CardBriefing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolvan {
namespace {

using CardBriefing::UnsafeCardField;

// The text of a golden file beside this test, exactly as stored.
QString golden(const char* name) {
    // The directory macro has to expand to a string literal, because it is joined to the slash by
    // literal concatenation at compile time.
    QFile file(QStringLiteral(TOLVAN_CARD_DETAIL_GOLDEN_DIR "/") + QString::fromUtf8(name));
    // A missing file gives a text that names its path, so the comparison in the test fails with
    // the reason in its output instead of comparing with an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<golden file %1 missing>").arg(file.fileName());
    // The file is opened without QIODevice::Text, so line endings are not translated and a stray
    // carriage return in the golden file shows as a difference.
    return QString::fromUtf8(file.readAll());
}

// The trailing Z in the strings makes the result a UTC time. A string that cannot be parsed gives
// an invalid QDateTime and no error, so check the spelling when a new case behaves oddly.
QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

class CardBriefingTest : public testing::Test {
protected:
    // The smallest card that gives a briefing: no title, goal, deadline, project, tags, key files
    // or links. The golden text depends on these values, so changing one of them means changing
    // the golden file as well.
    CardBriefingTest() {
        m_input.card.id = QStringLiteral("C1");
        m_input.card.displayName = QStringLiteral("Quarterly Report");
        m_input.card.displayPath = QStringLiteral("/srv/work/Quarterly Report");
        m_input.card.status = CardStatus::notStarted;
        m_input.card.priority = Priority::now;
        m_input.folderPath = QStringLiteral("/srv/work/Quarterly Report");
    }

    // The briefing's text; fails the test when it was refused.
    QString text(const QDateTime& now = at("2026-01-07T10:00:00Z"), const QTimeZone& zone = QTimeZone::utc()) const {
        // The outcome is a variant: the text when the briefing was made, or the UnsafeCardField
        // that stopped it.
        const CardBriefing::Outcome outcome = CardBriefing::markdown(m_input, now, zone);
        const QString* text = std::get_if<QString>(&outcome);
        // This is EXPECT and not ASSERT because the ASSERT macros return without a value, which
        // does not compile in a function that returns a QString. The test goes on with an empty
        // text.
        EXPECT_NE(text, nullptr) << "the briefing was refused";
        return text ? *text : QString();
    }
    QStringList lines(const QDateTime& now = at("2026-01-07T10:00:00Z"), const QTimeZone& zone = QTimeZone::utc()) {
        // Empty parts are kept, so an index in the list is the zero-based line number: at(2) is
        // the third line of the briefing, blank lines included.
        return text(now, zone).split(u'\n');
    }
    // The lines between a heading and the next empty line.
    QStringList section(const QString& heading) {
        // The briefing is built afresh from m_input with the default time, so a test may change
        // the input and ask for the section again.
        const QStringList all = lines();
        const qsizetype start = all.indexOf(heading);
        // A heading that is absent gives an empty list, which differs from an expected list that
        // starts with the heading.
        if (start < 0)
            return {};
        QStringList found;
        // The heading itself is the first element. A section with an empty line right under its
        // heading, as Links has, would come back as the heading alone, so the link tests take
        // their lines from lines() instead.
        for (qsizetype i = start; i < all.size() && !all.at(i).isEmpty(); ++i)
            found.append(all.at(i));
        return found;
    }
    QString factsLine(const QDateTime& now, const QTimeZone& zone = QTimeZone::utc()) {
        const QStringList all = lines(now, zone);
        for (const QString& line : all)
            if (line.startsWith(QStringLiteral("**Status:** ")))
                return line;
        // Without a facts line the result is empty, and the comparison in the calling test fails.
        return QString();
    }
    static FolderEntry entry(const QString& name, bool isDirectory) {
        return FolderEntry{QUrl::fromLocalFile(QStringLiteral("/srv/work/Quarterly Report/") + name), name,
                           isDirectory};
    }

    // googletest makes a new fixture object for each test, so changes to this input do not reach
    // the next one.
    CardBriefing::Input m_input;
};

TEST_F(CardBriefingTest, theMinimalBriefingIsThe66LinesOfTheGoldenTextWithoutAFinalLineFeed) {
    const QString expected = golden("minimal-card-briefing.md");
    const QString briefing = text();
    // Comparing lists of lines makes a failure point at the line that differs rather than print
    // two long texts.
    EXPECT_EQ(briefing.split(u'\n'), expected.split(u'\n'));
    // The fixed count also catches the case where the golden file and the briefing were changed
    // together without meaning to change the length.
    EXPECT_EQ(briefing.split(u'\n').size(), 66);
    EXPECT_FALSE(briefing.endsWith(u'\n'));
    // The last line is a fence of four backticks, with nothing after it.
    EXPECT_TRUE(briefing.endsWith(QStringLiteral("\n````")));
}

TEST_F(CardBriefingTest, factsLineNamesStatusPriorityDueDateProjectAndTags) {
    m_input.card.status = CardStatus::waiting;
    m_input.card.priority = Priority::thisWeek;
    // From 7 January 10:00 to 10 January 09:00 is 71 hours, which is two whole days and so "in
    // 2d", although the dates are three apart.
    m_input.card.deadline = at("2026-01-10T09:00:00Z");
    // Names go into the line, while the colours of the project and the tags do not. Tags are
    // joined with a comma and keep the order of the input.
    m_input.project = Project{QStringLiteral("P1"), QStringLiteral("Finance"), QStringLiteral("#3366CC")};
    m_input.tags = {Tag{QStringLiteral("T1"), QStringLiteral("urgent"), QStringLiteral("#FF0000")},
                    Tag{QStringLiteral("T2"), QStringLiteral("Q1 review"), QStringLiteral("#00FF00")}};
    EXPECT_EQ(factsLine(at("2026-01-07T10:00:00Z")),
              QStringLiteral("**Status:** Waiting on Others \u00B7 **Priority:** This Week \u00B7 **Due:** 2026-01-10 "
                             "(in 2d) \u00B7 **Project:** Finance \u00B7 **Tags:** urgent, Q1 review"));
}

TEST_F(CardBriefingTest, aCardWithoutDeadlineProjectAndTagsHasOnlyStatusAndPriority) {
    // An absent part is left out together with its separator, so no label stands there without a
    // value and no dot ends the line.
    EXPECT_EQ(factsLine(at("2026-01-07T10:00:00Z")),
              QStringLiteral("**Status:** Not Started \u00B7 **Priority:** Now"));
}

struct DueCase {
    // This becomes part of the googletest name, so it has to be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    // An IANA zone name. The current zone decides both the date that is written and where a
    // calendar day begins and ends.
    const char* zone;
    const char* now;
    const char* deadline;
    // What follows the Due label, date and distance together, since both depend on the zone.
    const char* due;
};

class CardBriefingDueTest : public CardBriefingTest, public testing::WithParamInterface<DueCase> {};

TEST_P(CardBriefingDueTest, writesTheDeadlineInTheZoneAndCountsWholeCalendarDays) {
    const DueCase& c = GetParam();
    m_input.card.deadline = at(c.deadline);
    const QTimeZone zone(QByteArray(c.zone));
    // A machine without this zone in its time zone data fails here, with a clear cause, instead of
    // further down with a wrong date.
    ASSERT_TRUE(zone.isValid());
    EXPECT_EQ(factsLine(at(c.now), zone),
              QStringLiteral("**Status:** Not Started \u00B7 **Priority:** Now \u00B7 **Due:** ") +
                  QString::fromUtf8(c.due));
}

// The zone cases worked through: 23:30 UTC on 9 January is 00:30 on the 10th in Berlin, and 03:00
// UTC on the 10th is 22:00 on the 9th in New York. In March noon to noon in Berlin spans 23 hours
// and still counts as a day. In October 24 hours after noon it is 11:00 local time, an hour short
// of a day, so the deadline is "today". Past deadlines drop the fraction too: 49 hours late is 2d
// overdue.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardBriefingDueTest,
    testing::Values(
        // 2 days and 23 hours are 2 whole days.
        DueCase{"twoDaysAndTwentyThreeHours", "UTC", "2026-01-07T10:00:00Z", "2026-01-10T09:00:00Z",
                "2026-01-10 (in 2d)"},
        // 16 hours ahead is today, even on the next date.
        DueCase{"sixteenHoursAheadOnTheNextDate", "UTC", "2026-01-07T10:00:00Z", "2026-01-08T02:00:00Z",
                "2026-01-08 (today)"},
        DueCase{"fortyNineHoursPast", "UTC", "2026-01-07T10:00:00Z", "2026-01-05T09:00:00Z", "2026-01-05 (2d overdue)"},
        DueCase{"exactlyOneDayAhead", "UTC", "2026-01-07T10:00:00Z", "2026-01-08T10:00:00Z", "2026-01-08 (in 1d)"},
        // The fraction of a second of now is dropped first: a day ahead less half a second is still a whole day.
        DueCase{"nowTruncatedToTheSecond", "UTC", "2026-01-07T10:00:00.500Z", "2026-01-08T10:00:00Z",
                "2026-01-08 (in 1d)"},
        // The date is the deadline's date in the current zone.
        DueCase{"dateInTheZone", "Europe/Berlin", "2026-01-07T10:00:00Z", "2026-01-09T23:30:00Z", "2026-01-10 (in 2d)"},
        DueCase{"dateInAZoneWestOfUTC", "America/New_York", "2026-01-07T10:00:00Z", "2026-01-10T03:00:00Z",
                "2026-01-09 (in 2d)"},
        // Across the spring change of clocks a calendar day is 23 hours long: noon to noon is one day.
        DueCase{"calendarDayOfTwentyThreeHours", "Europe/Berlin", "2026-03-28T11:00:00Z", "2026-03-29T10:00:00Z",
                "2026-03-29 (in 1d)"},
        // And across the autumn change 24 hours are not yet a day.
        DueCase{"twentyFourHoursOfATwentyFiveHourDay", "Europe/Berlin", "2026-10-24T10:00:00Z", "2026-10-25T10:00:00Z",
                "2026-10-25 (today)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardBriefingTest, withoutAZoneItCountsInTheSystemZone) {
    // The tests run with TZ=UTC.
    m_input.card.deadline = at("2026-01-10T09:00:00Z");
    // The call leaves out the zone argument, which text() would fill in with UTC, so this is the
    // one test here of a deadline counted by the default zone.
    const auto outcome = CardBriefing::markdown(m_input, at("2026-01-07T10:00:00Z"));
    ASSERT_TRUE(std::holds_alternative<QString>(outcome));
    EXPECT_TRUE(std::get<QString>(outcome).contains(QStringLiteral("**Due:** 2026-01-10 (in 2d)")));
}

TEST_F(CardBriefingTest, aBlankTitleShowsTheFolderNameAndACustomTitleAddsTheFolderNameLine) {
    // A space, a tab and a no-break space: a title of nothing but white space counts as no title,
    // and the folder's name takes its place in the heading.
    m_input.card.title = QStringLiteral(" \t\u00A0");
    QStringList all = lines();
    EXPECT_EQ(all.at(0), QStringLiteral("# Quarterly Report"));
    EXPECT_FALSE(text().contains(QStringLiteral("**Folder name:**")));

    // With a title of its own the heading no longer shows the folder's name, so a line is added
    // for it and the status moves from the fourth line to the fifth.
    m_input.card.title = QStringLiteral("Q1 numbers for the board");
    all = lines();
    EXPECT_EQ(all.at(0), QStringLiteral("# Q1 numbers for the board"));
    EXPECT_EQ(all.at(2), QStringLiteral("**Folder:** `/srv/work/Quarterly Report`"));
    EXPECT_EQ(all.at(3), QStringLiteral("**Folder name:** Quarterly Report"));
    EXPECT_TRUE(all.at(4).startsWith(QStringLiteral("**Status:** ")));
}

TEST_F(CardBriefingTest, anUnreachableFolderGivesItsLastKnownPathAndSaysSo) {
    // Without a folder path the briefing falls back to the card's displayPath, and the note under
    // it warns the reader that the path may be out of date.
    m_input.folderPath.reset();
    m_input.card.displayPath = QStringLiteral("/media/disk/Quarterly Report");
    // The unreadable contents are a separate input. Clearing the path alone is not what this test
    // relies on for the sentence in the contents section.
    m_input.contentsUnavailable = true;
    const QStringList all = lines();
    EXPECT_EQ(all.at(2), QStringLiteral("**Folder:** `/media/disk/Quarterly Report`"));
    EXPECT_EQ(all.at(3), QStringLiteral("> Tolvan could not reach this folder when the briefing was copied, so the "
                                        "path above is its last known one."));
    EXPECT_EQ(section(QStringLiteral("## Folder contents")),
              (QStringList{QStringLiteral("## Folder contents"),
                           QStringLiteral("_Tolvan could not read the folder. Look for yourself._")}));
}

TEST_F(CardBriefingTest, theGoalIsTrimmedKeepsItsInnerLineBreaksAndABlankGoalIsNotSet) {
    // The line separator U+2028 is trimmed like the spaces, the tab and the line feed, so nothing
    // is left and the goal counts as not set.
    m_input.card.goal = QStringLiteral(" \n\t\u2028 ");
    EXPECT_EQ(section(QStringLiteral("## Goal")),
              (QStringList{QStringLiteral("## Goal"), QStringLiteral("_Not set. Ask what finishing this means before "
                                                                     "planning tasks or assuming it._")}));
    // Trimming takes off the empty lines and spaces at both ends. The break between the two
    // sentences stays and gives two lines.
    m_input.card.goal = QStringLiteral("\n\n  Ship the report.\nThen present it.  \n\n");
    EXPECT_EQ(section(QStringLiteral("## Goal")),
              (QStringList{QStringLiteral("## Goal"), QStringLiteral("Ship the report."),
                           QStringLiteral("Then present it.")}));
}

TEST_F(CardBriefingTest, keyFilesAreListedInOrderWithTheMissingMarkAndLeftOutWhenThereAreNone) {
    EXPECT_FALSE(text().contains(QStringLiteral("## Key files")));
    // The first item is ticked off and the second is missing. The missing mark is written and the
    // tick is not, so a done file looks like an open one in the briefing.
    m_input.keyFiles = {
        ChecklistItem{QStringLiteral("K1"), QStringLiteral("C1"), {}, QStringLiteral("budget.xlsx"), true, false, 0},
        ChecklistItem{QStringLiteral("K2"), QStringLiteral("C1"), {}, QStringLiteral("draft.md"), false, true, 1}};
    EXPECT_EQ(section(QStringLiteral("## Key files")),
              (QStringList{QStringLiteral("## Key files"),
                           QStringLiteral("_Picked out by hand as the ones that matter here._"),
                           QStringLiteral("- budget.xlsx"), QStringLiteral("- draft.md  _(missing)_")}));
}

TEST_F(CardBriefingTest, linksListLabelAddressAndNotesSplitAtEveryKindOfLineBreak) {
    EXPECT_FALSE(text().contains(QStringLiteral("## Links")));
    // The notes cover an empty line inside the text, white space alone, five kinds of line break
    // in one note, and no notes. The carriage return and line feed before "three" count as one
    // break and leave no empty line between.
    m_input.links = {
        Link{QStringLiteral("L1"), QStringLiteral("Spec"), QStringLiteral("https://example.org/spec"),
             QStringLiteral("a\n\nb")},
        Link{QStringLiteral("L2"), QStringLiteral("Mail"), QStringLiteral("mailto:team@example.org"),
             QStringLiteral("  \n ")},
        Link{QStringLiteral("L3"), QStringLiteral("Board"), QStringLiteral("https://example.org/board"),
             QStringLiteral("one\rtwo\r\nthree\u2028four\u0085## five\u2029six")},
        Link{QStringLiteral("L4"), QStringLiteral("Plain"), QStringLiteral("https://example.org/"), std::nullopt},
    };
    const QStringList all = lines();
    const qsizetype start = all.indexOf(QStringLiteral("## Links"));
    ASSERT_GE(start, 0);
    // The 17 lines run on to the next heading, which shows that nothing else lies between. The
    // empty line inside the first note is written as two spaces, so it does not end the section,
    // and the indent keeps "## five" from starting a line as a heading. Notes of white space alone
    // add no line.
    EXPECT_EQ(all.mid(start, 17),
              (QStringList{QStringLiteral("## Links"), QString(),
                           QStringLiteral("- **Spec** \u2014 https://example.org/spec"), QStringLiteral("  a"),
                           QStringLiteral("  "), QStringLiteral("  b"),
                           QStringLiteral("- **Mail** \u2014 mailto:team@example.org"),
                           QStringLiteral("- **Board** \u2014 https://example.org/board"), QStringLiteral("  one"),
                           QStringLiteral("  two"), QStringLiteral("  three"), QStringLiteral("  four"),
                           QStringLiteral("  ## five"), QStringLiteral("  six"),
                           QStringLiteral("- **Plain** \u2014 https://example.org/"), QString(),
                           QStringLiteral("## Folder contents")}));
}

TEST_F(CardBriefingTest, anAddressKeepsToItsLineWithItsHazardsPercentEncoded) {
    // U+2028 would split the first address, and U+2069 is an invisible direction mark. The
    // accented letters in the third one are harmless and have to come out unchanged.
    m_input.links = {
        Link{QStringLiteral("L1"), QStringLiteral("Injected"), QStringLiteral("https://a.example/a\u2028Injected"),
             std::nullopt},
        Link{QStringLiteral("L2"), QStringLiteral("Mark"), QStringLiteral("http://a/\u2069"), std::nullopt},
        Link{QStringLiteral("L3"), QStringLiteral("Letters"),
             QStringLiteral("https://b\u00FCcher.example/\u00E9t\u00E9"), std::nullopt},
    };
    const QStringList all = lines();
    const qsizetype start = all.indexOf(QStringLiteral("## Links"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(
        all.mid(start, 6),
        (QStringList{QStringLiteral("## Links"), QString(),
                     QStringLiteral("- **Injected** \u2014 https://a.example/a%E2%80%A8Injected"),
                     QStringLiteral("- **Mark** \u2014 http://a/%E2%81%A9"),
                     QStringLiteral("- **Letters** \u2014 https://b\u00FCcher.example/\u00E9t\u00E9"), QString()}));
    EXPECT_EQ(m_input.links.first().url, QStringLiteral("https://a.example/a\u2028Injected")); // the stored link stays
}

TEST_F(CardBriefingTest, folderContentsCountEveryEntryAndListTheFirstForty) {
    // A folder is listed with a slash after its name, which tells it from a file, and the count
    // line is written even when one of the counts is 0.
    m_input.contents = {entry(QStringLiteral("a"), true), entry(QStringLiteral("b"), true),
                        entry(QStringLiteral("c"), true)};
    EXPECT_EQ(
        section(QStringLiteral("## Folder contents")),
        (QStringList{QStringLiteral("## Folder contents"), QStringLiteral("0 file(s), 3 folder(s), top level only."),
                     QStringLiteral("- a/"), QStringLiteral("- b/"), QStringLiteral("- c/")}));

    m_input.contents.clear();
    // Forty is the most that is listed in full: the heading, the count line and 40 names make 42
    // lines, with no closing remark.
    for (int i = 0; i < 40; ++i)
        m_input.contents.append(entry(QStringLiteral("file %1.txt").arg(i), false));
    QStringList listed = section(QStringLiteral("## Folder contents"));
    ASSERT_EQ(listed.size(), 42);
    EXPECT_EQ(listed.at(1), QStringLiteral("40 file(s), 0 folder(s), top level only."));
    EXPECT_EQ(listed.last(), QStringLiteral("- file 39.txt"));

    m_input.contents.append(entry(QStringLiteral("sub"), true));
    listed = section(QStringLiteral("## Folder contents"));
    ASSERT_EQ(listed.size(), 43);
    EXPECT_EQ(listed.at(1), QStringLiteral("40 file(s), 1 folder(s), top level only."));
    EXPECT_EQ(listed.at(41), QStringLiteral("- file 39.txt"));
    EXPECT_EQ(listed.last(), QStringLiteral("- _\u2026 and 1 more, not listed._"));

    // The 41 entries are still in the input here, so the flag wins over any contents that came
    // with it.
    m_input.contentsUnavailable = true;
    EXPECT_EQ(section(QStringLiteral("## Folder contents")),
              (QStringList{QStringLiteral("## Folder contents"),
                           QStringLiteral("_Tolvan could not read the folder. Look for yourself._")}));
}

// One card whose name, paths and title are written as UTF-16 literals, with the field that is
// expected to stop the briefing.
struct HazardCase {
    const char* name;
    const char16_t* displayName;
    const char16_t* folderPath; // empty: the folder could not be reached
    const char16_t* displayPath;
    const char16_t* title; // empty: no title
    // Without a value the briefing is expected to be made.
    std::optional<UnsafeCardField> refused;
};

class CardBriefingHazardTest : public CardBriefingTest, public testing::WithParamInterface<HazardCase> {};

TEST_P(CardBriefingHazardTest, refusesTheFirstFieldThatHoldsAnUnsafeCharacter) {
    const HazardCase& c = GetParam();
    m_input.card.displayName = QString::fromUtf16(c.displayName);
    m_input.card.displayPath = QString::fromUtf16(c.displayPath);
    const QString path = QString::fromUtf16(c.folderPath);
    // The table cannot hold an absent path in a plain pointer, so an empty literal stands for it
    // and is turned into nullopt here, as is done for the title below.
    m_input.folderPath = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    const QString title = QString::fromUtf16(c.title);
    m_input.card.title = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    const CardBriefing::Outcome outcome = CardBriefing::markdown(m_input, at("2026-01-07T10:00:00Z"));
    if (c.refused) {
        ASSERT_TRUE(std::holds_alternative<UnsafeCardField>(outcome));
        // Which field is named matters, because the user is told to rename the folder, a folder
        // above it, or to change the title.
        EXPECT_EQ(std::get<UnsafeCardField>(outcome), *c.refused);
    } else {
        EXPECT_TRUE(std::holds_alternative<QString>(outcome));
    }
}

// The fields are tested in the order folder name, path, title, and the first hit is reported: in
// folderNameWinsOverTitle all three hold a hazard and the name is the one given. The last known
// path is tested when it is the one that gets written, so a mark in it does no harm while a
// current path is given. A backtick matters because the path stands between backticks and would
// end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardBriefingHazardTest,
    testing::Values(HazardCase{"plainNames", u"Report", u"/srv/work/Report", u"/srv/work/Report", u"Q1", std::nullopt},
                    HazardCase{"accentsEmojiAndJoinersPass", u"Café \U0001F600", u"/srv/Ünïcode/Café \U0001F600",
                               u"/srv/Ünïcode/Café \U0001F600", u"Team\u200Dwork\u200C", std::nullopt},
                    HazardCase{"backtickInTheFolderName", u"Re`port", u"/srv/work/Re`port", u"/srv/work/Re`port", u"",
                               UnsafeCardField::cardFolderName},
                    HazardCase{"folderNameWinsOverTitle", u"Report\n", u"/srv/work/Report\n", u"/srv/work/Report\n",
                               u"Ti`tle", UnsafeCardField::cardFolderName},
                    HazardCase{"lineBreakInAFolderAboveOnThePath", u"Report", u"/srv/wo\nrk/Report",
                               u"/srv/work/Report", u"", UnsafeCardField::folderPath},
                    HazardCase{"directionMarkOnTheLastKnownPath", u"Report", u"", u"/srv/\u202Ework/Report", u"",
                               UnsafeCardField::folderPath},
                    HazardCase{"lastKnownPathIsNotTestedWhenAPathIsGiven", u"Report", u"/srv/work/Report",
                               u"/old/\u200Fplace/Report", u"", std::nullopt},
                    HazardCase{"zeroWidthSpaceInTheTitle", u"Report", u"/srv/work/Report", u"/srv/work/Report",
                               u"Q1\u200Bnumbers", UnsafeCardField::title},
                    HazardCase{"fullWidthGraveAccentInTheTitleThroughNFKD", u"Report", u"/srv/work/Report",
                               u"/srv/work/Report", u"Q1 \uFF40rm\uFF40", UnsafeCardField::title},
                    HazardCase{"fullWidthGraveAccentInTheFolderNameThroughNFKD", u"Rep\uFF40ort", u"/srv/work/Report",
                               u"/srv/work/Report", u"", UnsafeCardField::cardFolderName}),
    [](const auto& info) { return std::string(info.param.name); });

// The sentences are compared in full because the user reads them as they are. They differ in the
// way out they offer, which for the path is a folder above the card's own.
TEST(CardBriefingHazardTextTest, eachFieldHasItsBoardSentence) {
    EXPECT_EQ(CardBriefing::unsafeCardFieldText(UnsafeCardField::cardFolderName),
              QStringLiteral("This card's folder name holds a backtick, a line break, a control character, a hidden "
                             "direction mark or an invisible character, so no briefing was copied. Rename the card's "
                             "folder in the file manager, then copy again."));
    EXPECT_EQ(
        CardBriefing::unsafeCardFieldText(UnsafeCardField::folderPath),
        QStringLiteral("The path to this card's folder holds a backtick, a line break, a control character, a "
                       "hidden direction mark or an invisible character, so no briefing was copied. One of the "
                       "folders on that path has it in its name. Rename that folder in the file manager, then copy "
                       "again."));
    EXPECT_EQ(CardBriefing::unsafeCardFieldText(UnsafeCardField::title),
              QStringLiteral("This card's title holds a backtick, a line break, a control character, a hidden "
                             "direction mark or an invisible character, so no briefing was copied. Take it out of the "
                             "title, or type the title again if you cannot see it, then copy again."));
}

TEST_F(CardBriefingTest, listedNamesHaveTheirUnsafeCharactersReplaced) {
    const QString replacement(QChar(0xFFFD));
    // A listed name has no say in whether the briefing is made. The first name tries to start a
    // heading of its own, and the second hides a backtick behind a full-width character.
    m_input.contents = {entry(QStringLiteral("notes`\n## Injected.md"), false),
                        entry(QStringLiteral("Caf\u00E9 \U0001F600 \uFF40x"), true)};
    m_input.keyFiles = {ChecklistItem{
        QStringLiteral("K1"), QStringLiteral("C1"), {}, QStringLiteral("budget\u202Efdp.exe"), false, false, 0}};
    m_input.tags = {Tag{QStringLiteral("T1"), QStringLiteral("ur\u200Bgent"), QStringLiteral("#FF0000")}};
    m_input.project = Project{QStringLiteral("P1"), QStringLiteral("Fi\rnance"), QStringLiteral("#3366CC")};
    // The label gets the same treatment as a file name, whereas an address is percent-encoded so
    // that it still leads to the same place.
    m_input.links = {Link{QStringLiteral("L1"), QStringLiteral("Sp`ec\u2028"), QStringLiteral("https://example.org/"),
                          std::nullopt}};
    const QString briefing = text();
    // Replacement is one for one: the backtick and the line feed give two U+FFFD characters, and
    // the rest of the name stays on the same line.
    EXPECT_TRUE(
        briefing.contains(QStringLiteral("- notes") + replacement + replacement + QStringLiteral("## Injected.md\n")));
    EXPECT_TRUE(briefing.contains(QStringLiteral("- Caf\u00E9 \U0001F600 ") + replacement + QStringLiteral("x/\n")));
    EXPECT_TRUE(briefing.contains(QStringLiteral("- budget") + replacement + QStringLiteral("fdp.exe\n")));
    EXPECT_TRUE(briefing.contains(QStringLiteral("**Project:** Fi") + replacement + QStringLiteral("nance")));
    EXPECT_TRUE(briefing.contains(QStringLiteral("**Tags:** ur") + replacement + QStringLiteral("gent")));
    EXPECT_TRUE(briefing.contains(QStringLiteral("- **Sp") + replacement + QStringLiteral("ec") + replacement +
                                  QStringLiteral("** \u2014 https://example.org/")));
    // With the line feed gone the text is still there, but not at the start of a line, where
    // Markdown would read it as a heading.
    EXPECT_FALSE(briefing.contains(QStringLiteral("\n## Injected")));
}

} // namespace
} // namespace tolvan
