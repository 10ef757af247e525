/*
 * Checks the rules that turn a SwitcherState into what the switcher shows: list items, row
 * contents, menus, footer values and the effect of keys, all without creating a view. The tests
 * build rows and cards by hand, put them in a state or pass them straight to a rule, and compare
 * the plain values that come back. Rules that lead to an action take the SwitcherActions of a
 * recorder. Running a menu entry or a key then appends a text such as "bindCard(S3,C2)" to
 * recorder.calls, and the order of these texts is part of what is checked.
 */
#include "switcher/SwitcherViewRules.h"
#include "switcher/SwitcherActionsRecorder.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using namespace SwitcherViewRules;
using Kind = ListItem::Kind;

// The number goes into both the identifier and the label, so 3 gives "S3" and "Desktop 3" and a
// recorded call can be traced back to its row. No card name is set, which leaves the label as the
// only text a search can match.
WorkspaceRow unboundRow(int number) {
    WorkspaceRow row;
    row.spaceUUID = u"S%1"_qs.arg(number);
    row.label = u"Desktop %1"_qs.arg(number);
    row.menu = WorkspaceRowMenu::unbound();
    return row;
}

// The colour also decides the menu: without one the row gets no project colour item, so the menu
// is one entry shorter and later entries move up. The project list is filled either way, with P1
// marked as the current project.
WorkspaceRow boundRow(int number, const QString& name, std::optional<QString> color, bool timing = false) {
    WorkspaceRow row;
    row.spaceUUID = u"S%1"_qs.arg(number);
    row.label = name;
    row.cardName = name;
    row.isBound = true;
    row.isTiming = timing;
    row.colorHex = std::move(color);
    row.menu.timer = timing ? WorkspaceRowMenu::TimerItem::stop : WorkspaceRowMenu::TimerItem::start;
    row.menu.offersFolder = true;
    row.menu.offersRename = true;
    row.menu.offersUnassign = true;
    if (row.colorHex)
        row.menu.projectColor =
            WorkspaceRowMenu::ProjectColorItem{u"Project Color \u2014 Work"_qs, u"Recolors every card in Work"_qs};
    row.menu.projects = {{u"P1"_qs, u"Work"_qs, true}, {u"P2"_qs, u"Home & Garden"_qs, false}};
    return row;
}

using Recorder = test::SwitcherActionsRecorder;

// Dividers become "--", so a comparison with an expected list checks where the dividers stand as
// well as the entries' texts and order.
QStringList titles(const QList<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& entry : entries)
        out.append(entry.kind == MenuEntry::Kind::divider ? u"--"_qs : entry.title);
    return out;
}

QList<Kind> kinds(const QList<ListItem>& items) {
    QList<Kind> out;
    for (const ListItem& item : items)
        out.append(item.kind);
    return out;
}

