/*
 * Exercises the card menu at two levels. The first fixture skips the widgets: it derives facts
 * from the model and the stored card, turns them into menu items, and hands commands to
 * performCardMenuCommand() as if an entry had been chosen. The second puts a real column on
 * screen, sends it context menu events, triggers the resulting actions and answers the removal
 * dialog. Many commands finish later in the event loop, so tests wait for the result or call
 * settle() before they look, while effects expected at once are checked without a wait. Cards are
 * written to the store first and reach the model with load().
 */
#include "support/BoardCommandsFixture.h"

#include "base/PostedTask.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/CardMenuRules.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/CardMenu.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "store/TaxonomyRepository.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace tolvan {
namespace {

using namespace CardMenuCommands;

// The card menu against a real board: the facts it is built from, the operations its entries start, and the menu
// and removal confirmation of a column on screen.
class CardMenuTest : public test::BoardCommandsFixture {
protected:
    // The palette belongs to the whole application, so one left set by a test would carry over
    // into the tests that run after it.
    void TearDown() override {
        QApplication::setPalette(QPalette());
        BoardCommandsFixture::TearDown();
    }

    // Writes the project straight to the database, past the model. Callers run load() afterwards
    // so that the board knows the project before a card's lane or menu depends on it.
    void addProject(const QString& id, const QString& name) {
        test::awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{id, name, u"#3366CC"_qs}));
    }
    // The returned card is a copy from the moment of storing. Its id stays good for the whole
    // test, but its status, priority and project don't follow later commands, so tests read those
    // through stored(). A lower order puts the card higher in its column: orders 1, 2, 3 list as
    // First, Second, Third.
    Card addCardIn(const QString& name, CardStatus status, double order, std::optional<QString> projectID = {}) {
        Card card = makeCard(name, status, order);
        card.projectID = std::move(projectID);
        storeCard(card);
        return card;
    }
    // Reads the card anew at each call. A facts value kept from earlier doesn't follow the board,
    // so it has to be taken again after a session starts or the selection changes.
    CardMenuFacts facts(const QString& cardID) const { return CardMenuFacts::of(*model, stored(cardID)); }
    QList<CardMenuItem> menu(const QString& cardID) const { return cardMenuItems(facts(cardID)); }
    // Matches the whole text, including an ellipsis, and looks only through the list it is given.
    // It says nothing about whether the entry is enabled, and entries inside a submenu are not
    // searched.
    static bool offers(const QList<CardMenuItem>& items, const QString& text) {
        return std::any_of(items.begin(), items.end(), [&](const CardMenuItem& item) { return item.text == text; });
    }

    // Chooses an entry of the card's menu as the board is now; removals land in removalRequests.
    void choose(const QString& cardID, const CardMenuCommand& command) {
        // The command runs whether or not the card's menu would offer it at this moment, because
        // the item list isn't consulted here.
        performCardMenuCommand(*model, stored(cardID), command,
                               [this](const Card& card) { removalRequests.append(card); });
    }
    // Lets the posted operation start and the store answer what it wrote before looking.
    void settle() {
        test::awaitOrThrow(yieldToEventLoop(model.get()));
        // A failing assertion here marks the test as failed but returns only from settle(); the
        // calling test carries on with its next line.
        ASSERT_TRUE(load());
    }
    // Keeps the order in which the model lists the column, with no limit on the project, so
    // reordering tests can compare whole lists.
    QStringList columnNames(CardStatus status) const {
        QStringList names;
        for (const Card& card : model->columnCards(status, ProjectFilter::any()))
            names.append(card.displayName);
        return names;
    }

    // Searches the model, not the store, and takes the first match, so display names must be
    // unique within a test. With no match it returns a default Card, which lets a waitUntil()
    // condition simply stay false until the card turns up.
    Card byName(const QString& displayName) const {
        for (const Card& card : model->cards()) {
            if (card.displayName == displayName)
                return card;
        }
        return Card();
    }

    // Copies of the cards as they were when the removal was asked for, in the order of asking.
    QList<Card> removalRequests;
};

