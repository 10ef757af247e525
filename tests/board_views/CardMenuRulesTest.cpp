/*
 * Checks the rules that turn facts about a card into the entries of its menu, all as plain data
 * with no widget or board. A test starts from factsFor(), changes a few facts and asks
 * cardMenuItems() or cardMenuDesktopRows() for a list. describe() flattens that list into lines
 * for comparing wording, order and dividers, while find() picks out one entry so that its command
 * can be checked. Tables of cases cover the layout, the desktop rows and the status marks, and
 * single tests cover commands, the other submenus and the symbols. The expected texts are literal,
 * so a change of wording in the rules has to be repeated here.
 */
#include "board_views/CardMenuRules.h"
#include "board_views/FilterMenuItems.h"

#include "platform/symbols/SymbolImage.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using namespace CardMenuCommands;
using Move = BoardModel::ReorderMove;
using Kind = CardMenuItem::Kind;

// One line per entry: "-" a divider, "text: …" a plain line, "… >" a submenu, "… (disabled)" an entry that cannot
// be chosen.
QStringList describe(const QList<CardMenuItem>& items) {
    // Goes one level deep: a submenu gives a single line, and its own entries have to be described
    // by a second call on its items.
    QStringList lines;
    for (const CardMenuItem& item : items) {
        switch (item.kind) {
        case Kind::separator:
            lines.append(u"-"_qs);
            break;
        case Kind::text:
            lines.append(u"text: "_qs + item.text);
            break;
        case Kind::submenu:
            lines.append(item.text + u" >"_qs);
            break;
        case Kind::command:
            // Only commands show whether they are enabled. The state of a text line or a submenu
            // is lost here and needs a check of its own.
            lines.append(item.enabled ? item.text : item.text + u" (disabled)"_qs);
            break;
        }
    }
    return lines;
}

// Returns the first entry with exactly this text, or null, and does not look inside submenus. The
// pointer leads into the given list and holds only while that list lives unchanged. The deleted
// overload below is the better match for a temporary, so find(cardMenuItems(facts), text) does not
// compile and callers must keep the list in a variable.
const CardMenuItem* find(const QList<CardMenuItem>& items, const QString& text) {
    for (const CardMenuItem& item : items) {
        if (item.text == text)
            return &item;
    }
    return nullptr;
}
// A pointer into a list about to go away is no use.
const CardMenuItem* find(QList<CardMenuItem>&& items, const QString& text) = delete;

// The common starting point. Facts not set here keep their defaults, and the first case of the
// layout table shows what those amount to: free movement within the column, none between columns,
// and no desktops.
CardMenuFacts factsFor(CardStatus status) {
    CardMenuFacts facts;
    facts.card.id = u"CARD"_qs;
    facts.card.displayName = u"Reports"_qs;
    facts.card.status = status;
    facts.startDecision = StartFocus::start();
    return facts;
}

// Blocks of expected lines, in the order of the menu. A divider that closes a block is part of it,
// so the cases can string blocks together without adding dividers in between.
const QStringList opening{u"Open in File Manager"_qs, u"Copy Briefing"_qs, u"Start Timer"_qs, u"-"_qs};
const QStringList fourMoves{u"Move to Top"_qs, u"Move Up"_qs, u"Move Down"_qs, u"Move to Bottom"_qs};
const QStringList columnMovesDisabled{u"Move to Column Left (disabled)"_qs, u"Move to Column Right (disabled)"_qs,
                                      u"-"_qs};
// No divider closes this block: the Status submenu follows the desktop rows directly, also when
// those rows are commands.
const QStringList unavailableDesktops{u"text: Desktops unavailable with this window manager"_qs};
const QStringList submenus{u"Status >"_qs, u"Priority >"_qs, u"Project >"_qs, u"-"_qs};

// One row of the layout table: how the facts differ from the common ones and the lines the menu
// must then have. The name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct MenuCase {
    const char* name;
    std::function<void(CardMenuFacts&)> adjust;
    QStringList expected;
};

class CardMenuLayoutTest : public testing::TestWithParam<MenuCase> {};