// Grows one state step by step: cards alone, then desktops too, then three searches. Each step
// relies on what the earlier ones stored.
TEST(SwitcherListTest, theListShowsItsBlocksOnlyWhenTheyApply) {
    SwitcherState state;
    EXPECT_TRUE(listItems(state).isEmpty()); // no desktops, no cards, no search

    state.setCards({{u"C1"_qs, u"Report"_qs, false}});
    QList<ListItem> items = listItems(state);
    EXPECT_EQ(kinds(items), (QList<Kind>{Kind::cardHint, Kind::card}));
    EXPECT_EQ(items[0].text, cardHint);

    state.setRows({unboundRow(1), unboundRow(2)});
    items = listItems(state);
    // With both blocks present the positions are 0 and 1 for the desktops, 2 for their hint, 3 for
    // the divider, 4 for the card hint and 5 for the card. The indexes used below count on this
    // order.
    EXPECT_EQ(kinds(items), (QList<Kind>{Kind::desktop, Kind::desktop, Kind::desktopHint, Kind::divider, Kind::cardHint,
                                         Kind::card}));
    EXPECT_EQ(items[2].text, desktopHint);
    EXPECT_EQ(items[4].text, cardHintWithDesktops);
    EXPECT_EQ(identity(state, items[1]), u"desktop:S2"_qs);
    EXPECT_EQ(identity(state, items[5]), u"card:C1"_qs);

    state.setQuery(u"rep"_qs); // only the card: no divider, the hint still names the desktops
    EXPECT_EQ(kinds(listItems(state)), (QList<Kind>{Kind::cardHint, Kind::card}));
    EXPECT_EQ(listItems(state)[0].text, cardHintWithDesktops);
    // "desk" matches both desktop labels but not "Report". The desktop hint disappears during a
    // search, while the card hint above stays as long as a card matches.
    state.setQuery(u"desk"_qs);
    EXPECT_EQ(kinds(listItems(state)), (QList<Kind>{Kind::desktop, Kind::desktop}));
    // A search that matches nothing yields one noMatch item, unlike the empty state at the start,
    // which yields no items because nothing was searched for.
    state.setQuery(u"zzz"_qs);
    EXPECT_EQ(kinds(listItems(state)), (QList<Kind>{Kind::noMatch}));
}

TEST(SwitcherRowTest, aDesktopRowShowsItsMarksAndButton) {
    SwitcherState state;
    WorkspaceRow current = boundRow(1, u"Report"_qs, u"#2A78D6"_qs, true);
    current.isCurrent = true;
    const WorkspaceRow noProject = boundRow(2, u"Taxes"_qs, std::nullopt);
    // The empty menu is what takes the button away here: the row is otherwise built like the
    // unbound row 4, which gets the assign button.
    WorkspaceRow empty = unboundRow(3);
    empty.menu = WorkspaceRowMenu::empty();
    state.setRows({current, noProject, unboundRow(4), empty});
    state.setTimer(TimerBlock{u"Report"_qs, u"12:04"_qs, u"12:04"_qs});
    state.setSelectedSpaceUUID(u"S1"_qs);

    // The last argument is the row's position in the list, and position 0 shows the digit "1". The
    // clock text comes from the state's timer, but only the row marked as timing gets it; the
    // second row, read from the same state, has none.
    const DesktopRowContent first = desktopRowContent(state, current, 0);
    EXPECT_EQ(first.digit, u"1"_qs);
    EXPECT_TRUE(first.isSemibold);
    EXPECT_TRUE(first.showsCheckmark);
    EXPECT_EQ(first.clock, u"12:04"_qs);
    EXPECT_FALSE(first.showsNoProject);
    EXPECT_EQ(first.button, DesktopRowContent::Button::more);
    EXPECT_TRUE(first.isSelected);
    EXPECT_EQ(desktopSquareLabel(first.mark), u"Blue desktop"_qs);

    const DesktopRowContent second = desktopRowContent(state, noProject, 1);
    EXPECT_TRUE(second.showsNoProject);
    EXPECT_EQ(second.clock, std::nullopt);
    EXPECT_FALSE(second.isSelected);
    // A bound desktop without a colour has no spoken label for its square, whereas an unbound one
    // is called "Unbound desktop". The two cases must not be merged.
    EXPECT_EQ(desktopSquareLabel(second.mark), std::nullopt);

    const DesktopRowContent third = desktopRowContent(state, unboundRow(4), 2);
    EXPECT_EQ(third.button, DesktopRowContent::Button::assignCard);
    EXPECT_EQ(desktopSquareLabel(third.mark), u"Unbound desktop"_qs);
    EXPECT_EQ(desktopRowContent(state, empty, 3).button, DesktopRowContent::Button::none);

    // The draft names S2, so only that row turns into a rename field, loses its digit and can't be
    // chosen. S1 stays choosable in the same state.
    state.setRenameDraft(CardRenameDraft{u"S2"_qs, u"C2"_qs, u"Taxes"_qs, u"Taxes"_qs});
    const DesktopRowContent renamed = desktopRowContent(state, noProject, 1);
    EXPECT_TRUE(renamed.showsRenameField);
    EXPECT_FALSE(renamed.isChoosable);
    EXPECT_TRUE(renamed.digit.isEmpty());
    EXPECT_TRUE(desktopRowContent(state, current, 0).isChoosable);
}