TEST_F(CardMenuTest, theFactsComeFromTheBoardTheTimerAndTheDesktops) {
    const Card plan = addCardIn(u"Plan"_qs, CardStatus::inProgress, 1);
    const Card lost = addCardIn(u"Lost"_qs, CardStatus::inProgress, 2);
    // The folder has to be gone before load(), so that the board loads with the card's folder
    // missing and reports that it needs locating.
    QDir(folderPath(u"Lost"_qs)).removeRecursively();
    ASSERT_TRUE(load());
    // Bound after load() and still seen by the facts below, so no reload is needed for a changed
    // binding. SPACE-2 is not the current desktop, which is SPACE-1 in this fixture, hence the
    // "another desktop" state and the decision to go there.
    workspaces.bindings.insert(plan.id, u"SPACE-2"_qs);

    CardMenuFacts planFacts = facts(plan.id);
    EXPECT_FALSE(planFacts.timerRunsOnCard);
    EXPECT_EQ(planFacts.workspaceState, WorkspaceState::onAnotherDesktop);
    EXPECT_EQ(planFacts.startDecision, StartFocus::focus(StartFocus::Arrival::goToBoundDesktop()));
    EXPECT_FALSE(planFacts.needsLocating);
    EXPECT_TRUE(facts(lost.id).needsLocating);
    EXPECT_TRUE(offers(menu(lost.id), u"Locate\u2026"_qs));
    EXPECT_FALSE(offers(menu(plan.id), u"Locate\u2026"_qs));

    // Focus on Plan: its menu stops the timer and offers no Start Focus; the other card's still does.
    startSession(stored(plan.id));
    // Taken again because the earlier value was computed before the session started and would
    // still say that no timer runs.
    planFacts = facts(plan.id);
    EXPECT_TRUE(planFacts.timerRunsOnCard);
    EXPECT_EQ(planFacts.startDecision, std::nullopt);
    EXPECT_TRUE(offers(menu(plan.id), u"Stop Timer"_qs));
    EXPECT_FALSE(offers(menu(plan.id), u"Start Focus"_qs));
    EXPECT_TRUE(offers(menu(lost.id), u"Start Timer"_qs));
    EXPECT_TRUE(offers(menu(lost.id), u"Start Focus"_qs));

    // Without desktops: the single line, and no Start Focus even while focus runs elsewhere.
    workspaces.available = false;
    EXPECT_TRUE(offers(menu(lost.id), u"Desktops unavailable with this window manager"_qs));
    EXPECT_FALSE(offers(menu(lost.id), u"Start Focus"_qs));
}

TEST_F(CardMenuTest, columnMovesSkipHiddenColumnsAndSelectTheCardBeforeMoving) {
    const Card going = addCardIn(u"Going"_qs, CardStatus::inProgress, 1);
    const Card done = addCardIn(u"Done"_qs, CardStatus::complete, 1);
    const Card idle = addCardIn(u"Idle"_qs, CardStatus::inProgress, 2);
    ASSERT_TRUE(load());
    // Filter changes go through a copy that is handed back to the model; changing the copy alone
    // has no effect on the board.
    BoardFilter filter = model->filter();
    filter.visibleStatuses.remove(CardStatus::waiting);
    model->setFilter(filter);

    // With Waiting hidden, the shown columns are Not Started, In Progress and Complete. Going
    // therefore moves from In Progress straight to Complete in one step, and Done in Complete has
    // nothing to its right.
    EXPECT_TRUE(facts(going.id).canMoveRight);
    EXPECT_FALSE(facts(done.id).canMoveRight); // the rightmost shown column
    EXPECT_TRUE(facts(done.id).canMoveLeft);

    // Another card is selected first, so the check after the choice proves that the command moved
    // the selection to Going and that the move didn't act on the card selected before.
    model->setSelectedCardID(idle.id);
    choose(going.id, MoveToColumn{ArrowDirection::right});
    EXPECT_EQ(model->selectedCardID(), going.id); // selected at once, before the move
    ASSERT_TRUE(test::waitUntil([&] { return stored(going.id).status == CardStatus::complete; }));
    // Idle was the selected card when the command was chosen, so this would fail if the move had
    // used the old selection.
    EXPECT_EQ(stored(idle.id).status, CardStatus::inProgress);

    choose(idle.id, MoveToColumn{ArrowDirection::left});
    EXPECT_EQ(model->selectedCardID(), idle.id);
    ASSERT_TRUE(test::waitUntil([&] { return stored(idle.id).status == CardStatus::notStarted; }));
}