TEST_P(CardMenuLayoutTest, listsTheEntriesTopToBottom) {
    const MenuCase& menuCase = GetParam();
    // Cases start in progress; one that needs another status sets it in its own adjust function,
    // which runs before the menu is built.
    CardMenuFacts facts = factsFor(CardStatus::inProgress);
    menuCase.adjust(facts);
    EXPECT_EQ(describe(cardMenuItems(facts)), menuCase.expected);
}

// Taking whole lists lets a case mix the shared blocks with lines written out on the spot.
QStringList joined(std::initializer_list<QStringList> parts) {
    QStringList lines;
    for (const QStringList& part : parts)
        lines.append(part);
    return lines;
}

// The first case leaves the facts as they are and serves as the yardstick. Each later one swaps or
// adds only the blocks its facts touch, so a failure points at the rule behind that block.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardMenuLayoutTest,
    testing::Values(MenuCase{"inProgressCardWithoutDesktops", [](CardMenuFacts&) {},
                             joined({opening,
                                     fourMoves,
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Remove from Board\u2026"_qs}})},
                    MenuCase{"completeCardOffersArchiveAndItsDivider",
                             [](CardMenuFacts& f) { f.card.status = CardStatus::complete; },
                             joined({opening,
                                     fourMoves,
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Archive"_qs, u"-"_qs, u"Remove from Board\u2026"_qs}})},
                    MenuCase{"archivedCompleteCardOffersNoArchive",
                             [](CardMenuFacts& f) {
                                 // A complete card would offer Archive, but one that already has
                                 // an archive date must not, and the divider goes along with the
                                 // entry. The fixed time keeps the case independent of the clock.
                                 f.card.status = CardStatus::complete;
                                 f.card.archivedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
                             },
                             joined({opening,
                                     fourMoves,
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Remove from Board\u2026"_qs}})},
                    MenuCase{"lostFolderOffersLocate", [](CardMenuFacts& f) { f.needsLocating = true; },
                             joined({opening,
                                     fourMoves,
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Locate\u2026"_qs, u"-"_qs, u"Remove from Board\u2026"_qs}})},
                    MenuCase{
                        "lostCompleteCardOffersArchiveThenLocate",
                        [](CardMenuFacts& f) {
                            // Archive and Locate each bring a divider of their own. Together they
                            // give Archive, divider, Locate, divider, and then the removal, with
                            // no doubled divider and none missing.
                            f.card.status = CardStatus::complete;
                            f.needsLocating = true;
                        },
                        joined({opening,
                                fourMoves,
                                columnMovesDisabled,
                                unavailableDesktops,
                                submenus,
                                {u"Archive"_qs, u"-"_qs, u"Locate\u2026"_qs, u"-"_qs, u"Remove from Board\u2026"_qs}})},
                    MenuCase{"sortingByPriorityReplacesTheFourMoves", [](CardMenuFacts& f) { f.sortByPriority = true; },
                             joined({opening,
                                     {u"Sorting by Priority \u2014 turn off to reorder by hand"_qs},
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Remove from Board\u2026"_qs}})},
                    MenuCase{"runningTimerOffersStop",
                             [](CardMenuFacts& f) {
                                 // With the timer on this card the third entry reads Stop Timer,
                                 // and there is no decision about starting. The desktops are
                                 // unavailable here, so the absent decision changes no other line.
                                 f.timerRunsOnCard = true;
                                 f.startDecision = std::nullopt;
                             },
                             joined({{u"Open in File Manager"_qs, u"Copy Briefing"_qs, u"Stop Timer"_qs, u"-"_qs},
                                     fourMoves,
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Remove from Board\u2026"_qs}})},
                    MenuCase{"theOnlyCardOfItsColumnCannotMoveWithinIt",
                             [](CardMenuFacts& f) {
                                 // Each flag governs a pair: canMoveUp the top and up entries,
                                 // canMoveDown the down and bottom ones. A move that is not
                                 // possible stays in its place, disabled, so the menu keeps its
                                 // shape. The next case clears only the first flag and shows the
                                 // pairs apart.
                                 f.canMoveUp = false;
                                 f.canMoveDown = false;
                             },
                             joined({opening,
                                     {u"Move to Top (disabled)"_qs, u"Move Up (disabled)"_qs,
                                      u"Move Down (disabled)"_qs, u"Move to Bottom (disabled)"_qs},
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Remove from Board\u2026"_qs}})},
                    MenuCase{"theTopCardMovesOnlyDown",
                             [](CardMenuFacts& f) { f.canMoveUp = false; },
                             joined({opening,
                                     {u"Move to Top (disabled)"_qs, u"Move Up (disabled)"_qs, u"Move Down"_qs,
                                      u"Move to Bottom"_qs},
                                     columnMovesDisabled,
                                     unavailableDesktops,
                                     submenus,
                                     {u"Remove from Board\u2026"_qs}})},
                    MenuCase{"columnMovesFollowTheBoard",
                             [](CardMenuFacts& f) {
                                 // Left and right have separate flags, so only one of the two
                                 // column moves comes alive. The unbound state replaces the line
                                 // about unavailable desktops with real entries, and the decision
                                 // is what brings Start Focus among them.
                                 f.canMoveLeft = true;
                                 f.workspaceState = WorkspaceState::unbound;
                                 f.startDecision = StartFocus::focus(StartFocus::Arrival::stayHere(false));
                             },
                             joined({opening,
                                     fourMoves,
                                     {u"Move to Column Left"_qs, u"Move to Column Right (disabled)"_qs, u"-"_qs},
                                     {u"Start Focus"_qs, u"Assign to This Desktop"_qs},
                                     submenus,
                                     {u"Remove from Board\u2026"_qs}})}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST(CardMenuRulesTest, theEntriesCarryTheirCommands) {
    // Complete, lost and free to move both ways: together these facts bring out all the optional
    // entries that the table below looks for, from a single menu.
    CardMenuFacts facts = factsFor(CardStatus::complete);
    facts.needsLocating = true;
    facts.canMoveLeft = true;
    facts.canMoveRight = true;
    const QList<CardMenuItem> items = cardMenuItems(facts);
    // Pairs each text with the command it must carry. The comparison covers the contents of a
    // command as well as its type, so Move Up carrying Move::top would fail.
    const QList<std::pair<QString, CardMenuCommand>> expected{
        {u"Open in File Manager"_qs, OpenInFinder{}},
        {u"Copy Briefing"_qs, CopyBriefing{}},
        {u"Start Timer"_qs, ToggleTimer{}},
        {u"Move to Top"_qs, Reorder{Move::top}},
        {u"Move Up"_qs, Reorder{Move::up}},
        {u"Move Down"_qs, Reorder{Move::down}},
        {u"Move to Bottom"_qs, Reorder{Move::bottom}},
        {u"Move to Column Left"_qs, MoveToColumn{ArrowDirection::left}},
        {u"Move to Column Right"_qs, MoveToColumn{ArrowDirection::right}},
        {u"Archive"_qs, Archive{}},
        {u"Locate\u2026"_qs, Locate{}},
        {u"Remove from Board\u2026"_qs, RequestRemoval{}},
    };
    for (const auto& [text, command] : expected) {
        const CardMenuItem* item = find(items, text);
        // Stops the test before a missing entry is dereferenced, and names the text that was not
        // found.
        ASSERT_TRUE(item) << text.toStdString();
        // The command is optional because a text line has none. Wrapping the expected value gives
        // both sides the same type, and an entry without a command counts as unequal.
        EXPECT_EQ(item->command, std::optional<CardMenuCommand>(command)) << text.toStdString();
    }
    // Only the removal is destructive, and it removes nothing itself.
    for (const CardMenuItem& item : items)
        EXPECT_EQ(item.destructive, item.text == u"Remove from Board\u2026"_qs) << item.text.toStdString();

    // The menu is a snapshot of the facts at the time of the call, so the change needs a new list.
    // The entry that takes the place of the four moves is itself a command: choosing it asks for
    // the sorting to stop.
    facts.sortByPriority = true;
    const QList<CardMenuItem> sortedItems = cardMenuItems(facts);
    const CardMenuItem* sorting = find(sortedItems, u"Sorting by Priority \u2014 turn off to reorder by hand"_qs);
    ASSERT_TRUE(sorting);
    EXPECT_TRUE(sorting->enabled);
    EXPECT_EQ(sorting->command, std::optional<CardMenuCommand>(StopSortingByPriority{}));
}

// The desktop rows for each desktop state, with focus running nowhere, on another card and on this card.
struct DesktopCase {
    // The state and the relation are the inputs, and the decision about focus is worked out from
    // both in the test, so a case cannot state one that contradicts them.
    const char* name;
    WorkspaceState state;
    FocusRelation relation;
    QStringList expected;
};

class CardMenuDesktopRowsTest : public testing::TestWithParam<DesktopCase> {};

TEST_P(CardMenuDesktopRowsTest, followTheDesktopStateAndTheRunningFocus) {
    const DesktopCase& desktopCase = GetParam();
    // Deriving the decision through StartFocus::from() tests it together with the rows. For an
    // unbound card with focus running on it, the only line left must be Assign to This Desktop.
    const std::optional<StartFocus> decision = StartFocus::from(desktopCase.state, desktopCase.relation);
    const QList<CardMenuItem> rows = cardMenuDesktopRows(desktopCase.state, decision);
    EXPECT_EQ(describe(rows), desktopCase.expected);
    // Whether the entry belongs in the list is settled by the comparison above; this only checks
    // its command when it is there. Reading *decision relies on Start Focus being listed only when
    // a decision exists.
    if (const CardMenuItem* startFocus = find(rows, u"Start Focus"_qs)) {
        EXPECT_EQ(startFocus->command, std::optional<CardMenuCommand>(StartFocusOnCard{*decision}));
    }
}

using Relation = FocusRelation;
// Shared by the cases below. The pointer of the same name in the test above is local to it and has
// nothing to do with this text.
const QString startFocus = u"Start Focus"_qs;
const QString unassign = u"Unassign from Desktop"_qs;

// Focus on another card leaves Start Focus in place, while focus on this card takes away that
// entry and nothing else. Unassign is expected only where the card has a desktop, even one that is
// gone. With desktops unavailable the single text line stays, whatever the focus does.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardMenuDesktopRowsTest,
    testing::Values(
        DesktopCase{"unavailable",
                    WorkspaceState::unavailable,
                    Relation::none,
                    {u"text: Desktops unavailable with this window manager"_qs}},
        DesktopCase{"unavailableWhileFocusRunsHere",
                    WorkspaceState::unavailable,
                    Relation::thisCard,
                    {u"text: Desktops unavailable with this window manager"_qs}},
        DesktopCase{"unbound", WorkspaceState::unbound, Relation::none, {startFocus, u"Assign to This Desktop"_qs}},
        DesktopCase{"unboundWhileFocusRunsElsewhere",
                    WorkspaceState::unbound,
                    Relation::otherCard,
                    {startFocus, u"Assign to This Desktop"_qs}},
        DesktopCase{
            "unboundWhileFocusRunsHere", WorkspaceState::unbound, Relation::thisCard, {u"Assign to This Desktop"_qs}},
        DesktopCase{"onThisDesktop",
                    WorkspaceState::onThisDesktop,
                    Relation::none,
                    {u"text: Assigned to this desktop"_qs, startFocus, unassign}},
        DesktopCase{"onThisDesktopWhileFocusRunsHere",
                    WorkspaceState::onThisDesktop,
                    Relation::thisCard,
                    {u"text: Assigned to this desktop"_qs, unassign}},
        DesktopCase{"onAnotherDesktop",
                    WorkspaceState::onAnotherDesktop,
                    Relation::otherCard,
                    {startFocus, u"Go to This Card's Desktop"_qs, u"Reassign to This Desktop"_qs, unassign}},
        DesktopCase{"desktopMissing",
                    WorkspaceState::desktopMissing,
                    Relation::none,
                    {u"text: Its desktop is gone"_qs, startFocus, u"Assign to This Desktop Instead"_qs, unassign}},
        DesktopCase{"desktopMissingWhileFocusRunsHere",
                    WorkspaceState::desktopMissing,
                    Relation::thisCard,
                    {u"text: Its desktop is gone"_qs, u"Assign to This Desktop Instead"_qs, unassign}}),
    [](const testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

TEST(CardMenuRulesTest, desktopEntriesCallTheirDesktopCommands) {
    // The decision is passed in directly, since this test is about the commands and not about how
    // the decision comes about.
    const auto rows = cardMenuDesktopRows(WorkspaceState::onAnotherDesktop,
                                          StartFocus::focus(StartFocus::Arrival::goToBoundDesktop()));
    EXPECT_EQ(find(rows, u"Go to This Card's Desktop"_qs)->command, std::optional<CardMenuCommand>(GoToDesktop{}));
    EXPECT_EQ(find(rows, u"Reassign to This Desktop"_qs)->command,
              std::optional<CardMenuCommand>(AssignToCurrentDesktop{}));
    EXPECT_EQ(find(rows, unassign)->command, std::optional<CardMenuCommand>(UnassignFromDesktop{}));
    // Without a decision there is no Start Focus, and the other entries do not depend on it.
    // Reassign and Assign Instead differ only in wording: both carry the same command.
    const auto missing = cardMenuDesktopRows(WorkspaceState::desktopMissing, std::nullopt);
    EXPECT_EQ(find(missing, u"Assign to This Desktop Instead"_qs)->command,
              std::optional<CardMenuCommand>(AssignToCurrentDesktop{}));
    const CardMenuItem* gone = find(missing, u"Its desktop is gone"_qs);
    // A line of plain text can neither be chosen nor do anything. describe() does not show this,
    // so it is checked here.
    EXPECT_FALSE(gone->enabled);
    EXPECT_FALSE(gone->command);
}

// The Status submenu marks the card's own status in place of that status's symbol.
struct StatusCase {
    // The symbols stand in the order of the submenu, one for each status, with the mark in the
    // place of the card's own.
    CardStatus cardStatus;
    QStringList symbols;
};

class CardMenuStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(CardMenuStatusTest, marksTheCardsStatus) {
    const StatusCase& statusCase = GetParam();
    // The list must stay in a variable, because status and its items are read from inside it until
    // the end of the test.
    const QList<CardMenuItem> items = cardMenuItems(factsFor(statusCase.cardStatus));
    const CardMenuItem* status = find(items, u"Status"_qs);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, Kind::submenu);
    EXPECT_EQ(describe(status->items),
              (QStringList{u"Not Started"_qs, u"In Progress"_qs, u"Waiting on Others"_qs, u"Complete"_qs}));
    QStringList symbols;
    for (qsizetype i = 0; i < status->items.size(); ++i) {
        symbols.append(status->items[i].symbol);
        // Comparing by position ties the submenu to the order of allCardStatuses(). A status added
        // or moved there has to be followed by the expected texts above and the symbols of each
        // case.
        EXPECT_EQ(status->items[i].command, std::optional<CardMenuCommand>(SetStatus{allCardStatuses()[i]}));
    }
    // Compared as a whole, so a failure shows the full row of symbols and where the mark went.
    EXPECT_EQ(symbols, statusCase.symbols);
}

// For a card in progress the second place holds largecircle.fill.circle instead of
// circle.lefthalf.filled, and the other three keep their usual symbols. The mark moves one place
// further with each case.
INSTANTIATE_TEST_SUITE_P(Cases, CardMenuStatusTest,
                         testing::Values(StatusCase{CardStatus::notStarted,
                                                    {u"largecircle.fill.circle"_qs, u"circle.lefthalf.filled"_qs,
                                                     u"hourglass"_qs, u"checkmark.circle.fill"_qs}},
                                         StatusCase{CardStatus::inProgress,
                                                    {u"circle.dotted"_qs, u"largecircle.fill.circle"_qs,
                                                     u"hourglass"_qs, u"checkmark.circle.fill"_qs}},
                                         StatusCase{CardStatus::waiting,
                                                    {u"circle.dotted"_qs, u"circle.lefthalf.filled"_qs,
                                                     u"largecircle.fill.circle"_qs, u"checkmark.circle.fill"_qs}},
                                         StatusCase{CardStatus::complete,
                                                    {u"circle.dotted"_qs, u"circle.lefthalf.filled"_qs, u"hourglass"_qs,
                                                     u"largecircle.fill.circle"_qs}}));

TEST(CardMenuRulesTest, thePrioritySubmenuHasFixedSymbolsAndMarksNothing) {
    // Goes through every priority the card can have while the expected symbols stay the same, so a
    // mark on the current one would fail in at least one round.
    for (Priority cardPriority : allPriorities()) {
        CardMenuFacts facts = factsFor(CardStatus::notStarted);
        facts.card.priority = cardPriority;
        const QList<CardMenuItem> items = cardMenuItems(facts);
        const CardMenuItem* priority = find(items, u"Priority"_qs);
        ASSERT_TRUE(priority);
        QStringList symbols;
        for (qsizetype i = 0; i < priority->items.size(); ++i) {
            symbols.append(priority->items[i].symbol);
            // As with the statuses, the submenu must keep the order of allPriorities(). The texts
            // below fix that order, in which Next comes before Today.
            EXPECT_EQ(priority->items[i].command, std::optional<CardMenuCommand>(SetPriority{allPriorities()[i]}));
            EXPECT_TRUE(priority->items[i].enabled);
        }
        EXPECT_EQ(describe(priority->items),
                  (QStringList{u"Now"_qs, u"Next"_qs, u"Today"_qs, u"This Week"_qs, u"Later"_qs}));
        EXPECT_EQ(symbols, (QStringList{u"flag.fill"_qs, u"flag"_qs, u"sun.max"_qs, u"calendar"_qs, u"flag.slash"_qs}));
    }
}

TEST(CardMenuRulesTest, theProjectSubmenuListsTheBoardsProjectsBetweenNoneAndNewProject) {
    CardMenuFacts facts = factsFor(CardStatus::waiting);
    // The card belongs to the middle project, so the checks below can show that its own entry is
    // treated like the others.
    facts.card.projectID = u"P2"_qs;
    // The trailing spaces would be lost if names were trimmed, and a plain sort by character code
    // would put the capital B before the small a. The expected list therefore shows names and
    // order untouched.
    facts.projects = {Project{u"P1"_qs, u"alpha"_qs, u"#112233"_qs}, Project{u"P2"_qs, u"Beta  "_qs, u"#445566"_qs},
                      Project{u"P3"_qs, u"gamma"_qs, u"#778899"_qs}};
    const QList<CardMenuItem> items = cardMenuItems(facts);
    const CardMenuItem* project = find(items, u"Project"_qs);
    ASSERT_TRUE(project);
    // The names as the board holds them, the card's own project unmarked, nothing disabled.
    EXPECT_EQ(describe(project->items), (QStringList{u"None"_qs, u"-"_qs, u"alpha"_qs, u"Beta  "_qs, u"gamma"_qs,
                                                     u"-"_qs, u"New Project\u2026"_qs}));
    // Positions count the dividers: None is 0, the projects are 2 to 4 and New Project is 6, so P2
    // is found at 3. None carries the same command as a project, only with no id.
    EXPECT_EQ(project->items[0].command, std::optional<CardMenuCommand>(SetProject{std::nullopt}));
    EXPECT_EQ(project->items[3].command, std::optional<CardMenuCommand>(SetProject{u"P2"_qs}));
    EXPECT_EQ(project->items[6].command, std::optional<CardMenuCommand>(NewProject{}));
    for (const CardMenuItem& item : project->items)
        EXPECT_TRUE(item.symbol.isEmpty());

    // The dividers belong to the fixed part of the submenu, so with no projects the two stand next
    // to each other. The earlier list is not affected by the clearing.
    facts.projects.clear();
    const QList<CardMenuItem> withoutProjects = cardMenuItems(facts);
    EXPECT_EQ(describe(find(withoutProjects, u"Project"_qs)->items),
              (QStringList{u"None"_qs, u"-"_qs, u"-"_qs, u"New Project\u2026"_qs}));
}

TEST(CardMenuRulesTest, everySymbolOfTheMenuHasABundledDrawing) {
    // Collects the symbol for each pair of an entry's status and a card's status, which covers the
    // plain symbols and the mark alike.
    QStringList names;
    for (CardStatus cardStatus : allCardStatuses()) {
        for (CardStatus status : allCardStatuses())
            names.append(cardMenuStatusSymbol(status, cardStatus));
    }
    for (Priority priority : allPriorities())
        names.append(prioritySymbol(priority));
    names.removeDuplicates();
    // Sixteen status pairs come down to four plain symbols and one mark, and the five priorities
    // add one each: 4 + 1 + 5 = 10. The number notices two entries that start to share a drawing,
    // and it has to change when a status or priority with a new symbol is added.
    EXPECT_EQ(names.size(), 10);
    for (const QString& name : names)
        EXPECT_TRUE(hasSymbol(name)) << name.toStdString();
}

} // namespace
} // namespace tolvan
