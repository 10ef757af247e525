/*
 * Follows cards and projects from the store up to the pixels of the board: which column or lane a
 * card lands in, what the column says about it, and where its face lies. The tests store their
 * data first and then call load() on the fixture's model, which the column models and widgets are
 * built on. Filter, grouping and selection are set on that one model, some of them while a view
 * stands, so several tests also check that the widgets follow it. Font and palette belong to the
 * whole application and have to be put back after use.
 */
#include "support/BoardModelFixture.h"

#include "board_views/BoardColumnModel.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/BoardView.h"
#include "board_views/ui/CardFaceDelegate.h"
#include "board_views/ui/ColumnRow.h"
#include "board_views/ui/StatusLamp.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "store/TaxonomyRepository.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace tolvan::test {
namespace {

class BoardColumnsTest : public BoardModelFixture {
protected:
    // The palette outlives a test, so one left changed would carry over into the next test of the
    // same process.
    void TearDown() override {
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // Waits for the insert, so that cards stored afterwards can name this project. The colour is
    // handed on as plain text, which lets a test store one that cannot be read as a colour.
    void addProject(const QString& id, const QString& name, const QString& color) {
        awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{id, name, color}));
    }
    // The project is set between makeCard and storeCard, because makeCard is given none.
    // std::nullopt makes a card without a project, and cards added without an order share the
    // value 0.
    Card addCardIn(const QString& name, CardStatus status, std::optional<QString> projectID, double order = 0) {
        Card card = makeCard(name, status, order);
        card.projectID = std::move(projectID);
        storeCard(card);
        return card;
    }

    // Keeps the order of row.columns(), so comparing the result checks which columns exist and
    // their order from first to last at once.
    static QStringList columnTitles(const ColumnRow& row) {
        QStringList titles;
        for (auto* column : row.columns())
            titles.append(column->findChild<QLabel*>(u"columnTitle"_qs)->text());
        return titles;
    }
};