TEST_F(CardMenuTest, onTheGroupedBoardColumnMovesFollowTheLaneOfTheSelectedCard) {
    addProject(u"P"_qs, u"Alpha"_qs);
    addProject(u"Q"_qs, u"Beta"_qs);
    const Card mine = addCardIn(u"Mine"_qs, CardStatus::inProgress, 1, u"P"_qs);
    const Card theirs = addCardIn(u"Theirs"_qs, CardStatus::waiting, 1, u"Q"_qs);
    ASSERT_TRUE(load());
    // Grouping gives each project its own lane: Mine sits in the lane of P and Theirs in the lane
    // of Q. Whether a column move is possible then depends on the lane of the selected card as
    // well as on the card's own column.
    model->setGroupByProject(true);

    // Nothing selected: the card's own neighbouring columns.
    EXPECT_TRUE(facts(mine.id).canMoveLeft);
    EXPECT_TRUE(facts(mine.id).canMoveRight);
    // A card of another lane selected: both disabled.
    model->setSelectedCardID(theirs.id);
    EXPECT_FALSE(facts(mine.id).canMoveLeft);
    EXPECT_FALSE(facts(mine.id).canMoveRight);
    // The card itself selected: its neighbours again.
    model->setSelectedCardID(mine.id);
    EXPECT_TRUE(facts(mine.id).canMoveLeft);
    EXPECT_TRUE(facts(mine.id).canMoveRight);
}

TEST_F(CardMenuTest, withinColumnMovesReorderAndDoNothingPastTheEnds) {
    const Card first = addCardIn(u"First"_qs, CardStatus::notStarted, 1);
    addCardIn(u"Second"_qs, CardStatus::notStarted, 2);
    addCardIn(u"Third"_qs, CardStatus::notStarted, 3);
    ASSERT_TRUE(load());
    const QStringList original{u"First"_qs, u"Second"_qs, u"Third"_qs};

    // The card is already first, so neither move may change anything. There is no change to wait
    // for, so settle() lets each operation run and reloads; without it the comparison could pass
    // merely because nothing had happened yet.
    choose(first.id, Reorder{BoardModel::ReorderMove::top});
    settle();
    choose(first.id, Reorder{BoardModel::ReorderMove::up});
    settle();
    EXPECT_EQ(columnNames(CardStatus::notStarted), original);

    // Bottom turns First, Second, Third into Second, Third, First. Up then swaps the last two,
    // giving Second, First, Third. The wait between them matters, since the second move starts
    // from the order the first one left.
    choose(first.id, Reorder{BoardModel::ReorderMove::bottom});
    ASSERT_TRUE(test::waitUntil([&] { return columnNames(CardStatus::notStarted).last() == u"First"_qs; }));
    choose(first.id, Reorder{BoardModel::ReorderMove::up});
    ASSERT_TRUE(test::waitUntil([&] { return columnNames(CardStatus::notStarted).at(1) == u"First"_qs; }));
    EXPECT_EQ(columnNames(CardStatus::notStarted), (QStringList{u"Second"_qs, u"First"_qs, u"Third"_qs}));
}

