/*
 * Checks how desktops, their bindings, cards and projects become the switcher's rows, shortlist,
 * footer and focus block. SwitcherContent returns plain values, so the tests compare results
 * without building any widget; one test also passes rows and shortlist to a SwitcherState to see
 * what a search leaves. Whether names may be shown is an argument of its own in these calls, and
 * several tests repeat a case with names hidden to see that labels, menus and search give none
 * away.
 */
#include "switcher/SwitcherContent.h"
#include "support/TestEnvironment.h"
#include "switcher/SwitcherState.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// A fixed time, so that no result depends on the clock. It also serves as the archiving date where
// a card needs one.
const QDateTime made = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Left at its defaults the card is in progress, which is enough for the shortlist, and has no
// project.
Card card(const QString& id, const QString& name, CardStatus status = CardStatus::inProgress,
          Priority priority = Priority::today, std::optional<QString> project = std::nullopt) {
    return Card(id, QByteArray("bookmark"), u"/cards/"_qs + name, name, status, priority, std::move(project),
                std::nullopt, 1.0, false, made, made);
}

class SwitcherContentTest : public ::testing::Test {
protected:
    const QStringList spaces{u"S1"_qs, u"S2"_qs, u"S3"_qs};
    // Beta's colour is deliberately not a hex text, so a card of P2 shows what happens to a colour
    // that cannot be used.
    const QList<Project> projects{{u"P1"_qs, u"Alpha"_qs, u"#2a78d6"_qs}, {u"P2"_qs, u"Beta"_qs, u"teal"_qs}};

    // The hash leads from a desktop's identifier to a card's identifier, and timing is the
    // identifier of the card being timed. S2 is the current desktop in every set of rows built
    // here.
    QList<WorkspaceRow> rows(const QHash<QString, QString>& bound, const QList<Card>& cards, bool showsNames = true,
                             std::optional<QString> timing = std::nullopt) {
        return SwitcherContent::rows(spaces, u"S2"_qs, bound, cards, projects, timing, showsNames);
    }
};

TEST_F(SwitcherContentTest, aBoundDesktopShowsItsCardItsProjectColourAndAFullMenu) {
    const QList<Card> cards{card(u"C1"_qs, u"Write the report"_qs, CardStatus::inProgress, Priority::today, u"P1"_qs)};
    // S2 leads to C1, C1 to P1, and P1 to the colour #2a78d6. C1 is also the card being timed, so
    // its menu offers to stop the timer.
    const QList<WorkspaceRow> built = rows({{u"S2"_qs, u"C1"_qs}}, cards, true, u"C1"_qs);
    ASSERT_EQ(built.size(), 3);
    // Rows keep the order of the desktops, so index 1 is S2.
    const WorkspaceRow& row = built[1];
    EXPECT_EQ(row.label, u"Write the report"_qs);
    EXPECT_EQ(row.cardName, u"Write the report"_qs);
    EXPECT_TRUE(row.isCurrent);
    EXPECT_TRUE(row.isTiming);
    EXPECT_EQ(row.colorHex, u"#2a78d6"_qs);
    EXPECT_EQ(row.colorName(), u"Blue"_qs); // the light colour in lower case
    EXPECT_EQ(row.mark(), (DesktopMark{DesktopMark::Kind::swatch, u"#2a78d6"_qs, u"Blue"_qs}));
    EXPECT_EQ(row.menu.timer, WorkspaceRowMenu::TimerItem::stop);
    EXPECT_TRUE(row.menu.offersRename);
    ASSERT_TRUE(row.menu.projectColor);
    EXPECT_EQ(row.menu.projectColor->title, u"Project Color \u2014 Alpha"_qs);
    EXPECT_EQ(row.menu.projectColor->explanation, u"Recolors every card in Alpha"_qs);
    // The menu lists all projects, and the flag marks the one the card belongs to.
    EXPECT_EQ(row.menu.projects,
              (QList<WorkspaceRowMenu::ProjectChoice>{{u"P1"_qs, u"Alpha"_qs, true}, {u"P2"_qs, u"Beta"_qs, false}}));
    // The unbound desktops around it.
    EXPECT_EQ(built[0].label, u"Desktop 1"_qs);
    EXPECT_EQ(built[2].label, u"Desktop 3"_qs);
    EXPECT_EQ(built[0].menu, WorkspaceRowMenu::unbound());
    EXPECT_EQ(built[0].mark().kind, DesktopMark::Kind::unbound);
    EXPECT_FALSE(built[0].isCurrent);
}

