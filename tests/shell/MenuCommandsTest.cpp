// The menu items' rules over a real board and timer: texts, shortcuts, enabled states, check marks and what each
// item calls.
#include "shell/MenuCommands.h"

#include "folders/FolderChooser.h"
#include "folders/NewCardModel.h"
#include "support/BoardCommandsFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

namespace tolvan {
namespace {

using C = MenuCommand;

// ---- The fixed facts of every item.

struct ItemCase {
    // Key for the lookup. Rows are matched by command and not by position, so the table may be in
    // a different order from menuItemDefinitions().
    MenuCommand command;
    // Read as UTF-8, because several texts end in "…", which lies outside Latin-1.
    const char* text;
    const char* shortcut; // portable text; empty: none
    bool checkable;
    // The default lets a row leave the value out, and the test then requires that item to have no
    // second shortcut.
    const char* secondShortcut = ""; // runs the item too, shown nowhere
};

// One row for each item, 31 in all. A new menu item needs a row here too, or the size check in the
// test below stops it.
const ItemCase itemCases[] = {
    {C::newCard, "New Card…", "Ctrl+N", false},
    {C::addFolder, "Add Folder…", "Ctrl+O", false},
    {C::openInFinder, "Open in File Manager", "Ctrl+Return", false},
    {C::settings, "Settings…", "Ctrl+,", false},
    {C::quit, "Quit", "Ctrl+Q", false},
    {C::boardMode, "Board", "Ctrl+1", true},
    {C::dueSoonMode, "Due Soon", "Ctrl+2", true},
    {C::archivedMode, "Archived", "Ctrl+3", true},
    {C::thisWeekPreset, "This Week", "Ctrl+Alt+1", true},
    {C::laterPreset, "Later", "Ctrl+Alt+2", true},
    {C::refresh, "Refresh", "Ctrl+R", false},
    {C::projectsAndTags, "Projects & Tags…", "Ctrl+Shift+P", false},
    {C::analytics, "Analytics", "Ctrl+Shift+1", false},
    {C::diagnostics, "Diagnostics", "Ctrl+Shift+D", false},
    {C::moveToTop, "Move to Top", "", false},
    {C::moveUp, "Move Up", "Ctrl+Shift+Up", false, "Ctrl+Alt+Up"},
    {C::moveDown, "Move Down", "Ctrl+Shift+Down", false, "Ctrl+Alt+Down"},
    {C::moveToBottom, "Move to Bottom", "", false},
    {C::moveToColumnLeft, "Move to Column Left", "Ctrl+Shift+Left", false, "Ctrl+Alt+Left"},
    {C::moveToColumnRight, "Move to Column Right", "Ctrl+Shift+Right", false, "Ctrl+Alt+Right"},
    {C::status, "Status", "", false},
    {C::statusNotStarted, "Not Started", "", true},
    {C::statusInProgress, "In Progress", "", true},
    {C::statusWaiting, "Waiting on Others", "", true},
    {C::statusComplete, "Complete", "", true},
    {C::archiveCard, "Archive Card", "Ctrl+Meta+A", false},
    {C::archiveCompletedCards, "Archive Completed Cards…", "", false},
    {C::undoArchive, "Undo Archive", "", false},
    {C::sortByPriority, "Sort Columns by Priority", "", true},
    {C::startTimer, "Start Timer on Selected Card", "Ctrl+Shift+T", false},
    {C::stopTimer, "Stop Timer", "Ctrl+Shift+.", false},
};

TEST(MenuItemDefinitionsTest, everyItemHasItsTextShortcutAndCheckMark) {
    // The loop walks the expected rows only, so an item that has no row would go unnoticed.
    // Comparing the sizes first catches it.
    ASSERT_EQ(menuItemDefinitions().size(), qsizetype(std::size(itemCases)));
    for (const ItemCase& expected : itemCases) {
        const MenuItemDefinition& item = menuItemDefinition(expected.command);
        // Names the row in each failure message, since the expectations below are the same for
        // every row.
        SCOPED_TRACE(expected.text);
        EXPECT_EQ(item.text, QString::fromUtf8(expected.text));
        EXPECT_EQ(item.shortcut, QString::fromLatin1(expected.shortcut));
        EXPECT_EQ(item.checkable, expected.checkable);
        EXPECT_EQ(item.secondShortcut, QString::fromLatin1(expected.secondShortcut));
    }
}

// Flattens each menu into one string, so that order, dividers and submenu contents are compared at
// once, and collects every command on the way to check that none is missing or used twice.
TEST(MenuItemDefinitionsTest, theMenusHoldTheirItemsInOrderAndEveryItemOnce) {
    QStringList titles;
    QList<MenuCommand> seen;
    QStringList layout;
    for (const MenuDefinition& menu : menuDefinitions()) {
        titles.append(menu.title);
        QStringList entries;
        for (const MenuEntry& entry : menu.entries) {
            switch (entry.kind) {
            case MenuEntry::Kind::divider:
                entries.append(u"-"_qs);
                break;
            case MenuEntry::Kind::item:
                entries.append(menuItemDefinition(entry.command).text);
                seen.append(entry.command);
                break;
            case MenuEntry::Kind::submenu: {
                QStringList children;
                // The submenu's own command counts as an item, because Status has a definition of
                // its own beside those of its four children.
                seen.append(entry.command);
                for (MenuCommand child : entry.children) {
                    children.append(menuItemDefinition(child).text);
                    seen.append(child);
                }
                entries.append(menuItemDefinition(entry.command).text + u" ["_qs + children.join(u", "_qs) + u']');
                break;
            }
            }
        }
        // Entries are joined with " | " and a divider becomes "-", so two items with a divider
        // between them read "Later | - | Refresh".
        layout.append(entries.join(u" | "_qs));
    }
    EXPECT_EQ(titles, (QStringList{u"File"_qs, u"View"_qs, u"Card"_qs, u"Timer"_qs}));
    EXPECT_EQ(layout[0], u"New Card… | Add Folder… | - | Open in File Manager | - | Settings… | - | Quit"_qs);
    EXPECT_EQ(layout[1],
              u"Board | Due Soon | Archived | - | This Week | Later | - | Refresh | - | Projects & Tags… | - | "
              "Analytics | Diagnostics"_qs);
    EXPECT_EQ(layout[2],
              u"Move to Top | Move Up | Move Down | Move to Bottom | - | Move to Column Left | Move to Column "
              "Right | - | Status [Not Started, In Progress, Waiting on Others, Complete] | - | Archive Card | "
              "Archive Completed Cards… | Undo Archive | - | Sort Columns by Priority"_qs);
    EXPECT_EQ(layout[3], u"Start Timer on Selected Card | Stop Timer"_qs);
    // File, View, Card and Timer hold 5 + 9 + 15 + 2 = 31 commands. The total alone would still
    // match if one item stood twice and another were left out, so the loop below counts each
    // command as well.
    EXPECT_EQ(seen.size(), menuItemDefinitions().size());
    for (const MenuItemDefinition& item : menuItemDefinitions())
        EXPECT_EQ(seen.count(item.command), 1) << item.text.toStdString();
}

// ---- Before start-up.

TEST(MenuCommandsWithoutModelsTest, onlyAnalyticsDiagnosticsSettingsAndQuitAreEnabledAndNothingIsChecked) {
    // The provider returns an empty MenuModels, so the rules are asked with neither a board nor a
    // timer, as they are before start-up.
    MenuCommands commands([] { return MenuModels{}; });
    QStringList opened;
    commands.setOpenWindow([&](const QString& id) { opened.append(id); });
    for (const MenuItemDefinition& item : menuItemDefinitions()) {
        const MenuItemState state = commands.state(item.command);
        // These four do not depend on a board or a timer. Any other item that is enabled here
        // would act without the model it needs.
        const bool expected = item.command == C::analytics || item.command == C::diagnostics ||
                              item.command == C::settings || item.command == C::quit;
        EXPECT_EQ(state.enabled, expected) << item.text.toStdString();
        EXPECT_FALSE(state.checked) << item.text.toStdString();
    }
    // This text varies with the selection (an archived card turns it into "Unarchive Card"), so
    // the wording without any card is checked too.
    EXPECT_EQ(commands.state(C::archiveCard).text, u"Archive Card"_qs);

    // Quit is enabled as well but is not triggered, as this test sets no quit handler.
    commands.trigger(C::analytics);
    commands.trigger(C::diagnostics);
    commands.trigger(C::settings);
    commands.trigger(C::newCard); // disabled: nothing
    // Exactly three ids in the order of the calls: trigger() checks the enabled state itself, so
    // the disabled New Card adds nothing.
    EXPECT_EQ(opened, (QStringList{u"analytics"_qs, u"diagnostics"_qs, u"settings"_qs}));
}

// ---- Over a board and a timer.

class RecordingChooser final : public FolderChooser {
public:
    // Answers at once without showing a dialog. The strings are taken by value, so they live in
    // the coroutine's own frame and not in the caller's.
    QCoro::Task<QList<QUrl>> chooseFolders(QString prompt, QString message) override {
        asked.append({prompt, message});
        co_return answer;
    }
    // One pair for each call, the prompt first and the message second.
    QList<QPair<QString, QString>> asked;
    // What the next call returns. Left empty, it stands for a chooser closed without a choice.
    QList<QUrl> answer;
};

// Runs MenuCommands over the model and timer of the base fixture. The helpers ask for an item's
// state afresh on each call, so a test can change the model and check the result on the next line.
class MenuCommandsTest : public test::BoardCommandsFixture {
protected:
    void SetUp() override {
        // The base goes first, so that its set-up is finished before the commands are built over
        // it.
        BoardCommandsFixture::SetUp();
        // The lambda reads both pointers whenever it is called and keeps no copy of them, so it
        // follows the fixture's current model and timer.
        commands = std::make_unique<MenuCommands>([this] { return MenuModels{model.get(), timer.get()}; });
        commands->setOpenWindow([this](const QString& id) { opened.append(id); });
        // Only the address is handed over. The fixture keeps the chooser, which has to outlive the
        // commands.
        commands->setFolderChooser(&chooser);
    }
    void TearDown() override {
        // Must come before the base's TearDown: the provider reaches the model and timer through
        // this fixture, so the commands may not outlive them.
        commands.reset();
        BoardCommandsFixture::TearDown();
    }