TEST_F(CardMenuTest, theSortingEntryTurnsSortingOffAndTheMovesComeBack) {
    const Card card = addCardIn(u"Plan"_qs, CardStatus::notStarted, 1);
    ASSERT_TRUE(load());
    model->setSortByPriority(true);
    // While sorting is on, this one entry stands in for the reorder moves, because an order set by
    // hand wouldn't show in a column sorted by priority.
    const QString sorting = u"Sorting by Priority \u2014 turn off to reorder by hand"_qs;
    ASSERT_TRUE(offers(menu(card.id), sorting));
    EXPECT_FALSE(offers(menu(card.id), u"Move Up"_qs));

    choose(card.id, StopSortingByPriority{});
    // Checked without a wait: the command switches sorting off before it returns, so a menu built
    // right afterwards already has the moves again.
    EXPECT_FALSE(model->sortByPriority()); // at once
    EXPECT_FALSE(offers(menu(card.id), sorting));
    EXPECT_TRUE(offers(menu(card.id), u"Move to Top"_qs));
    EXPECT_TRUE(offers(menu(card.id), u"Move to Bottom"_qs));
}

TEST_F(CardMenuTest, theTimerEntryFollowsTheTimerWhenItIsChosen) {
    const Card card = addCardIn(u"Plan"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    ASSERT_TRUE(offers(menu(card.id), u"Start Timer"_qs));
    choose(card.id, ToggleTimer{});
    ASSERT_TRUE(test::waitUntil([&] { return timer->isRunning(card.id); }));

    // Built while the timer ran, chosen after it stopped: it starts again.
    const QList<CardMenuItem> built = menu(card.id);
    EXPECT_TRUE(offers(built, u"Stop Timer"_qs));
    test::awaitOrThrow(timer->stop());
    // ToggleTimer carries no direction. It looks at the timer when chosen, so an entry that read
    // "Stop Timer" when it was built starts the timer here, after it has been stopped in between.
    choose(card.id, ToggleTimer{});
    ASSERT_TRUE(test::waitUntil([&] { return timer->isRunning(card.id); }));

    // The timer runs now, so the same command stops it, and the end shows as the focus session
    // going away.
    choose(card.id, ToggleTimer{});
    ASSERT_TRUE(test::waitUntil([&] { return !timer->focusSession(); }));
}

TEST_F(CardMenuTest, startFocusStartsOnTheCardWithItsDecision) {
    const Card card = addCardIn(u"Plan"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    test::FakeWorkCoordinator coordinator(*timer, workspaces);
    model->setWorkCoordinator(&coordinator);
    workspaces.bindings.insert(card.id, u"SPACE-2"_qs);
    const std::optional<StartFocus> decision = facts(card.id).startDecision;
    // A fatal check, because the decision is dereferenced below and an empty optional must not get
    // that far.
    ASSERT_EQ(decision, StartFocus::focus(StartFocus::Arrival::goToBoundDesktop()));

    choose(card.id, StartFocusOnCard{*decision});
    ASSERT_TRUE(test::waitUntil([&] { return !coordinator.focusStarts.isEmpty(); }));
    EXPECT_EQ(coordinator.focusStarts.first().cardID, card.id);
    // The decision in the command names an arrival on the bound desktop, so starting focus also
    // switches there, exactly once.
    EXPECT_EQ(workspaces.wentTo, QStringList{u"SPACE-2"_qs});
    // The coordinator lives on this test's stack while the model belongs to the fixture, so the
    // model has to let go of the pointer before the test body ends.
    model->setWorkCoordinator(nullptr);
}

TEST_F(CardMenuTest, statusPriorityAndProjectEntriesWriteTheCard) {
    addProject(u"P"_qs, u"Alpha"_qs);
    const Card card = addCardIn(u"Plan"_qs, CardStatus::inProgress, 1);
    // Already in the target column, so that Plan arriving above it proves something; in an empty
    // column any position would be the top.
    addCardIn(u"Other"_qs, CardStatus::waiting, 1);
    ASSERT_TRUE(load());

    choose(card.id, SetStatus{CardStatus::waiting});
    ASSERT_TRUE(test::waitUntil([&] { return stored(card.id).status == CardStatus::waiting; }));
    EXPECT_EQ(columnNames(CardStatus::waiting).first(), u"Plan"_qs); // the top of its new column

    // Each choice waits for the one before it to be written, because choose() passes on the card
    // as stored at that moment.
    choose(card.id, SetPriority{Priority::now});
    ASSERT_TRUE(test::waitUntil([&] { return stored(card.id).priority == Priority::now; }));

    choose(card.id, SetProject{u"P"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return stored(card.id).projectID == u"P"_qs; }));
    // An empty optional is a real value here: it takes the card out of its project instead of
    // leaving the project as it is.
    choose(card.id, SetProject{std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] { return !stored(card.id).projectID; }));
    // Covers all the writes above at once: none of them may leave an error on the board.
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(CardMenuTest, newProjectOpensTheSheetAndLeavesTheCardsProject) {
    addProject(u"P"_qs, u"Alpha"_qs);
    const Card card = addCardIn(u"Plan"_qs, CardStatus::inProgress, 1, u"P"_qs);
    ASSERT_TRUE(load());
    int changes = 0;
    QObject::connect(model.get(), &BoardModel::isManagingTaxonomyChanged, [&] { ++changes; });
    choose(card.id, NewProject{});
    EXPECT_TRUE(model->isManagingTaxonomy());
    // Asking again while the sheet is open is no change, so the signal count stays at 1.
    choose(card.id, NewProject{});
    EXPECT_EQ(changes, 1);
    // Gives a wrongly posted write the chance to run before the project is compared.
    settle();
    EXPECT_EQ(stored(card.id).projectID, u"P"_qs);
}

TEST_F(CardMenuTest, desktopEntriesAssignGoAndUnassign) {
    const Card card = addCardIn(u"Plan"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());

    // The binding changes before choose() returns, so the next lines need no wait.
    choose(card.id, AssignToCurrentDesktop{});
    EXPECT_EQ(workspaces.bindings.value(card.id), u"SPACE-1"_qs);
    EXPECT_TRUE(offers(menu(card.id), u"Assigned to this desktop"_qs));

    // Rebinds the card behind the menu's back so that it belongs to a desktop other than the
    // current one, which gives GoToDesktop somewhere to go.
    workspaces.bindings.insert(card.id, u"SPACE-2"_qs);
    choose(card.id, GoToDesktop{});
    ASSERT_TRUE(test::waitUntil([&] { return workspaces.wentTo == QStringList{u"SPACE-2"_qs}; }));

    // Read just before the command, so the check below counts only what unassigning causes:
    // exactly one reload of the bindings.
    const int reloads = workspaces.bindingReloads;
    choose(card.id, UnassignFromDesktop{});
    EXPECT_FALSE(workspaces.bindings.contains(card.id));
    EXPECT_EQ(workspaces.bindingReloads, reloads + 1);
    EXPECT_TRUE(offers(menu(card.id), u"Assign to This Desktop"_qs));
}

TEST_F(CardMenuTest, folderBriefingArchiveLocateAndRemovalEntries) {
    const Card done = addCardIn(u"Done"_qs, CardStatus::complete, 1);
    ASSERT_TRUE(load());

    choose(done.id, OpenInFinder{});
    ASSERT_TRUE(test::waitUntil([&] { return !workspace.reveals.isEmpty(); }));
    EXPECT_EQ(workspace.reveals.first(), QList<QUrl>{QUrl::fromLocalFile(folderPath(u"Done"_qs))});

    choose(done.id, CopyBriefing{});
    ASSERT_TRUE(test::waitUntil([&] { return !pasteboard.written.isEmpty(); }));

    // Nothing in this test removed the folder, yet the command still asks to locate it, since the
    // choice doesn't go through the list of offered entries.
    choose(done.id, Locate{});
    ASSERT_TRUE(test::waitUntil([&] { return locateRequests.size() == 1; }));

    // The removal is only asked for.
    choose(done.id, RequestRemoval{});
    ASSERT_EQ(removalRequests.size(), 1);
    EXPECT_EQ(removalRequests.first().id, done.id);

    choose(done.id, Archive{});
    ASSERT_TRUE(test::waitUntil([&] { return model->notice().has_value(); }));
    EXPECT_EQ(model->notice()->undoableCardIDs, QSet<QString>{done.id});
    // Archiving keeps the card in the store with an archived mark, and the notice names the card
    // so that the step can be undone.
    EXPECT_TRUE(stored(done.id).isArchived());
}

// ---- The menu and the confirmation of a column on screen.

class CardMenuWidgetTest : public CardMenuTest {
protected:
    // Leaves three cards in rows 0 to 2: Reports, Budget, Hiring. Reports is built by hand because
    // it needs a title that differs from its display name, which lets the removal test tell which
    // of the two the dialog shows. The column is shown and its events are processed so that the
    // list has a layout before any test asks where a row is.
    void SetUp() override {
        CardMenuTest::SetUp();
        reports = makeCard(u"Reports"_qs, CardStatus::inProgress, 1);
        reports.title = u"Quarterly"_qs;
        storeCard(reports);
        addCardIn(u"Budget"_qs, CardStatus::inProgress, 2);
        addCardIn(u"Hiring"_qs, CardStatus::inProgress, 3);
        ASSERT_TRUE(load());
        column = std::make_unique<BoardColumnView>(model.get(), CardStatus::inProgress, ProjectFilter::any(), true);
        column->resize(320, 560);
        column->show();
        QApplication::processEvents();
    }
    // The column holds a plain pointer to the fixture's model, so it goes first, and events still
    // queued run while the model exists.
    void TearDown() override {
        column.reset();
        QApplication::processEvents();
        CardMenuTest::TearDown();
    }

    // A secondary click at the point of the column's list; the menu it opened, if any.
    QMenu* rightClick(const QPoint& point) {
        // The event goes to the viewport rather than the list, because item rectangles from
        // visualRect() are in viewport coordinates.
        QWidget* viewport = column->listView()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
        // Null when the click opened nothing, so callers assert on the result before using it.
        return column->cardMenu()->openMenu();
    }
    QMenu* rightClickCard(int row) {
        const QModelIndex index = column->columnModel()->index(row);
        return rightClick(column->listView()->visualRect(index).center());
    }
    // Compares the text as the action holds it, so an ampersand in a name has to be given doubled.
    // Returns null when no action matches.
    static QAction* action(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // The colour of a drawing's most opaque pixel.
    static QRgb inkOf(const QImage& image) {
        // Starts out invalid so that the first pixel is taken whatever its alpha. Softened edges
        // are partly transparent and may be off in colour; of alphas 0, 90 and 255 the last one
        // wins, which is the solid part of the symbol.
        QColor ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (!ink.isValid() || pixel.alpha() > ink.alpha())
                    ink = pixel;
            }
        }
        ink.setAlpha(255);
        return ink.rgb();
    }
    // Separators become "-", so comparing the list also checks how the entries are grouped. A
    // submenu appears as its title alone.
    static QStringList texts(QMenu* menu) {
        QStringList lines;
        for (QAction* action : menu->actions())
            lines.append(action->isSeparator() ? u"-"_qs : action->text());
        return lines;
    }
    // Closes only the menu it was given. After triggering an entry of a submenu, the caller closes
    // the parent menu itself.
    void trigger(QMenu* menu, const QString& text) {
        QAction* chosen = action(menu, text);
        ASSERT_TRUE(chosen) << text.toStdString();
        chosen->trigger();
        menu->close();
        QApplication::processEvents();
    }
    // Null while no removal is being asked about, which is how tests see that the dialog has gone.
    QMessageBox* confirmation() const { return column->cardMenu()->removalDialog(); }

    Card reports;
    std::unique_ptr<BoardColumnView> column;
};