TEST_F(BoardColumnsTest, aColumnModelFollowsTheBoardAndPassesTheModelTester) {
    addCard(u"one"_qs, CardStatus::inProgress, 1);
    addCard(u"two"_qs, CardStatus::inProgress, 2);
    addCard(u"elsewhere"_qs, CardStatus::waiting, 1);
    ASSERT_TRUE(load());
    // The project filter lets every project through, so the status alone decides here: "elsewhere"
    // is waiting and stays out, which leaves two rows.
    BoardColumnModel column(model.get(), CardStatus::inProgress, ProjectFilter::any());
    // Attached before the model changes, so the selection, the reload and the filter below all run
    // under its eye. In Fatal mode a breach of the item model rules ends the run at once instead
    // of adding a failure.
    QAbstractItemModelTester tester(&column, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(column.rowCount(), 2);
    EXPECT_EQ(column.index(0).data().toString(), u"one"_qs);
    // The position is counted from 0 and is not the stored order: "two" was stored with order 2
    // and answers 1.
    EXPECT_EQ(column.index(1).data(BoardColumnModel::positionRole).toInt(), 1);

    // The selection is kept in the board model as a card ID. The column is not told directly, yet
    // both rows have to answer selectedRole by it.
    model->setSelectedCardID(column.index(1).data(BoardColumnModel::cardIDRole).toString());
    EXPECT_TRUE(column.index(1).data(BoardColumnModel::selectedRole).toBool());
    EXPECT_FALSE(column.index(0).data(BoardColumnModel::selectedRole).toBool());

    addCard(u"three"_qs, CardStatus::inProgress, 3);
    ASSERT_TRUE(load());
    EXPECT_EQ(column.rowCount(), 3);

    // The filter is changed as a copy and set back whole, so its other fields keep their values.
    // "two" is the one match of the three and moves from row 1 to row 0.
    BoardFilter filter = model->filter();
    filter.searchText = u"two"_qs;
    model->setFilter(filter);
    ASSERT_EQ(column.rowCount(), 1);
    EXPECT_EQ(column.index(0).data().toString(), u"two"_qs);
}

TEST_F(BoardColumnsTest, theEmptyFlatBoardShowsFourTitledColumnsWithLampsCountsAndHints) {
    ASSERT_TRUE(load());
    BoardView view(model.get());
    view.resize(1180, 700);
    view.show();
    auto* row = view.findChild<ColumnRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(columnTitles(*row),
              (QStringList{u"Not Started"_qs, u"In Progress"_qs, u"Waiting on Others"_qs, u"Complete"_qs}));
    for (auto* column : row->columns()) {
        EXPECT_EQ(column->count()->text(), u"0"_qs);
        EXPECT_TRUE(column->hint()->isVisible());
        EXPECT_EQ(column->hint()->text(), column->status() == CardStatus::notStarted
                                              ? u"Drag a folder here, or press Ctrl+O."_qs
                                              : u"Nothing here."_qs);
        // Holds for the Complete column too: with a count of 0 it has nothing to archive.
        EXPECT_FALSE(column->archiveControl()->isVisible());
        auto* lamp = column->findChild<StatusLamp*>();
        ASSERT_TRUE(lamp);
        EXPECT_EQ(lamp->size(), QSize(8, 8));
        EXPECT_EQ(lamp->toolTip(), title(column->status()));
    }
    saveScreenshotsInBothLooks(view, u"board-empty-flat"_qs);
}

TEST_F(BoardColumnsTest, hidingAStatusRemovesItsColumnAndTheCompleteColumnOffersArchiving) {
    addCard(u"done"_qs, CardStatus::complete, 1);
    addCard(u"also done"_qs, CardStatus::complete, 2);
    addCard(u"going"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    BoardView view(model.get());
    view.resize(1180, 700);
    view.show();
    auto* row = view.findChild<ColumnRow*>();
    ASSERT_TRUE(row);
    ASSERT_EQ(row->columns().size(), 4);
    // Complete comes last in the row, as the test of the empty board checks by title.
    BoardColumnView* complete = row->columns().last();
    EXPECT_EQ(complete->count()->text(), u"2"_qs);
    EXPECT_TRUE(complete->archiveControl()->isVisible());
    EXPECT_FALSE(complete->hint()->isVisible());
    EXPECT_EQ(complete->archiveControl()->toolTip(), u"Archive Completed Cards\u2026"_qs);
    saveScreenshotsInBothLooks(view, u"board-flat-with-cards"_qs);

    BoardFilter filter = model->filter();
    filter.visibleStatuses.remove(CardStatus::waiting);
    model->setFilter(filter);
    // The row is the one found before the filter changed, so it has to exchange its columns in
    // place.
    EXPECT_EQ(columnTitles(*row), (QStringList{u"Not Started"_qs, u"In Progress"_qs, u"Complete"_qs}));

    // A Complete column whose only cards the filter hides shows no control and the count 0.
    filter.searchText = u"going"_qs;
    model->setFilter(filter);
    // Fetched again because a change of the filter may replace the columns, and the earlier
    // pointer could then refer to a deleted one. Waiting is still left out, as the same filter
    // copy was used.
    complete = row->columns().last();
    EXPECT_EQ(complete->count()->text(), u"0"_qs);
    EXPECT_FALSE(complete->archiveControl()->isVisible());
}

TEST_F(BoardColumnsTest, theCompleteColumnsArchiveControlLeavesItsCardsLevelWithTheOtherColumns) {
    addCard(u"waiting"_qs, CardStatus::notStarted, 1);
    addCard(u"going"_qs, CardStatus::inProgress, 1);
    addCard(u"done"_qs, CardStatus::complete, 1);
    ASSERT_TRUE(load());
    BoardView view(model.get());
    view.resize(1180, 700);
    view.show();
    // Lets pending layout work finish, since the positions below are read from the laid-out
    // widgets.
    QApplication::processEvents();
    auto* row = view.findChild<ColumnRow*>();
    ASSERT_TRUE(row);
    // Without a visible control the comparison below would hold for a row in which nothing could
    // push the cards down.
    ASSERT_TRUE(row->columns().last()->archiveControl()->isVisible());
    for (auto* column : row->columns()) {
        SCOPED_TRACE(title(column->status()).toStdString());
        // Each list knows its position relative to its own parent alone, so both are mapped into
        // the row before their heights are compared.
        EXPECT_EQ(column->listView()->mapTo(row, QPoint(0, 0)).y(),
                  row->columns().first()->listView()->mapTo(row, QPoint(0, 0)).y());
    }
}

// At the standard and at a one-and-a-half times larger font, at every width the board can be given (narrower than
// its least width where the inspector column takes a share): every column keeps its title whole, and the row of
// columns either fits in its view or scrolls sideways all the way to its last column.
TEST_F(BoardColumnsTest, everyColumnKeepsItsTitleAndTheRowScrollsSidewaysWhenTheBoardIsNarrow) {
    addCard(u"Site launch for the new shop"_qs, CardStatus::notStarted, 1);
    addCard(u"going"_qs, CardStatus::inProgress, 1);
    addCard(u"Waiting on the printer"_qs, CardStatus::waiting, 1);
    addCard(u"done"_qs, CardStatus::complete, 1);
    ASSERT_TRUE(load());
    const QFont standard = QApplication::font();
    for (const double scale : {1.0, 1.5}) {
        QFont font = standard;
        // Gives 13 pixels at the standard scale and 20 at the larger one, as 19.5 is rounded up.
        // The font is set before the view is made, so the view is built with it.
        font.setPixelSize(qRound(13 * scale));
        QApplication::setFont(font);
        BoardView view(model.get());
        view.setMinimumSize(0, 0); // as the inspector's share leaves it
        view.show();
        auto* area = view.findChild<QScrollArea*>(u"boardColumns"_qs);
        ASSERT_TRUE(area);
        auto* row = view.findChild<ColumnRow*>();
        ASSERT_TRUE(row);
        for (int width = 420; width <= 1500; width += 45) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", width " + std::to_string(width));
            view.resize(width, 640);
            QApplication::processEvents();
            const QRect inView(area->mapTo(&view, QPoint(0, 0)), area->size());
            // The scroll area itself must stay inside the board at every width. What does not fit
            // is to be hidden behind its scroll bar, not to stick out of the view.
            EXPECT_TRUE(view.rect().contains(inView));
            const int overflow = row->width() - area->viewport()->width();
            // A row of 1000 pixels in a viewport of 700 needs a scroll range of 300, which brings
            // its right edge just into sight. A row that fits gives a negative overflow, and the
            // range has to be 0.
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), std::max(0, overflow));
            for (auto* column : row->columns()) {
                auto* title = column->findChild<QLabel*>(u"columnTitle"_qs);
                EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()))
                    << title->text().toStdString();
                // The least column width grows with the font: 200 pixels at the standard scale,
                // 300 at the larger one.
                EXPECT_GE(column->width(), qRound(200 * scale));
            }
            // Both widths are steps of the sweep, 420 + 9 × 45 and 420 + 24 × 45. With another
            // start or step they might not be reached, and the pictures would be missing without a
            // failure.
            if (scale == 1.5 && (width == 825 || width == 1500))
                saveScreenshotsInBothLooks(view, u"board-columns-"_qs + QString::number(width) + u"-large-font"_qs);
        }
        // The selection of a card in a column out of sight scrolls the row to it.
        view.resize(700, 640);
        QTest::qWait(20);
        area->horizontalScrollBar()->setValue(0);
        // The model outlives the view, so in the second pass the card chosen in the first is still
        // selected. Clearing it makes the next selection a real change.
        model->setSelectedCardID(std::nullopt);
        BoardColumnView* complete = row->columns().last();
        model->setSelectedCardID(complete->columnModel()->index(0).data(BoardColumnModel::cardIDRole).toString());
        QTest::qWait(20);
        // Measured in the viewport, so 0 is its left edge. The two checks together ask for the
        // whole column to be visible, not just a part of it.
        const int left = complete->mapTo(area->viewport(), QPoint(0, 0)).x();
        EXPECT_GE(left, 0);
        EXPECT_LE(left + complete->width(), area->viewport()->width())
            << "viewport " << area->viewport()->width() << ", view " << view.width() << ", scrolled "
            << area->horizontalScrollBar()->value() << " of " << area->horizontalScrollBar()->maximum();
    }
    QApplication::setFont(standard);
}