TEST_F(SwitcherContentTest, anArchivedOrMissingCardLeavesItsDesktopUnbound) {
    Card archived = card(u"C1"_qs, u"Old"_qs);
    archived.archivedAt = made; // not among the active cards the board hands in
    // No cards are handed in, so both bindings lead nowhere. Such a row must equal that of a
    // desktop with no binding at all.
    const QList<WorkspaceRow> built = rows({{u"S1"_qs, u"C1"_qs}, {u"S3"_qs, u"C9"_qs}}, {});
    for (int i : {0, 2}) {
        // The number is the position in the list plus one: index 2 gives "Desktop 3".
        EXPECT_EQ(built[i].label, u"Desktop "_qs + QString::number(i + 1));
        EXPECT_FALSE(built[i].isBound);
        EXPECT_EQ(built[i].colorHex, std::nullopt);
        EXPECT_EQ(built[i].menu, WorkspaceRowMenu::unbound());
    }
    EXPECT_TRUE(SwitcherContent::rows({}, std::nullopt, {}, {}, {}, std::nullopt, true).isEmpty());
}

TEST_F(SwitcherContentTest, withNamesHiddenRowsCountAndMenusOfferNoNames) {
    const QList<Card> cards{card(u"C1"_qs, u"Secret"_qs, CardStatus::inProgress, Priority::today, u"P2"_qs)};
    const WorkspaceRow row = rows({{u"S1"_qs, u"C1"_qs}}, cards, false)[0];
    EXPECT_EQ(row.label, u"Desktop 1"_qs);
    EXPECT_EQ(row.cardName, std::nullopt);
    // The label now reads like that of an unbound desktop, so code that needs to know must ask
    // isBound and not look at the label.
    EXPECT_TRUE(row.isBound);
    EXPECT_FALSE(row.menu.offersRename);
    EXPECT_TRUE(row.menu.projects.isEmpty());
    EXPECT_EQ(row.menu.timer, WorkspaceRowMenu::TimerItem::start);
    // The colour can still be changed with names hidden; only the project's name is left out of
    // the title and the explanation.
    ASSERT_TRUE(row.menu.projectColor);
    EXPECT_EQ(row.menu.projectColor->title, u"Project Color"_qs);
    EXPECT_EQ(row.menu.projectColor->explanation, u"Recolors every card in this project"_qs);
    // Beta's colour is no colour text: the fallback grey.
    EXPECT_EQ(row.colorHex, u"#8E8E93"_qs);
    EXPECT_EQ(row.colorName(), u"Gray"_qs);
}

TEST_F(SwitcherContentTest, withNamesHiddenASearchMatchesDesktopAndCardNumbersNeverTheHiddenNames) {
    const QList<Card> cards{card(u"C1"_qs, u"Report 3"_qs), card(u"C2"_qs, u"Budget"_qs), card(u"C3"_qs, u"Taxes"_qs),
                            card(u"C4"_qs, u"Secret 3"_qs)};
    SwitcherState state;
    state.setRows(rows({{u"S1"_qs, u"C4"_qs}}, cards, false));
    // C4 is on a desktop and is left out. The others are still sorted by their hidden names,
    // Budget, Report 3, Taxes, and so become Card 1, Card 2 and Card 3.
    state.setCards(SwitcherContent::shortlist(cards, {u"C4"_qs}, std::nullopt, false));
    struct Case {
        QString query;
        QStringList spaces;
        QStringList cards;
    };
    // The query " 3" finds "Desktop 3" and "Card 3", which is C3. Were hidden names searched, C1
    // ("Report 3") and S1 (bound to "Secret 3") would turn up as well. "CARD" shows that case does
    // not matter.
    const Case cases[] = {
        {u" 3"_qs, {u"S3"_qs}, {u"C3"_qs}}, // "Report 3" is listed second, as "Card 2"
        {u"desktop 1"_qs, {u"S1"_qs}, {}},
        {u"CARD"_qs, {}, {u"C2"_qs, u"C1"_qs, u"C3"_qs}},
        {u"secret"_qs, {}, {}},
        {u"report"_qs, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.query.toStdString());
        state.setQuery(test.query);
        QStringList spaces, shown;
        for (const WorkspaceRow& row : state.visibleRows())
            spaces.append(row.spaceUUID);
        for (const ShortlistRow& row : state.visibleCards())
            shown.append(row.cardID);
        EXPECT_EQ(spaces, test.spaces);
        EXPECT_EQ(shown, test.cards);
    }
}