TEST_F(CardMenuWidgetTest, aSecondaryClickOnACardOpensItsMenuAndElsewhereNothingOpens) {
    // Row 1 is Budget, the middle card of the three.
    QMenu* menu = rightClickCard(1);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(texts(menu), (QStringList{u"Open in File Manager"_qs, u"Copy Briefing"_qs, u"Start Timer"_qs, u"-"_qs,
                                        u"Move to Top"_qs, u"Move Up"_qs, u"Move Down"_qs, u"Move to Bottom"_qs,
                                        u"Move to Column Left"_qs, u"Move to Column Right"_qs, u"-"_qs,
                                        u"Start Focus"_qs, u"Assign to This Desktop"_qs, u"Status"_qs, u"Priority"_qs,
                                        u"Project"_qs, u"-"_qs, u"Remove from Board\u2026"_qs}));
    // Opening the menu leaves the selection alone.
    EXPECT_EQ(model->selectedCardID(), std::nullopt);
    QMenu* status = action(menu, u"Status"_qs)->menu();
    ASSERT_TRUE(status);
    EXPECT_EQ(texts(status),
              (QStringList{u"Not Started"_qs, u"In Progress"_qs, u"Waiting on Others"_qs, u"Complete"_qs}));
    // Each status has its symbol, drawn in the text colour, and in the highlighted text colour under the pointer.
    for (QAction* entry : status->actions()) {
        const QImage normal = entry->icon().pixmap(16, QIcon::Normal).toImage();
        const QImage active = entry->icon().pixmap(16, QIcon::Active).toImage();
        // Stops before inkOf() is given an image without pixels.
        ASSERT_FALSE(normal.isNull()) << entry->text().toStdString();
        EXPECT_EQ(inkOf(normal), status->palette().color(QPalette::Text).rgb()) << entry->text().toStdString();
        EXPECT_EQ(inkOf(active), status->palette().color(QPalette::HighlightedText).rgb());
    }
    menu->close();
    QApplication::processEvents();
    EXPECT_FALSE(column->cardMenu()->openMenu()); // gone once closed

    // Below the last card there is no card: no menu.
    const QRect last = column->listView()->visualRect(column->columnModel()->index(2));
    EXPECT_FALSE(rightClick(QPoint(last.center().x(), last.bottom() + 30)));
}