TEST(SwitcherMenuTest, anUnboundDesktopOffersOnlyTheCardsOfTheWholeShortlist) {
    Recorder recorder;
    const SwitcherActions actions = recorder.actions();
    // With no cards the entry still opens a submenu, whose single plain line says why there is
    // nothing to pick.
    const QList<MenuEntry> emptyMenu = rowMenu(unboundRow(3), {}, actions);
    ASSERT_EQ(titles(emptyMenu), QStringList{u"Assign Card\u2026"_qs});
    ASSERT_EQ(emptyMenu[0].children.size(), 1);
    EXPECT_EQ(emptyMenu[0].children[0].kind, MenuEntry::Kind::plainLine);
    EXPECT_EQ(emptyMenu[0].children[0].title, noShortlistCards);

    const QList<ShortlistRow> cards{{u"C1"_qs, u"Report"_qs, true}, {u"C2"_qs, u"Budget"_qs, false}};
    const QList<MenuEntry> list = assignCardList(unboundRow(3), cards, actions);
    EXPECT_EQ(titles(list), (QStringList{cardHint, u"Report"_qs, u"Budget"_qs}));
    // Index 0 is the hint line, so index 2 is the second card, C2.
    list[2].choose();
    EXPECT_EQ(recorder.calls, QStringList{u"bindCard(S3,C2)"_qs}); // that row's desktop, not the current one
}

TEST(SwitcherMenuTest, aBoundDesktopOffersFocusFolderRenameColoursProjectsAndUnassign) {
    Recorder recorder;
    const SwitcherActions actions = recorder.actions();
    const QList<MenuEntry> timed = rowMenu(boundRow(1, u"Report"_qs, u"#2a78d6"_qs, true), {}, actions);
    EXPECT_EQ(titles(timed),
              (QStringList{u"Stop Focus"_qs, u"Open Folder"_qs, u"--"_qs, u"Rename Card\u2026"_qs,
                           u"Project Color \u2014 Work"_qs, u"Add to a Project"_qs, u"--"_qs, u"Unassign Card"_qs}));
    const QList<MenuEntry> other = rowMenu(boundRow(2, u"Taxes"_qs, std::nullopt), {}, actions);
    EXPECT_EQ(titles(other), (QStringList{u"Start Focus"_qs, u"Open Folder"_qs, u"--"_qs, u"Rename Card\u2026"_qs,
                                          u"Add to a Project"_qs, u"--"_qs, u"Unassign Card"_qs}));

    // Dividers and entries that only open a submenu have no choose, and calling an empty function
    // would throw, hence the test before the call. Of the eight entries four run: stop, folder,
    // rename and unassign. The fifth call comes from the other menu's first entry.
    for (const MenuEntry& entry : timed)
        if (entry.choose)
            entry.choose();
    other[0].choose();
    EXPECT_EQ(recorder.calls, (QStringList{u"stopTimer()"_qs, u"openFolder(S1)"_qs, u"beginRename(S1)"_qs,
                                           u"unbindCard(S1)"_qs, u"startTimer(S2)"_qs}));

    // Index 5 is "Add to a Project". The checkmark follows the flag stored with each project, true
    // for P1 and false for P2.
    const QList<MenuEntry>& projects = timed[5].children;
    EXPECT_EQ(projects[0].symbol, u"checkmark"_qs);
    EXPECT_TRUE(projects[1].symbol.isEmpty());
    EXPECT_EQ(projects[1].title, u"Home & Garden"_qs); // the widgets double the "&"
    recorder.calls.clear();
    projects[0].choose(); // the current project is still assigned
    EXPECT_EQ(recorder.calls, QStringList{u"assign(S1,P1)"_qs});
}

