/*
 * Checks the body of the board window: keyboard selection, the stacking of its strips, scrolling,
 * card menus, sheets and reloads. The pure keyboard functions are tested first on hand-made
 * columns. The fixture then shows a BoardView over a loaded BoardModel, sends it keys or changes
 * the model, and compares the two. Influence runs both ways: keys change the model's selection and
 * the lists scroll after it, while the model opens sheets and a closed sheet clears its state in
 * the model. Cards must be stored before load, and parts filled in before show.
 */
#include "support/BoardModelFixture.h"

#include "board_views/BoardColumnModel.h"
#include "board_views/BoardKeyboard.h"
#include "board_views/BoardWindowSizes.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/BoardView.h"
#include "board_views/ui/CardFaceDelegate.h"
#include "board_views/ui/CardMenu.h"
#include "folders/NewCardModel.h"
#include "platform/SizeScale.h"
#include "store/TaxonomyRepository.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

namespace tolvan::test {
namespace {

using Column = BoardGeometry::Column;

// Runs selectionAfterJump over a column of five cards and a column of one. Jumps are clamped to
// the ends of the column, and a jump that would land on the selected card writes nothing.
TEST(BoardKeyboardTest, theColumnKeysStayInTheSelectedCardsColumn) {
    const BoardGeometry geometry{{Column{CardStatus::notStarted, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs}},
                                  Column{CardStatus::inProgress, {u"x"_qs}}}};
    const struct {
        const char* name;
        std::optional<QString> selected;
        ColumnJump jump;
        // The number of rows a page jump covers. From a, at row 0, a page of 2 lands on c; from d,
        // at row 3, a page of 3 would reach row 6 and stops at e, row 4. A page of 0 counts as 1,
        // so b moves to c.
        qsizetype page;
        // Three outcomes are told apart: no value leaves the selection alone, a SelectionWrite
        // with an id selects that card, and an empty SelectionWrite clears the selection.
        std::optional<SelectionWrite> write;
    } cases[] = {
        {"home", u"c"_qs, ColumnJump::first, 2, SelectionWrite{u"a"_qs}},
        {"end", u"b"_qs, ColumnJump::last, 2, SelectionWrite{u"e"_qs}},
        {"page down", u"a"_qs, ColumnJump::pageDown, 2, SelectionWrite{u"c"_qs}},
        {"page down stops at the end", u"d"_qs, ColumnJump::pageDown, 3, SelectionWrite{u"e"_qs}},
        {"page up stops at the top", u"b"_qs, ColumnJump::pageUp, 3, SelectionWrite{u"a"_qs}},
        {"a page is at least a row", u"b"_qs, ColumnJump::pageDown, 0, SelectionWrite{u"c"_qs}},
        {"home at the top keeps it", u"a"_qs, ColumnJump::first, 2, std::nullopt},
        {"a one-card column keeps it", u"x"_qs, ColumnJump::last, 2, std::nullopt},
        {"no selection takes the first card", std::nullopt, ColumnJump::last, 2, SelectionWrite{u"a"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectionAfterJump(geometry, c.selected, c.jump, c.page), c.write) << c.name;
}

TEST(BoardKeyboardTest, withoutAShownSelectionEveryArrowAndTheFocusTakeTheFirstCard) {
    // The first column is empty, so the first card shown is b in the second column, and that is
    // the card a lost selection falls back to.
    const BoardGeometry geometry{{Column{CardStatus::notStarted, {}}, Column{CardStatus::inProgress, {u"b"_qs}},
                                  Column{CardStatus::waiting, {u"c"_qs, u"d"_qs}}}};
    const BoardGeometry empty{{Column{CardStatus::notStarted, {}}, Column{CardStatus::inProgress, {}}}};
    const struct {
        const char* name;
        // A reference, so each case can pick one of the two boards above, which outlive the table.
        const BoardGeometry& geometry;
        std::optional<QString> selected;
        ArrowDirection direction;
        std::optional<SelectionWrite> write;
    } cases[] = {
        {"no selection", geometry, std::nullopt, ArrowDirection::up, SelectionWrite{u"b"_qs}},
        {"a card the filter hides", geometry, u"hidden"_qs, ArrowDirection::left, SelectionWrite{u"b"_qs}},
        {"no card shown clears the selection", empty, u"hidden"_qs, ArrowDirection::down, SelectionWrite{}},
        {"up at the top row keeps it", geometry, u"c"_qs, ArrowDirection::up, std::nullopt},
        {"left in the leftmost column with cards keeps it", geometry, u"b"_qs, ArrowDirection::left, std::nullopt},
        {"down", geometry, u"c"_qs, ArrowDirection::down, SelectionWrite{u"d"_qs}},
        {"left from row 1 into a shorter column takes its last card", geometry, u"d"_qs, ArrowDirection::left,
         SelectionWrite{u"b"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectionAfterArrow(c.geometry, c.selected, c.direction), c.write) << c.name;

    // With false, focus takes the first card; with true it writes nothing. On a board without
    // cards the write is an empty one, which clears the selection.
    EXPECT_EQ(selectionOnFocus(geometry, false), SelectionWrite{u"b"_qs});
    EXPECT_EQ(selectionOnFocus(geometry, true), std::nullopt);
    EXPECT_EQ(selectionOnFocus(empty, false), SelectionWrite{});
}

// The board window body with parts of the test's own standing in for the filter bar, the update banner and the
// sheets.
class BoardBodyTest : public BoardModelFixture {
protected:
    // The view is a child of the window, yet both have a unique_ptr. The view must go first, since
    // the window would otherwise delete it and its own pointer would delete it again. Both go
    // before the fixture tears down, as the view works on the fixture's model.
    void TearDown() override {
        view.reset();
        window.reset();
        BoardModelFixture::TearDown();
    }
    // The view receives parts when it is built, so a test fills in the factories before calling
    // this. Events are run once, so that the view is laid out when the caller gets it.
    BoardView& show() {
        window = std::make_unique<QWidget>();
        window->resize(1180, 700);
        view = std::make_unique<BoardView>(model.get(), parts, window.get());
        view->resize(window->size());
        window->show();
        QApplication::processEvents();
        return *view;
    }
    // Delivers the key straight to the widget, so the result does not hang on which window the
    // system has made active. The events run afterwards let delayed layout and scrolling settle
    // before the checks.
    static void press(QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }
    // The parent owns the sheet. A bare QDialog is enough here, because Qt itself rejects it on
    // Escape.
    static QDialog* makeSheet(const QString& name, QWidget* parent) {
        auto* sheet = new QDialog(parent);
        sheet->setObjectName(name);
        return sheet;
    }
    // The names of the widgets in the view's layout, top to bottom, banners included.
    QStringList stack() const {
        QApplication::processEvents(); // strips added to a shown view show on the next turn
        QStringList names;
        // A std::function, because the lambda has to call itself for nested layouts. It goes depth
        // first, so the names of a nested layout appear at the place that layout holds in its
        // parent.
        std::function<void(QLayout*)> walk = [&](QLayout* layout) {
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem* item = layout->itemAt(i);
                // Visibility is asked relative to the view, so the answer does not depend on the
                // window being shown. Hidden widgets and spacers add no name.
                if (item->widget() && item->widget()->isVisibleTo(view.get()))
                    names.append(item->widget()->objectName());
                else if (item->layout())
                    walk(item->layout());
            }
        };
        walk(view->layout());
        return names;
    }

    BoardBodyFactories parts;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<BoardView> view;
};

TEST_F(BoardBodyTest, theBodyStacksItsBarBannersAndContentInOrder) {
    addCard(u"one"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    // The factories give their labels no object name, yet the stack below expects boardBar and
    // updateBanner: the view names the widgets it is handed.
    parts.bar = [](BoardModel&, QWidget* parent) { return new QLabel(u"Filters"_qs, parent); };
    parts.updateBanner = [](QWidget* parent) { return new QLabel(u"Update"_qs, parent); };
    show();
    EXPECT_EQ(stack(), (QStringList{u"boardBar"_qs, u"boardBarDivider"_qs, u"updateBanner"_qs, u"board"_qs}));

    model->setErrorMessage(u"The disk is full."_qs);
    model->showNotice(u"Moved."_qs);
    BoardFilter filter = model->filter();
    // Hides the only card, which adds the filtered-empty strip. The update banner comes between it
    // and the notice.
    filter.searchText = u"nothing matches"_qs;
    model->setFilter(filter);
    EXPECT_EQ(stack(), (QStringList{u"boardBar"_qs, u"boardBarDivider"_qs, u"errorBanner"_qs, u"noticeBanner"_qs,
                                    u"updateBanner"_qs, u"filteredEmptyBanner"_qs, u"board"_qs}));
    EXPECT_EQ(view->content()->accessibleName(), u"Board"_qs);
    // 940 by 500 points at the font size of the run.
    EXPECT_EQ(view->minimumSize(), boardMinimumSize(sizeScale()));

    // The other modes: no filtered-empty strip, and not the board content.
    model->setMode(BoardMode::archived);
    EXPECT_EQ(stack(), (QStringList{u"boardBar"_qs, u"boardBarDivider"_qs, u"errorBanner"_qs, u"noticeBanner"_qs,
                                    u"updateBanner"_qs, u"boardContent"_qs}));
    model->setMode(BoardMode::dueSoon);
    EXPECT_FALSE(stack().contains(u"filteredEmptyBanner"_qs));
}

TEST_F(BoardBodyTest, theArrowKeysMoveTheSelectionAndFocusSelectsTheFirstCard) {
    // Two cards in Not Started, none in In Progress and one in Waiting, so that Right has to step
    // over an empty column and land in a shorter one.
    const Card a = addCard(u"a"_qs, CardStatus::notStarted, 1);
    const Card b = addCard(u"b"_qs, CardStatus::notStarted, 2);
    const Card c = addCard(u"c"_qs, CardStatus::waiting, 1);
    ASSERT_TRUE(load());
    show();
    QWidget* board = view->content();
    ASSERT_EQ(board->objectName(), u"board"_qs);
    EXPECT_FALSE(view->boardHasFocus());
    // The window gives the board its first focus as it opens; that selects nothing. Tabbing into it does.
    board->clearFocus();
    EXPECT_FALSE(model->selectedCardID());
    board->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(view->boardHasFocus());
    EXPECT_EQ(model->selectedCardID(), a.id);

    press(board, Qt::Key_Down);
    EXPECT_EQ(model->selectedCardID(), b.id);
    press(board, Qt::Key_Down); // the last row
    EXPECT_EQ(model->selectedCardID(), b.id);
    press(board, Qt::Key_Right); // over the empty In Progress column, to the last card of a shorter one
    EXPECT_EQ(model->selectedCardID(), c.id);
    press(board, Qt::Key_Right); // past the last column with cards
    EXPECT_EQ(model->selectedCardID(), c.id);

    // A selection the filter hides: any arrow goes to the first card shown.
    BoardFilter filter = model->filter();
    // Hides c while it is selected. At row 0 an ordinary Up would change nothing, so arriving at a
    // shows that the rule for hidden selections was applied.
    filter.visibleStatuses.remove(CardStatus::waiting);
    model->setFilter(filter);
    press(board, Qt::Key_Up);
    EXPECT_EQ(model->selectedCardID(), a.id);
}

// The selected card is always in sight in its column: after an arrow into a column scrolled elsewhere, and after a
// move that takes it to the far end of a long column.
TEST_F(BoardBodyTest, theSelectedCardIsScrolledIntoViewByArrowsAndByMoves) {
    QList<Card> left, right;
    // Forty cards make each column longer than the window can show. The index is also the card's
    // position, so card i is expected at row i.
    for (int i = 0; i < 40; ++i) {
        left.append(addCard(u"left %1"_qs.arg(i), CardStatus::notStarted, i));
        right.append(addCard(u"right %1"_qs.arg(i), CardStatus::inProgress, i));
    }
    ASSERT_TRUE(load());
    show();
    // Finds a column by its object name, which is "column-" followed by the stored value of its
    // status. Gives null if there is no such column, which the assertion below catches.
    const auto listOf = [&](CardStatus status) {
        auto* column = view->findChild<BoardColumnView*>(u"column-"_qs + storedValue(status));
        return column ? column->listView() : nullptr;
    };
    CardListView* leftList = listOf(CardStatus::notStarted);
    CardListView* rightList = listOf(CardStatus::inProgress);
    ASSERT_TRUE(leftList && rightList);
    // In sight means that the whole face of the card lies within the viewport; a card cut off at
    // an edge does not count. Events are run first, since the scrolling may wait for a later turn.
    const auto inSight = [](CardListView* list, int row) {
        QApplication::processEvents();
        const QRect face = CardFaceDelegate::faceRect(list->visualRect(list->model()->index(row, 0)));
        return list->viewport()->rect().contains(face);
    };

    // The right column scrolled to its end; the top card of the left column selected. Right selects the right
    // column's top card, which comes into sight.
    rightList->verticalScrollBar()->setValue(rightList->verticalScrollBar()->maximum());
    model->setSelectedCardID(left[0].id);
    ASSERT_TRUE(inSight(leftList, 0));
    // Makes sure the target starts out of sight, as the check after the key press would otherwise
    // prove nothing.
    ASSERT_FALSE(inSight(rightList, 0));
    press(view->content(), Qt::Key_Right);
    ASSERT_EQ(model->selectedCardID(), right[0].id);
    EXPECT_TRUE(inSight(rightList, 0));

    // Moved to the bottom of its column: the list follows it there.
    awaitOrThrow(model->reorder(*model->selectedCard(), BoardModel::ReorderMove::bottom));
    // Runs events before asking, so that the column's model has taken in the move. The row comes
    // out negative if the card is not in that column.
    const auto rowOf = [](CardListView* list, const QString& id) {
        QApplication::processEvents();
        return qobject_cast<const BoardColumnModel*>(list->model())->rowOf(id);
    };
    // Forty cards fill rows 0 to 39, so the bottom is row 39.
    ASSERT_EQ(rowOf(rightList, right[0].id), 39);
    EXPECT_TRUE(inSight(rightList, 39));

    // Moved to the column on the left, whose list shows its top: it lands at its end and comes into sight there.
    leftList->verticalScrollBar()->setValue(0);
    awaitOrThrow(model->moveToAdjacentColumn(ArrowDirection::left));
    const int landed = rowOf(leftList, right[0].id);
    ASSERT_GE(landed, 0);
    EXPECT_TRUE(inSight(leftList, landed)) << landed;
}

// Home, End, Page Up and Page Down move the selection within its column, which scrolls to it; the Menu key and
// Shift+F10 open the selected card's menu at its face.
TEST_F(BoardBodyTest, columnKeysMoveTheSelectionAndTheMenuKeysOpenTheCardsMenu) {
    QList<Card> cards;
    for (int i = 0; i < 40; ++i)
        cards.append(addCard(u"card %1"_qs.arg(i), CardStatus::notStarted, i));
    // A card in a second column, so that a key that wrongly left the first one would have
    // somewhere to go.
    addCard(u"elsewhere"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    show();
    auto* column = view->findChild<BoardColumnView*>(u"column-not_started"_qs);
    ASSERT_TRUE(column);
    CardListView* list = column->listView();
    // Looks up whichever card is selected at the time of the call, so the same helper serves after
    // each key.
    const auto rowOf = [&] { return column->columnModel()->rowOf(model->selectedCardID().value_or(QString())); };
    const auto inSight = [&] {
        QApplication::processEvents();
        const QRect face = CardFaceDelegate::faceRect(list->visualRect(column->columnModel()->index(rowOf())));
        return list->viewport()->rect().contains(face);
    };
    QWidget* board = view->content();
    model->setSelectedCardID(cards[0].id);

    press(board, Qt::Key_End);
    EXPECT_EQ(rowOf(), 39);
    EXPECT_TRUE(inSight());
    press(board, Qt::Key_Home);
    EXPECT_EQ(rowOf(), 0);
    EXPECT_TRUE(inSight());
    press(board, Qt::Key_PageDown);
    // How many rows make a page depends on the window and the font, so it is measured by a first
    // jump from row 0. With a page of 6 the rows go 0, 6, 12 and back to 6. The step back lands on
    // page only while 2 * page is at most 39.
    const int page = rowOf();
    EXPECT_GT(page, 1);
    EXPECT_TRUE(inSight());
    press(board, Qt::Key_PageDown);
    EXPECT_EQ(rowOf(), std::min(39, 2 * page));
    press(board, Qt::Key_PageUp);
    EXPECT_EQ(rowOf(), page);
    press(board, Qt::Key_End);
    press(board, Qt::Key_PageDown); // at the end it stays
    EXPECT_EQ(rowOf(), 39);

    // The events are built by hand here, because press sends no modifiers and F10 needs Shift.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(board, &event);
        QApplication::processEvents();
        // The menu has to open without blocking the key handler, as the test reads it right after
        // one turn of events.
        QMenu* menu = column->cardMenu()->openMenu();
        ASSERT_TRUE(menu) << key;
        EXPECT_TRUE(menu->isVisible());
        // Row 39 is the selected card, left there by the End key above.
        const QRect face = CardFaceDelegate::faceRect(list->visualRect(column->columnModel()->index(39)));
        // At the face: beside its leading edge (the screen may move it up to fit).
        const QRect shown(list->viewport()->mapToGlobal(face.topLeft()), face.size());
        EXPECT_GE(menu->pos().x(), shown.left());
        EXPECT_LE(menu->pos().x(), shown.left() + 40);
        // Closed before the next round, so that the second key has to open a menu of its own.
        menu->close();
        QApplication::processEvents();
    }
}

// Right has a card to go to in In Progress, but that card has no project and so lies in another
// lane. Alpha's lane has no card there, and the selection must stay where it is.
TEST_F(BoardBodyTest, onTheGroupedBoardTheArrowsStayInTheSelectedCardsLane) {
    // The project goes in first, because the card stored next refers to it by id.
    awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"P"_qs, u"Alpha"_qs, u"#3366CC"_qs}));
    Card mine = makeCard(u"mine"_qs, CardStatus::notStarted, 1);
    mine.projectID = u"P"_qs;
    storeCard(mine);
    addCard(u"other lane"_qs, CardStatus::inProgress, 1); // no project
    ASSERT_TRUE(load());
    model->setGroupByProject(true);
    model->setSelectedCardID(mine.id);
    show();
    press(view->content(), Qt::Key_Right);
    EXPECT_EQ(model->selectedCardID(), mine.id);
}

TEST_F(BoardBodyTest, theNewCardSheetFollowsTheBoardAndAnyDismissalLeavesNothingPending) {
    ASSERT_TRUE(load());
    // Keeps the inputs the view passed to the factory, so the test can use the sheet's callbacks.
    // Its card refers to the model's own NewCardModel, as the comparison of addresses below shows,
    // so it must not be used once the model has dropped that card.
    std::optional<NewCardSheetInputs> built;
    parts.newCardSheet = [&](BoardModel&, NewCardSheetInputs inputs, QWidget* parent) {
        built.emplace(inputs);
        return makeSheet(u"newCard"_qs, parent);
    };
    show();
    EXPECT_FALSE(view->newCardSheet());

    // The model takes ownership of the new card, and having one is what opens the sheet. Setting
    // null closes it again.
    model->setNewCard(std::make_unique<NewCardModel>(newCardLocation.get()));
    ASSERT_TRUE(view->newCardSheet());
    ASSERT_TRUE(built);
    EXPECT_EQ(&built->card, model->newCard());
    EXPECT_FALSE(built->isCreating);
    EXPECT_EQ(view->newCardSheet()->windowModality(), Qt::WindowModal);
    // The model learns of the attached sheet on a later turn, hence the wait here and again after
    // it closes.
    ASSERT_TRUE(waitUntil([&] { return model->hasAttachedSheet(); }));

    // Escape: the sheet goes, nothing stays pending, and the board takes the keyboard.
    press(view->newCardSheet(), Qt::Key_Escape);
    EXPECT_FALSE(view->newCardSheet());
    EXPECT_EQ(model->newCard(), nullptr);
    EXPECT_TRUE(view->boardHasFocus());
    EXPECT_TRUE(waitUntil([&] { return !model->hasAttachedSheet(); }));

    // The sheet's Cancel, and the board closing it itself.
    model->setNewCard(std::make_unique<NewCardModel>(newCardLocation.get()));
    ASSERT_TRUE(view->newCardSheet());
    // Runs the callback a sheet's Cancel button would run. The results are checked without a turn
    // of events, so the card and the sheet must both be gone when it returns.
    built->cancel();
    EXPECT_EQ(model->newCard(), nullptr);
    EXPECT_FALSE(view->newCardSheet());
    model->setNewCard(std::make_unique<NewCardModel>(newCardLocation.get()));
    // A QPointer turns null if the dialog is deleted, so the check below accepts a sheet that is
    // deleted as well as one that is just hidden.
    QPointer<QDialog> sheet = view->newCardSheet();
    model->setNewCard(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
}

TEST_F(BoardBodyTest, theProjectsAndTagsSheetFollowsItsFlag) {
    ASSERT_TRUE(load());
    std::function<void()> dismiss;
    parts.projectsAndTagsSheet = [&](BoardModel&, std::function<void()> close, QWidget* parent) {
        // Replaced each time a sheet is built, so the call at the end of the test acts on the
        // second sheet and not on the closed one.
        dismiss = std::move(close);
        return makeSheet(u"projectsAndTags"_qs, parent);
    };
    show();
    model->setManagingTaxonomy(true);
    ASSERT_TRUE(view->projectsAndTagsSheet());
    view->projectsAndTagsSheet()->close(); // its window's close button
    QApplication::processEvents();
    // Closing the window has to reset the flag too. If it stayed true, setting it to true again
    // below would change nothing that could open a second sheet.
    EXPECT_FALSE(model->isManagingTaxonomy());
    EXPECT_FALSE(view->projectsAndTagsSheet());

    model->setManagingTaxonomy(true);
    ASSERT_TRUE(view->projectsAndTagsSheet());
    dismiss();
    EXPECT_FALSE(model->isManagingTaxonomy());
    EXPECT_FALSE(view->projectsAndTagsSheet());
}

TEST_F(BoardBodyTest, theAppBecomingActiveReloadsUnlessALoadRuns) {
    ASSERT_TRUE(load());
    show();
    // Showing the window made the app active: that load runs first.
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    // Counts the loads that start. The signal comes at the start and at the end of a load, so
    // isLoading is asked to tell the two apart.
    int loads = 0;
    QObject::connect(model.get(), &BoardModel::isLoadingChanged, [&] {
        if (model->isLoading())
            ++loads;
    });
    // Emits Qt's own signal by hand, so the test does not depend on the system really switching
    // applications.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    // Waits for the load to have started and ended. Waiting for not loading alone could succeed
    // before it had begun.
    ASSERT_TRUE(waitUntil([&] { return loads == 1 && !model->isLoading(); }));

    auto running = model->reload();
    // The second activation must arrive while this reload is under way, so the test waits until
    // the model says it is loading.
    ASSERT_TRUE(waitUntil([&] { return model->isLoading(); }));
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    await(std::move(running));
    // Gives a load wrongly started by the second activation a turn in which to begin and be
    // counted.
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    // One load from the first activation and one from the explicit reload. A count of 3 would mean
    // that the activation during the reload had started another.
    EXPECT_EQ(loads, 2);
}

} // namespace
} // namespace tolvan::test