// A name from the user's data is shown as written: its "&" is doubled so the menu draws it, not a mnemonic.
TEST_F(CardMenuWidgetTest, aProjectNameWithAnAmpersandIsShownAsWritten) {
    addProject(u"H"_qs, u"Home & Garden"_qs);
    ASSERT_TRUE(load());
    QMenu* menu = rightClickCard(0);
    ASSERT_TRUE(menu);
    QMenu* projects = action(menu, u"Project"_qs)->menu();
    ASSERT_TRUE(projects);
    EXPECT_TRUE(texts(projects).contains(u"Home && Garden"_qs)) << texts(projects).join(u'|').toStdString();
    EXPECT_FALSE(texts(projects).contains(u"Home & Garden"_qs));
    trigger(projects, u"Home && Garden"_qs);
    // trigger() closed the project submenu only.
    menu->close();
    ASSERT_TRUE(test::waitUntil([&] { return byName(u"Reports"_qs).projectID == u"H"_qs; }));
}

TEST_F(CardMenuWidgetTest, theMenuActsOnTheCardItWasOpenedFor) {
    QMenu* menu = rightClickCard(0);
    ASSERT_TRUE(menu);
    trigger(menu, u"Move to Bottom"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return columnNames(CardStatus::inProgress).last() == u"Reports"_qs; }));

    menu = rightClickCard(0); // Budget is on top now
    ASSERT_TRUE(menu);
    QMenu* priority = action(menu, u"Priority"_qs)->menu();
    trigger(priority, u"Today"_qs);
    menu->close();
    ASSERT_TRUE(test::waitUntil([&] { return byName(u"Budget"_qs).priority == Priority::today; }));
    // The neighbour keeps its priority, so the entry acted on the clicked card alone.
    EXPECT_EQ(byName(u"Hiring"_qs).priority, Priority::later);
}