TEST_F(SwitcherContentTest, namesAreTrimmedAndALongOneIsShortenedInTheLabelOnly) {
    Card blankTitle = card(u"C1"_qs, u"Folder name"_qs);
    // Only spaces: nothing is left after trimming, so the label falls back to the name the card
    // was made with.
    blankTitle.title = u"   "_qs;
    const QString fifty = QString(50, u'x');
    Card longName = card(u"C2"_qs, fifty);
    const QList<WorkspaceRow> built = rows({{u"S1"_qs, u"C1"_qs}, {u"S2"_qs, u"C2"_qs}}, {blankTitle, longName});
    EXPECT_EQ(built[0].label, u"Folder name"_qs);
    // Cut to the first 40 of its 50 characters, with no ellipsis added. The full name stays in
    // cardName for uses that need it.
    EXPECT_EQ(built[1].label, QString(40, u'x'));
    EXPECT_EQ(built[1].cardName, fifty);
    // Bound, but to a card without a project, which is marked differently from an unbound desktop.
    EXPECT_EQ(built[1].mark().kind, DesktopMark::Kind::noProject);
    const QList<ShortlistRow> listed = SwitcherContent::shortlist({longName}, {}, std::nullopt, true);
    // The shortlist does not shorten: all 50 characters stay.
    EXPECT_EQ(listed[0].label, fifty);
}

TEST(WorkspaceRowColourTest, onlyThePalettesLightColoursHaveNames) {
    struct Case {
        std::optional<QString> hex;
        std::optional<QString> name;
    };
    // Case is ignored, so "#8e8e93" is Gray, but the "#" is required. Any other text is "Custom",
    // while no colour at all gives no name.
    const Case cases[] = {
        {std::nullopt, std::nullopt},  {u"#8e8e93"_qs, u"Gray"_qs},  {u"#EB6834"_qs, u"Orange"_qs},
        {u"#E34948"_qs, u"Red"_qs},    {u"2A78D6"_qs, u"Custom"_qs}, // without its "#"
        {u"#123456"_qs, u"Custom"_qs},
    };
    for (const Case& c : cases) {
        WorkspaceRow row;
        row.colorHex = c.hex;
        EXPECT_EQ(row.colorName(), c.name) << c.hex.value_or(u"none"_qs).toStdString();
    }
}

TEST(ShortlistTest, cardsInProgressOrOfPriorityNowNotOnAListedDesktopInOrder) {
    const QList<Card> cards{
        card(u"A"_qs, u"Task 10"_qs, CardStatus::inProgress, Priority::today),
        card(u"B"_qs, u"Task 9"_qs, CardStatus::inProgress, Priority::today),
        card(u"C"_qs, u"Zulu"_qs, CardStatus::complete, Priority::now),
        card(u"D"_qs, u"Waiting"_qs, CardStatus::waiting, Priority::next),
        card(u"E"_qs, u"Bound"_qs, CardStatus::inProgress, Priority::now),
        card(u"F"_qs, u"task 9"_qs, CardStatus::inProgress, Priority::today), // equal to B: stays after it
    };
    // E is on a listed desktop and D is neither in progress nor of priority now, so both drop out.
    // C stays for its priority although it is complete, and B is the card being timed.
    const QList<ShortlistRow> listed = SwitcherContent::shortlist(cards, {u"E"_qs}, u"B"_qs, true);
    QStringList ids;
    for (const ShortlistRow& row : listed)
        ids.append(row.cardID);
    // Priority comes before the name, so "Zulu" leads. Names then compare without case and with
    // numbers by value: 9 comes before 10, and B and F tie and keep their order in the input.
    EXPECT_EQ(ids, (QStringList{u"C"_qs, u"B"_qs, u"F"_qs, u"A"_qs}));
    EXPECT_TRUE(listed[1].isTiming);
    EXPECT_FALSE(listed[0].isTiming);

    const QList<ShortlistRow> hidden = SwitcherContent::shortlist(cards, {}, std::nullopt, false);
    // With no desktop's card to leave out, E joins the other four. The labels count positions in
    // the sorted list.
    ASSERT_EQ(hidden.size(), 5);
    EXPECT_EQ(hidden[0].label, u"Card 1"_qs);
    EXPECT_EQ(hidden[4].label, u"Card 5"_qs);
}