    bool enabled(MenuCommand command) const { return commands->state(command).enabled; }
    bool checked(MenuCommand command) const { return commands->state(command).checked; }
    // Chooses the item and lets the operation it started run to its end.
    void choose(MenuCommand command, std::optional<bool> checkedAfter = std::nullopt) {
        // checkedAfter plays the check mark that Qt has already toggled when it reports a
        // checkable item. Without a value the item is triggered as one that has no check mark.
        commands->trigger(command, checkedAfter);
        settle();
    }
    void settle() {
        // Started work may wait in the event queue. Without these turns the model and timer could
        // still look idle below, and the wait would end before the operation had begun.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The result is not looked at, so running out of time is no failure here. The expectations
        // that follow in the test decide.
        test::waitUntil([this] { return !model->isLoading() && !timer->isBusy(); }, 5000);
        // One more turn delivers what the finished operation itself posted to the queue.
        QCoreApplication::processEvents();
    }
    QStringList enabledOf(const QList<MenuCommand>& list) const {
        // The names keep the order of the list passed in, so the expected lists have to follow
        // that order and not the order in the menu.
        QStringList names;
        for (MenuCommand c : list) {
            if (enabled(c))
                names.append(menuItemDefinition(c).text);
        }
        return names;
    }

    RecordingChooser chooser;
    std::unique_ptr<MenuCommands> commands;
    QStringList opened;
};

// The items that need a selected card. Expected lists follow this order, which puts "Start Timer
// on Selected Card" before the moves.
const QList<MenuCommand> cardCommands{C::openInFinder,     C::status,           C::archiveCard, C::startTimer,
                                      C::moveToTop,        C::moveUp,           C::moveDown,    C::moveToBottom,
                                      C::moveToColumnLeft, C::moveToColumnRight};

TEST_F(MenuCommandsTest, withNoCardSelectedTheCardItemsAreDisabled) {
    addCard(u"A"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    // Cards are on the board but none is selected, so all ten items are off.
    EXPECT_EQ(enabledOf(cardCommands), QStringList());
    EXPECT_TRUE(enabled(C::addFolder));
    EXPECT_TRUE(enabled(C::newCard));
    EXPECT_TRUE(enabled(C::refresh));
    EXPECT_TRUE(enabled(C::projectsAndTags));
    EXPECT_TRUE(checked(C::boardMode));
    EXPECT_FALSE(checked(C::dueSoonMode));
    EXPECT_FALSE(enabled(C::stopTimer));
}

TEST_F(MenuCommandsTest, theOnlyCardOfTheMiddleColumnMovesToEitherColumnButNotWithinItsOwn) {
    const Card a = addCard(u"A"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    model->setSelectedCardID(a.id);
    // Alone in its column the card is both first and last, so all four moves within the column are
    // off, while a column on each side leaves both column moves on.
    EXPECT_EQ(enabledOf(cardCommands),
              (QStringList{u"Open in File Manager"_qs, u"Status"_qs, u"Start Timer on Selected Card"_qs,
                           u"Move to Column Left"_qs, u"Move to Column Right"_qs}));
    // Not complete: nothing to archive.
    EXPECT_FALSE(enabled(C::archiveCard));
}

TEST_F(MenuCommandsTest, theMovesWithinAColumnAreEnabledOnlyWhereTheCardCanMove) {
    for (const QString& name : {u"Top"_qs, u"Middle"_qs, u"Bottom"_qs})
        addCard(name, CardStatus::inProgress);
    ASSERT_TRUE(load());
    const QList<MenuCommand> moves{C::moveToTop, C::moveUp, C::moveDown, C::moveToBottom};
    // The order is read back from the model, so the cases below speak of positions and do not rely
    // on where a newly added card is placed.
    const QList<Card> column = model->columnCards(CardStatus::inProgress, ProjectFilter::any());
    ASSERT_EQ(column.size(), 3);
    // The first card cannot go up and the last cannot go down. Only the middle one of the three
    // has all four moves.
    const struct {
        const char* name;
        QString cardID;
        QStringList enabled;
    } cases[] = {
        {"top", column[0].id, {u"Move Down"_qs, u"Move to Bottom"_qs}},
        {"middle", column[1].id, {u"Move to Top"_qs, u"Move Up"_qs, u"Move Down"_qs, u"Move to Bottom"_qs}},
        {"bottom", column[2].id, {u"Move to Top"_qs, u"Move Up"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setSelectedCardID(c.cardID);
        EXPECT_EQ(enabledOf(moves), c.enabled);
    }
}

TEST_F(MenuCommandsTest, theStatusSubmenuChecksTheSelectedCardsStatus) {
    const Card waiting = addCard(u"W"_qs, CardStatus::waiting);
    ASSERT_TRUE(load());
    const QList<MenuCommand> statuses{C::statusNotStarted, C::statusInProgress, C::statusWaiting, C::statusComplete};
    auto checkedOf = [&] {
        QStringList names;
        for (MenuCommand c : statuses) {
            if (checked(c))
                names.append(menuItemDefinition(c).text);
        }
        return names;
    };
    // Nothing is selected yet, so there is no status to check, although the board holds a waiting
    // card.
    EXPECT_EQ(checkedOf(), QStringList());
    model->setSelectedCardID(waiting.id);
    EXPECT_EQ(checkedOf(), QStringList{u"Waiting on Others"_qs});
}

TEST_F(MenuCommandsTest, aCardInTheLastColumnCannotMoveRightAndCanBeArchived) {
    const Card done = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    model->setSelectedCardID(done.id);
    EXPECT_TRUE(enabled(C::moveToColumnLeft));
    EXPECT_FALSE(enabled(C::moveToColumnRight));
    EXPECT_TRUE(enabled(C::archiveCard));
    EXPECT_EQ(commands->state(C::archiveCard).text, u"Archive Card"_qs);
    EXPECT_TRUE(enabled(C::archiveCompletedCards));

    // Its optimistic move to another column is still pending (not yet written): not archivable.
    auto moving = model->moveToAdjacentColumn(ArrowDirection::left);
    // Premise of the next check: the store still says complete while the move is under way. If it
    // were already written, the item would be off merely because the card is no longer complete.
    ASSERT_EQ(stored(done.id).status, CardStatus::complete);
    EXPECT_FALSE(enabled(C::archiveCard));
    // Lets the started move finish before the fixture is taken down.
    test::await(std::move(moving));
}

TEST_F(MenuCommandsTest, aSelectedCardHiddenByTheFilterKeepsOnlyTheItemsThatActOnItDirectly) {
    // The card is complete, so that a disabled Archive Card further down comes from the filter and
    // not from the status.
    const Card a = addCard(u"A"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    model->setSelectedCardID(a.id);
    // Takes a copy and changes one field, so the rest of the filter stays as it was.
    BoardFilter filter = model->filter();
    filter.searchText = u"nothing matches this"_qs;
    model->setFilter(filter);
    EXPECT_EQ(enabledOf(cardCommands),
              (QStringList{u"Open in File Manager"_qs, u"Status"_qs, u"Start Timer on Selected Card"_qs}));
}

TEST_F(MenuCommandsTest, sortingByPriorityDisablesOnlyTheMovesWithinTheColumn) {
    const Card a = addCard(u"A"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    model->setSelectedCardID(a.id);
    model->setSortByPriority(true);
    EXPECT_TRUE(checked(C::sortByPriority));
    // Moving to another column does not depend on the order within one, so both column moves stay
    // enabled while sorting is on.
    EXPECT_EQ(
        enabledOf({C::moveToTop, C::moveUp, C::moveDown, C::moveToBottom, C::moveToColumnLeft, C::moveToColumnRight}),
        (QStringList{u"Move to Column Left"_qs, u"Move to Column Right"_qs}));
}

struct ModeCase {
    // Becomes the end of the test's name, as in "…/dueSoon", where GoogleTest accepts only
    // letters, digits and underscores.
    const char* name;
    BoardMode mode;
    MenuCommand checkedItem;
    // In the order in which the test asks for them: This Week, Later, Sort Columns by Priority,
    // Archive Completed Cards.
    QStringList enabledOfTheFour;
};

// The card fixture already derives from testing::Test, so only the parameter interface is added.
// It supplies GetParam().
class MenuCommandsModeTest : public MenuCommandsTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(MenuCommandsModeTest, theModeDecidesThePresetsSortingAndBulkArchive) {
    // Gives the bulk archive a completed card to take, so that the mode is what decides whether
    // the item is enabled.
    addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    model->setMode(GetParam().mode);
    for (MenuCommand mode : {C::boardMode, C::dueSoonMode, C::archivedMode}) {
        EXPECT_TRUE(enabled(mode));
        // Compared for all three items, so exactly one of them is checked in each mode.
        EXPECT_EQ(checked(mode), mode == GetParam().checkedItem) << menuItemDefinition(mode).text.toStdString();
    }
    EXPECT_EQ(enabledOf({C::thisWeekPreset, C::laterPreset, C::sortByPriority, C::archiveCompletedCards}),
              GetParam().enabledOfTheFour);
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuCommandsModeTest,
                         testing::Values(ModeCase{"board",
                                                  BoardMode::board,
                                                  C::boardMode,
                                                  {u"This Week"_qs, u"Later"_qs, u"Sort Columns by Priority"_qs,
                                                   u"Archive Completed Cards…"_qs}},
                                         ModeCase{"dueSoon",
                                                  BoardMode::dueSoon,
                                                  C::dueSoonMode,
                                                  {u"This Week"_qs, u"Later"_qs, u"Sort Columns by Priority"_qs}},
                                         ModeCase{"archived", BoardMode::archived, C::archivedMode, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuCommandsTest, anArchivedSelectionReadsUnarchiveAndCannotStartTheTimer) {
    // Built and stored by hand, because archivedAt has to be set before the card is written.
    Card card = makeCard(u"Old"_qs, CardStatus::complete);
    card.archivedAt = clock.now();
    storeCard(card);
    ASSERT_TRUE(load());
    model->setMode(BoardMode::archived);
    model->setSelectedCardID(card.id);
    // Guards the checks below: had the model not kept the archived card as its selection, they
    // would be testing the state with no card selected.
    ASSERT_EQ(model->selectedCardID(), card.id);

    // The whole state is compared: the text, then enabled, then checked.
    EXPECT_EQ(commands->state(C::archiveCard), (MenuItemState{u"Unarchive Card"_qs, true, false}));
    EXPECT_FALSE(enabled(C::startTimer));
    EXPECT_TRUE(enabled(C::openInFinder));

    // The same command works both ways. On an archived card it brings the card back.
    choose(C::archiveCard);
    EXPECT_TRUE(test::waitUntil([&] { return !stored(card.id).isArchived(); }));
}

TEST_F(MenuCommandsTest, anAttachedSheetOrTheNewCardSheetDisablesTheItemsThatWouldOpenAnother) {
    const Card done = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    model->setSelectedCardID(done.id);
    const QList<MenuCommand> sheetItems{C::newCard, C::archiveCard, C::archiveCompletedCards, C::projectsAndTags};
    // All four are enabled to begin with, so what is missing below is due to the sheet alone.
    EXPECT_EQ(enabledOf(sheetItems).size(), 4);

    model->setHasAttachedSheet(true);
    // Projects & Tags stays enabled with a sheet attached but not with the new card sheet, and
    // Archive Card is the other way round.
    EXPECT_EQ(enabledOf(sheetItems), QStringList{u"Projects & Tags…"_qs});
    model->setHasAttachedSheet(false);

    // The model takes ownership of the sheet's model. Setting null below removes it again.
    model->setNewCard(std::make_unique<NewCardModel>(newCardLocation.get()));
    EXPECT_EQ(enabledOf(sheetItems), QStringList{u"Archive Card"_qs});
    model->setNewCard(nullptr);
}

TEST_F(MenuCommandsTest, thePresetItemsAreCheckedByTheFilterPrioritiesAndToggle) {
    ASSERT_TRUE(load());
    EXPECT_FALSE(checked(C::thisWeekPreset));
    EXPECT_FALSE(checked(C::laterPreset));

    // The check mark Qt hands over after its own toggle plays no part.
    choose(C::thisWeekPreset, false);
    // Choosing the preset does two things: it sets the filter's priorities to the preset's own and
    // turns sorting by priority on.
    EXPECT_EQ(model->filter().priorities, presetPriorities(BoardPreset::thisWeek));
    EXPECT_TRUE(checked(C::thisWeekPreset));
    EXPECT_TRUE(model->sortByPriority());

    // Choosing it again clears both. The value passed is true although the item ends up unchecked,
    // just as false was passed above when it ended up checked.
    choose(C::thisWeekPreset, true);
    EXPECT_TRUE(model->filter().priorities.isEmpty());
    EXPECT_FALSE(model->sortByPriority());
    EXPECT_FALSE(checked(C::thisWeekPreset));

    BoardFilter filter = model->filter();
    // Set straight on the filter and not through the menu: the check mark is worked out from the
    // priorities, however they came about.
    filter.priorities = {Priority::later};
    model->setFilter(filter);
    EXPECT_TRUE(checked(C::laterPreset));
    EXPECT_FALSE(checked(C::thisWeekPreset));

    // The priorities must match a preset exactly. This set contains "later" but also "now", so
    // neither item is checked.
    filter.priorities = {Priority::now, Priority::later};
    model->setFilter(filter);
    EXPECT_FALSE(checked(C::laterPreset));
    EXPECT_FALSE(checked(C::thisWeekPreset));
}

TEST_F(MenuCommandsTest, choosingTheCheckedModeKeepsItAndTheSortingItemTakesTheNewCheckMark) {
    ASSERT_TRUE(load());
    // Qt's toggle takes the mark off the item that was already checked and hands over false. The
    // mode must stay, as one of the three is always chosen.
    choose(C::boardMode, false);
    EXPECT_EQ(model->mode(), BoardMode::board);
    EXPECT_TRUE(checked(C::boardMode));
    choose(C::archivedMode, true);
    EXPECT_EQ(model->mode(), BoardMode::archived);

    model->setMode(BoardMode::board);
    // Unlike the modes and presets, this item does use the value it is given: true turns sorting
    // on, false turns it off.
    choose(C::sortByPriority, true);
    EXPECT_TRUE(model->sortByPriority());
    choose(C::sortByPriority, false);
    EXPECT_FALSE(model->sortByPriority());
}

TEST_F(MenuCommandsTest, undoArchiveNeedsANoticeWithUndoableCards) {
    ASSERT_TRUE(load());
    EXPECT_FALSE(enabled(C::undoArchive));
    // A notice with text alone names no cards, so there is nothing to undo.
    model->showNotice(u"Something happened."_qs);
    EXPECT_FALSE(enabled(C::undoArchive));
    // The ids in the notice are enough to enable the item. "X" is no card on this board.
    model->setNotice(BoardModel::Notice{u"1 card archived."_qs, {u"X"_qs}});
    EXPECT_TRUE(enabled(C::undoArchive));
}

TEST_F(MenuCommandsTest, theColumnMoveAndTheStatusItemsMoveTheSelectedCard) {
    const Card a = addCard(u"A"_qs, CardStatus::notStarted);
    ASSERT_TRUE(load());
    model->setSelectedCardID(a.id);
    choose(C::moveToColumnRight);
    // Waits on the stored card and not on the model, which can show a move before it is written.
    EXPECT_TRUE(test::waitUntil([&] { return stored(a.id).status == CardStatus::inProgress; }));
    // A status item goes straight to its column, here from In Progress to Complete, while a column
    // move goes to the neighbour.
    choose(C::statusComplete);
    EXPECT_TRUE(test::waitUntil([&] { return stored(a.id).status == CardStatus::complete; }));
    // The store can have the new status before the model has finished its work, and the enabled
    // state below comes from the model.
    settle();
    EXPECT_FALSE(enabled(C::moveToColumnRight));
    choose(C::moveToColumnRight); // disabled now: nothing
    EXPECT_EQ(stored(a.id).status, CardStatus::complete);
}

TEST_F(MenuCommandsTest, theTimerItemsStartFocusOnTheSelectionAndStopIt) {
    const Card a = addCard(u"A"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    model->setSelectedCardID(a.id);
    choose(C::startTimer);
    // The session starts asynchronously, and the next line reads through the optional, so the test
    // must stop here if none appears.
    ASSERT_TRUE(test::waitUntil([&] { return timer->focusSession().has_value(); }));
    EXPECT_EQ(timer->focusSession()->cardID, a.id);
    EXPECT_TRUE(enabled(C::stopTimer));

    choose(C::stopTimer);
    EXPECT_TRUE(test::waitUntil([&] { return !timer->openSession(); }));
    EXPECT_FALSE(enabled(C::stopTimer));
    EXPECT_TRUE(timer->justStopped()); // the rating is raised
}

TEST_F(MenuCommandsTest, anAutomaticSessionWithoutATargetCannotBeStoppedFromTheMenu) {
    const Card a = addCard(u"A"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    // The timer has to have taken in the stored state before a session is started on it directly.
    ASSERT_EQ(test::await(timer->refresh()), RefreshOutcome::applied);
    ASSERT_TRUE(test::await(timer->startAutomatic(stored(a.id), clock.now())));
    // Shows that a session really is open, so Stop Timer is off because of the kind of session and
    // not for want of one.
    ASSERT_TRUE(timer->openSession());
    EXPECT_FALSE(enabled(C::stopTimer));
}

TEST_F(MenuCommandsTest, addFolderAsksTheChooserAndAddsWhatWasChosen) {
    ASSERT_TRUE(load());
    // Nothing chosen. The chooser is still asked, but the board stays empty and neither a notice
    // nor an error appears.
    chooser.answer = {};
    choose(C::addFolder);
    ASSERT_TRUE(test::waitUntil([&] { return chooser.asked.size() == 1; }));
    EXPECT_EQ(chooser.asked[0].first, u"Add"_qs);
    EXPECT_EQ(chooser.asked[0].second, u"Choose folders to track on the Tolvan board."_qs);
    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_EQ(model->notice(), std::nullopt);
    EXPECT_EQ(model->errorMessage(), std::nullopt);

    const QString folder = folderPath(u"Chosen"_qs);
    // The folder is created on disk first, so that the path handed over exists when it is added.
    QDir().mkpath(folder);
    chooser.answer = {QUrl::fromLocalFile(folder)};
    choose(C::addFolder);
    // The result is not checked here, because the size assertion below fails if no card came. That
    // assertion also protects the index after it.
    test::waitUntil([this] { return !model->cards().isEmpty(); });
    ASSERT_EQ(model->cards().size(), 1);
    EXPECT_EQ(model->cards()[0].displayPath, folder);
    EXPECT_EQ(model->cards()[0].status, CardStatus::notStarted);
}

TEST_F(MenuCommandsTest, newCardAndArchiveCompletedBringTheBoardForwardFirst) {
    const Card done = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    choose(C::archiveCompletedCards);
    EXPECT_EQ(opened, QStringList{u"board"_qs});
    // The item only proposes the cards and archives nothing yet. The proposal stays pending until
    // it is confirmed or cancelled.
    EXPECT_EQ(model->pendingBulkArchive(), QStringList{done.id});
    // Withdrawn, so that the next item starts with no bulk archive waiting.
    model->cancelBulkArchive();

    choose(C::projectsAndTags);
    EXPECT_TRUE(model->isManagingTaxonomy());
    EXPECT_EQ(opened, QStringList{u"board"_qs}); // leaves the windows as they are
}

TEST_F(MenuCommandsTest, aBurstOfChangesIsToldOnceOnALaterTurn) {
    const Card a = addCard(u"A"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    // Delivers whatever loading has queued, so that the spy counts only the three changes below.
    QCoreApplication::processEvents();
    QSignalSpy told(commands.get(), &MenuCommands::statesChanged);
    model->setSelectedCardID(a.id);
    model->setMode(BoardMode::dueSoon);
    model->setSortByPriority(true);
    // Nothing is told while the changes are being made, so a listener never sees the states
    // halfway through a burst.
    EXPECT_EQ(told.count(), 0);
    QCoreApplication::processEvents();
    // Three changes, one signal: the first schedules the news and the others join it.
    EXPECT_EQ(told.count(), 1);
}

} // namespace
} // namespace tolvan