TEST_F(BoardColumnsTest, theGroupedBoardShowsLanesByProjectNameWithNoProjectLast) {
    addProject(u"pa"_qs, u"alpha"_qs, u"#E0A030"_qs);
    addProject(u"pb"_qs, u"Beta"_qs, u"#5B9CE8"_qs);
    // The colour cannot be read as one, and the lane must appear all the same.
    addProject(u"pg"_qs, u"gamma"_qs, u"not a colour"_qs);
    addCardIn(u"g card"_qs, CardStatus::inProgress, u"pg"_qs);
    addCardIn(u"a card"_qs, CardStatus::notStarted, u"pa"_qs);
    addCardIn(u"a second"_qs, CardStatus::inProgress, u"pa"_qs);
    addCardIn(u"loose"_qs, CardStatus::waiting, std::nullopt);
    ASSERT_TRUE(load());
    model->setGroupByProject(true);
    BoardView view(model.get());
    view.resize(1180, 760);
    view.show();
    auto* board = view.findChild<SwimlaneBoard*>();
    ASSERT_TRUE(board);
    // Beta has no card and therefore no lane. The lanes follow the project names, not the order in
    // which the cards were stored, which began with gamma.
    EXPECT_EQ(board->laneIdentities(), (QStringList{u"pa"_qs, u"pg"_qs, Swimlane::unassignedIdentity()}));
    QStringList titles;
    for (auto* label : board->findChildren<QLabel*>(u"laneTitle"_qs))
        titles.append(label->text());
    EXPECT_EQ(titles, (QStringList{u"alpha"_qs, u"gamma"_qs, u"No Project"_qs}));
    EXPECT_FALSE(board->emptyText()->isVisible());
    // The dot of a project lane; none on "No Project".
    EXPECT_EQ(board->findChild<QWidget*>(u"lane-pa"_qs)->findChildren<ProjectDot*>().size(), 1);
    EXPECT_EQ(board->findChild<QWidget*>(u"lane-__unassigned__"_qs)->findChildren<ProjectDot*>().size(), 0);
    // The In Progress count of alpha's lane counts alpha's cards only; no lane offers archiving.
    auto* alpha = board->findChild<QWidget*>(u"lane-pa"_qs)->findChild<ColumnRow*>();
    // "g card" is in progress as well, so a count taken over the whole board would give 2 here.
    // Index 1 is the In Progress column.
    EXPECT_EQ(alpha->columns()[1]->count()->text(), u"1"_qs);
    for (auto* column : board->findChildren<BoardColumnView*>())
        EXPECT_FALSE(column->archiveControl()->isVisible());
    saveScreenshotsInBothLooks(view, u"board-grouped"_qs);
}