TEST_F(CardMenuWidgetTest, removalAsksWithTheFolderNameAndOnlyRemoveRemoves) {
    auto requestRemoval = [&] {
        // Looks the row up by id at each request instead of relying on a fixed position. The
        // assertions inside this lambda leave only the lambda, which is why each caller checks
        // confirmation() before using the dialog.
        QMenu* menu = rightClickCard(column->columnModel()->rowOf(reports.id));
        ASSERT_TRUE(menu);
        trigger(menu, u"Remove from Board\u2026"_qs);
    };
    requestRemoval();
    ASSERT_EQ(column->cardMenu()->pendingRemoval(), stored(reports.id));
    ASSERT_TRUE(confirmation());
    // The card's title is "Quarterly", so this shows that the question uses the folder's display
    // name.
    EXPECT_EQ(confirmation()->text(), u"Remove \u201CReports\u201D from the board?"_qs);
    EXPECT_EQ(confirmation()->informativeText(),
              u"The folder stays exactly where it is. Tolvan only stops tracking it."_qs);
    EXPECT_EQ(confirmation()->defaultButton()->text(), u"Cancel"_qs);
    EXPECT_TRUE(stored(reports.id).id == reports.id); // nothing removed yet

    // Dismissed without removing: nothing pending, no dialog, the card still stored.
    auto expectKept = [&] {
        QApplication::processEvents();
        EXPECT_EQ(column->cardMenu()->pendingRemoval(), std::nullopt);
        EXPECT_FALSE(confirmation());
        settle();
        EXPECT_EQ(stored(reports.id).id, reports.id);
    };
    // Buttons are found by object name, which doesn't depend on the caption shown to the user.
    confirmation()->findChild<QPushButton*>(u"cancel"_qs)->click();
    expectKept();

    requestRemoval();
    ASSERT_TRUE(confirmation());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(confirmation(), &escape);
    expectKept();

    requestRemoval();
    ASSERT_TRUE(confirmation());
    confirmation()->findChild<QPushButton*>(u"confirm"_qs)->click();
    QApplication::processEvents();
    EXPECT_EQ(column->cardMenu()->pendingRemoval(), std::nullopt);
    // The dialog is gone at once, but the removal itself finishes later, so the board is polled
    // for it.
    ASSERT_TRUE(test::waitUntil([&] { return !model->picture().card(reports.id); }));
    EXPECT_TRUE(QDir(folderPath(u"Reports"_qs)).exists()); // the folder stays
    EXPECT_EQ(column->columnModel()->rowCount(), 2);
}