TEST(SwitcherFooterTest, eachStatusCodeHasItsLine) {
    using Kind = SwitcherFooter::Timing::Kind;
    // Shared by codes 3 and 8, which must read the same.
    const QString unavailable = u"On-desktop time is unavailable with this window manager. Focus still works."_qs;
    struct Case {
        int status;
        bool paused;
        std::optional<QString> text;
    };
    // Code 4 has two texts, chosen by the pause flag. Code 6 has none, though the pause control is
    // still offered, and an unknown code such as 42 reads like code 0.
    const Case cases[] = {
        {0, false, u"This desktop has no card. Nothing is recorded here."_qs},
        {1, false, u"This desktop's card is complete. Nothing is recorded here."_qs},
        {2, true, u"Paused. Nothing is recorded on desktops."_qs},
        {3, false, unavailable},
        {4, false, u"Focus is running. On-desktop time waits until it stops."_qs},
        {4, true, u"Paused. Focus still records."_qs},
        {5, false, u"Recording time on this desktop."_qs},
        {6, false, std::nullopt},
        {7, false, u"Could not record time on this desktop."_qs},
        {8, false, unavailable},
        {42, false, u"This desktop has no card. Nothing is recorded here."_qs},
    };
    for (const Case& c : cases) {
        const SwitcherFooter footer = SwitcherContent::footer(false, c.status, c.paused);
        EXPECT_FALSE(footer.showsNames);
        EXPECT_EQ(footer.timing, (SwitcherFooter::Timing{Kind::offered, c.paused, c.text})) << c.status;
    }
    // Unlike the codes in the table, 9 removes the timing part altogether.
    EXPECT_EQ(SwitcherContent::footer(true, 9, false).timing.kind, Kind::absent);
}

TEST(TimerBlockTest, theFocusBlockNamesTheSessionsCardOrWhatTheTimerRemembered) {
    // Without a session the block is empty, even though a remembered name and 90 seconds are
    // passed in.
    EXPECT_EQ(SwitcherContent::timerBlock(std::nullopt, {}, u"Gone"_qs, 90, true), TimerBlock{});
    Card archived = card(u"C1"_qs, u"  Report  "_qs);
    archived.archivedAt = made;
    // An archived card still names its session, trimmed, and wins over the remembered "Other".
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds: the short form drops the seconds and the
    // clock pads minutes and seconds to two digits.
    const TimerBlock block = SwitcherContent::timerBlock(u"C1"_qs, {archived}, u"Other"_qs, 3725, true);
    EXPECT_EQ(block.tracking, u"Focus on Report"_qs);
    EXPECT_EQ(block.elapsed, u"1h 2m"_qs);
    EXPECT_EQ(block.clock, u"1:02:05"_qs);
    // C9 is not among the cards, so the remembered name steps in; with neither there is no line at
    // all.
    EXPECT_EQ(SwitcherContent::timerBlock(u"C9"_qs, {}, u"Remembered"_qs, 5, true).tracking, u"Focus on Remembered"_qs);
    EXPECT_EQ(SwitcherContent::timerBlock(u"C9"_qs, {}, std::nullopt, 5, true).tracking, std::nullopt);
    // The card is found, but its name may not be shown, so the line is dropped.
    EXPECT_EQ(SwitcherContent::timerBlock(u"C1"_qs, {archived}, std::nullopt, 5, false).tracking, std::nullopt);
}

TEST(SwitcherTextsTest, theNoteAndTheShortlistTitles) {
    // split() keeps empty parts, so a newline at the end would add a sixth entry and fail the
    // count below.
    const QStringList lines = SwitcherContent::onDesktopExplanation().split(u'\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[4], u"To stop recording, tick \"Pause on-desktop time\"."_qs);
    EXPECT_FALSE(SwitcherContent::onDesktopExplanation().endsWith(u'\n'));
    EXPECT_EQ(shortlistActionTitle(ShortlistAction::assignHere), u"Assign to This Desktop"_qs);
    EXPECT_EQ(shortlistActionTitle(ShortlistAction::startFocus), u"Start Focus"_qs);
}

} // namespace
} // namespace tolvan