TEST(SwitcherMenuTest, theColourSubmenuMarksOnlyASlotsLightColour) {
    struct Case {
        QString color;
        QString marked; // empty: none
    };
    const Case cases[] = {
        {u"#2a78d6"_qs, u"Blue"_qs}, {u"#2A78D6"_qs, u"Blue"_qs}, {u"#3987E5"_qs, {}}, // Blue's dark colour
        {u"#8E8E93"_qs, {}},                                                           // the grey of an invalid colour
        {u"#123456"_qs, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.color.toStdString());
        Recorder recorder;
        const QList<MenuEntry> menu = rowMenu(boundRow(1, u"Report"_qs, test.color), {}, recorder.actions());
        // Index 4 holds the colours: start focus, folder, divider and rename come first. This
        // position depends on boundRow being given a colour.
        const QList<MenuEntry>& colors = menu[4].children;
        // Ten entries are the explaining line, a divider and eight colours, which is why the loop
        // below starts at 2.
        ASSERT_EQ(colors.size(), 10);
        EXPECT_EQ(colors[0].kind, MenuEntry::Kind::plainLine);
        EXPECT_EQ(colors[0].title, u"Recolors every card in Work"_qs);
        EXPECT_EQ(colors[1].kind, MenuEntry::Kind::divider);
        QString marked;
        for (qsizetype index = 2; index < colors.size(); ++index) {
            if (colors[index].symbol == u"largecircle.fill.circle"_qs)
                marked = colors[index].title;
            else
                EXPECT_EQ(colors[index].symbol, u"circle"_qs);
        }
        EXPECT_EQ(marked, test.marked);
        EXPECT_EQ(colors[2].title, u"Blue"_qs);
        // The value handed on is the palette's own spelling in capitals, even in the first case,
        // where the row stores "#2a78d6".
        colors[2].choose(); // the marked colour is still stored
        EXPECT_EQ(recorder.calls, QStringList{u"recolor(S1,#2A78D6)"_qs});
    }
}

TEST(SwitcherCardTest, theTimedCardOffersOnlyAssigningAndShowsTheClock) {
    Recorder recorder;
    SwitcherState state;
    const ShortlistRow timed{u"C1"_qs, u"Report"_qs, true};
    const ShortlistRow other{u"C2"_qs, u"Budget"_qs, false};
    state.setCards({timed, other});
    EXPECT_EQ(cardRowContent(state, timed).clock, std::nullopt); // no clock text yet
    state.setTimer(TimerBlock{u"Report"_qs, u"0:05"_qs, u"0:05"_qs});
    state.setSelectedCardID(u"C2"_qs);
    // The timed card gets its clock from the state's timer, and the selection mark, the last
    // value, follows the card identifier: C2 is selected, so it is false here and true for the
    // other card.
    EXPECT_EQ(cardRowContent(state, timed), (CardRowContent{u"Report"_qs, true, u"0:05"_qs, false}));
    EXPECT_EQ(cardRowContent(state, other), (CardRowContent{u"Budget"_qs, false, std::nullopt, true}));

    // The card being timed must not offer to start again, and this holds for the menu and the
    // accessibility actions alike.
    EXPECT_EQ(titles(cardMenu(timed, recorder.actions())), QStringList{u"Assign to This Desktop"_qs});
    EXPECT_TRUE(cardAccessibilityActions(timed).isEmpty());
    EXPECT_EQ(cardAccessibilityActions(other), QStringList{u"Start Focus"_qs});
    const QList<MenuEntry> menu = cardMenu(other, recorder.actions());
    EXPECT_EQ(titles(menu), (QStringList{u"Assign to This Desktop"_qs, u"Start Focus"_qs}));
    menu[0].choose();
    menu[1].choose();
    EXPECT_EQ(recorder.calls, (QStringList{u"chooseCard(C2)"_qs, u"startCard(C2)"_qs}));
}