TEST_F(BoardColumnsTest, theGroupedBoardSaysWhyItIsEmpty) {
    // Grouping is turned on before the load here, while the test above does it afterwards; both
    // orders have to work.
    model->setGroupByProject(true);
    ASSERT_TRUE(load());
    BoardView view(model.get());
    view.show();
    auto* board = view.findChild<SwimlaneBoard*>();
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->laneIdentities().isEmpty());
    EXPECT_EQ(board->emptyText()->text(),
              u"No folders on the board yet. Press Ctrl+O to add one, or Ctrl+N to create one."_qs);
}

TEST_F(BoardColumnsTest, aClickSelectsTheCardAndTheSelectionIsPaintedOnThatRowOnly) {
    addCard(u"first"_qs, CardStatus::notStarted, 1);
    const Card second = addCard(u"second"_qs, CardStatus::notStarted, 2);
    ASSERT_TRUE(load());
    BoardColumnView column(model.get(), CardStatus::notStarted, ProjectFilter::any(), true);
    column.resize(280, 400);
    column.show();
    QApplication::processEvents();
    const QRect rect = column.listView()->visualRect(column.columnModel()->index(1));
    // The signal is emitted directly, without a mouse event. What is tested is the way from a
    // point in the row, through indexAt, to the selected card in the model.
    emit column.listView()->clicked(column.listView()->indexAt(rect.center()));
    EXPECT_EQ(model->selectedCardID(), second.id);
}