TEST_F(CardMenuWidgetTest, screenshotsOfTheOpenMenu) {
    // Changes the row directly in the database, so load() must follow. Reports becomes the only
    // card in Complete and is therefore row 0 of the new column.
    execute(u"UPDATE cards SET status = 'complete' WHERE display_name = 'Reports'"_qs);
    ASSERT_TRUE(load());
    // Replaces the In Progress column from SetUp; rightClickCard() works on whatever column is
    // held here.
    column = std::make_unique<BoardColumnView>(model.get(), CardStatus::complete, ProjectFilter::any(), true);
    column->resize(320, 560);
    column->show();
    QApplication::processEvents();
    test::inBothLooks([&](Appearance appearance) {
        const QString suffix = u'-' + test::lookName(appearance);
        QMenu* menu = rightClickCard(0);
        ASSERT_TRUE(menu);
        // Highlights an entry as the pointer would, so the picture includes the highlighted look.
        menu->setActiveAction(action(menu, u"Move Down"_qs));
        QApplication::processEvents();
        test::saveScreenshot(menu->grab(), u"card-menu"_qs + suffix);
        for (const QString& submenu : {u"Status"_qs, u"Priority"_qs}) {
            QMenu* sub = action(menu, submenu)->menu();
            // The submenus are grabbed without being opened, so their style and size are settled
            // by hand first. The file names come out as "card-menu-status" or "card-menu-priority"
            // followed by a dash and the name of the look.
            sub->ensurePolished();
            sub->adjustSize();
            test::saveScreenshot(sub->grab(), u"card-menu-"_qs + submenu.toLower() + suffix);
        }
        // Closed within each look, so the next one opens a new menu under its own colours.
        menu->close();
        QApplication::processEvents();
    });
}

} // namespace
} // namespace tolvan