TEST(SwitcherFooterTest, theFooterFollowsTheStoredValuesAndAClickAsksForTheOpposite) {
    Recorder recorder;
    SwitcherState state;
    state.setShowsOnDesktopNote(true);
    // The note was asked for above, yet the last value is false: without timing in the footer the
    // note isn't shown. Once timing is offered below, the same request takes effect.
    EXPECT_EQ(footerContent(state), (FooterContent{true, false, false, std::nullopt, false})); // timing absent

    SwitcherFooter footer;
    footer.showsNames = false;
    footer.timing = {SwitcherFooter::Timing::Kind::offered, true, std::nullopt};
    state.setFooter(footer);
    EXPECT_EQ(footerContent(state), (FooterContent{false, true, true, std::nullopt, true}));
    // Each click asks for the negation of the stored value: names are off, so 1 is asked for, and
    // recording is paused, so 0 is.
    clickNamesCheckbox(state, recorder.actions());
    clickPauseCheckbox(state, recorder.actions());
    EXPECT_EQ(recorder.calls, (QStringList{u"setShowsNames(1)"_qs, u"setPaused(0)"_qs}));
    EXPECT_FALSE(state.footer().showsNames); // nothing flips by itself
}

TEST(SwitcherKeysTest, searchKeysMoveActivateAndDismiss) {
    Recorder recorder;
    const SwitcherActions actions = recorder.actions();
    SwitcherState state;
    state.setRows({unboundRow(1), unboundRow(2)});
    state.setCards({{u"C1"_qs, u"Report"_qs, false}});

    // A query without a match leaves nothing selected, so Return has no target. "rep" then selects
    // its only match by itself, without an arrow key.
    editSearch(state, u"zz"_qs);
    searchKey(state, actions, SearchKey::returnKey); // nothing selected: nothing happens
    EXPECT_TRUE(recorder.calls.isEmpty());
    editSearch(state, u"rep"_qs);
    EXPECT_EQ(selectionAnnouncement(state), u"Report"_qs);
    searchKey(state, actions, SearchKey::returnKey);
    editSearch(state, QString());
    // Down lands on the second desktop, so emptying the search doesn't leave the selection on the
    // card found before.
    searchKey(state, actions, SearchKey::down);
    EXPECT_EQ(selectionAnnouncement(state), u"Desktop 2"_qs);
    searchKey(state, actions, SearchKey::returnKey);
    searchKey(state, actions, SearchKey::escape);
    EXPECT_EQ(recorder.calls, (QStringList{u"chooseCard(C1)"_qs, u"choose(S2)"_qs, u"dismiss()"_qs}));
}

TEST(SwitcherKeysTest, aRenameEditForAnotherDraftIsDropped) {
    SwitcherState state;
    state.setRenameDraft(CardRenameDraft{u"S1"_qs, u"C1"_qs, u"Report"_qs, u"Report"_qs});
    editRename(state, u"C1"_qs, u"Report 2"_qs);
    EXPECT_EQ(state.renameDraft()->text, u"Report 2"_qs);
    state.setRenameDraft(CardRenameDraft{u"S2"_qs, u"C2"_qs, u"Taxes"_qs, u"Taxes"_qs});
    // Each edit carries the card it was typed for. C1 no longer matches the open draft C2, so the
    // late text is dropped rather than written into the wrong card's name. With no draft open, an
    // edit doesn't create one either.
    editRename(state, u"C1"_qs, u"late edit"_qs);
    EXPECT_EQ(state.renameDraft()->text, u"Taxes"_qs);
    state.setRenameDraft(std::nullopt);
    editRename(state, u"C2"_qs, u"after close"_qs);
    EXPECT_EQ(state.renameDraft(), std::nullopt);
}

} // namespace
} // namespace tolvan