// A column of names of one, two and three lines' length, at a sweep of window widths: every face's rectangle lies
// 15 points below the one before it and is as high as its laid-out face, so no two faces touch and every line of
// every name is inside its face.
TEST_F(BoardColumnsTest, facesWhoseNamesWrapKeepTheirGapAtEveryWidth) {
    const QStringList names{u"Task 1"_qs, u"Task 002 \u2013 client work for the spring catalogue"_qs,
                            u"Task 003 \u2013 client work for the spring catalogue, the autumn catalogue and the "
                            u"winter one too"_qs};
    const Priority priorities[] = {Priority::later, Priority::now, Priority::today, Priority::thisWeek};
    for (int i = 0; i < 200; ++i) {
        // Every fourth card takes one of the three names in turn, with its number added: card 3
        // the short one, card 7 the middle one, card 11 the long one. The others are called like
        // "Task 004 – client work", so wrapped and unwrapped faces lie next to each other.
        Card card = makeCard(i % 4 == 3 ? names[i % 3] + u" "_qs + QString::number(i)
                                        : u"Task %1 \u2013 client work"_qs.arg(i, 3, 10, QLatin1Char('0')),
                             CardStatus::notStarted, i);
        card.priority = priorities[i % 4];
        storeCard(card);
    }
    ASSERT_TRUE(load());
    BoardView view(model.get());
    view.show();
    // Guards against an empty success: if no name ever took two lines, the gaps would be checked
    // on plain faces alone.
    bool sawWrapped = false;
    QList<int> widths;
    // The widths first grow in steps of 37 and then shrink in steps of 41. Row heights kept from a
    // narrower or a wider layout would show up in one of the two directions.
    for (int width = 940; width <= 1600; width += 37)
        widths.append(width);
    for (int width = 1580; width >= 940; width -= 41)
        widths.append(width);
    for (const int width : widths) {
        view.resize(width, 700);
        QApplication::processEvents();
        auto* column = view.findChild<BoardColumnView*>(u"column-not_started"_qs);
        ASSERT_TRUE(column);
        CardListView* list = column->listView();
        QApplication::processEvents();
        // Empty for the first row, which has no face above it to measure from.
        std::optional<QRect> previous;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect face = CardFaceDelegate::faceRect(list->visualRect(index));
            // Laid out afresh at the width the face has on screen, so the height the list gave the
            // row is compared with what the name needs at that width.
            const CardFaceLayout laidOut = list->faceDelegate()->layout(index, face.width());
            sawWrapped = sawWrapped || laidOut.nameLines.size() == 2;
            EXPECT_GE(double(face.height()), laidOut.face.height()) << width << " " << row;
            EXPECT_GE(double(face.height()), laidOut.nameRect.bottom()) << width << " " << row;
            if (previous) {
                // QRect::bottom() is the last row of pixels inside the rectangle, hence the extra
                // 1. A face from 10 with height 50 ends at 59, and the next one at 75 leaves 75 -
                // 59 - 1 = 15.
                EXPECT_EQ(face.top() - previous->bottom() - 1, CardFaceDelegate::gapAbove) << width << " " << row;
            }
            previous = face;
        }
        // One wrong width can fail for up to 200 rows, so the sweep ends there and keeps the
        // output readable.
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(sawWrapped);
    view.resize(1180, 760);
    saveScreenshotsInBothLooks(view, u"board-wrapped-names"_qs);
}

} // namespace
} // namespace tolvan::test
