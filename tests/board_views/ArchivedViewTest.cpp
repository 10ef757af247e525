/*
 * Runs the archive list inside a real BoardView over a loaded BoardModel and checks which face it
 * shows as the archive and the filter change. Cards go straight into the store and reach the model
 * with the next load. The switch to archived mode then fills the list and moves the selection, and
 * a click on the clear button writes back to the model's filter.
 */
#include "support/BoardModelFixture.h"

#include "board_views/ArchivedListModel.h"
#include "board_views/ui/ArchivedView.h"
#include "board_views/ui/BoardView.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "store/TaxonomyRepository.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPushButton>

namespace tolvan::test {
namespace {

class ArchivedViewTest : public BoardModelFixture {
protected:
    // The palette belongs to the whole application, so one left set here would carry over into
    // later tests of the same process.
    void TearDown() override {
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // Stores a complete card whose status change and archiving both lie daysAgo days before the
    // fixture's clock. For a missing card the folder is deleted as well, so the disk agrees with
    // the flag.
    Card addArchived(const QString& name, std::optional<QString> projectID, int daysAgo, bool missing = false) {
        Card card = makeCard(name, CardStatus::complete, 0);
        card.projectID = std::move(projectID);
        card.statusChangedAt = clock.now().addDays(-daysAgo);
        card.archivedAt = card.statusChangedAt;
        card.isMissing = missing;
        storeCard(card);
        if (missing)
            QDir(folderPath(name)).removeRecursively();
        return card;
    }
};

TEST_F(ArchivedViewTest, facesFollowTheArchiveAndTheFilterAndClearFiltersKeepsTheRest) {
    ASSERT_TRUE(load());
    {
        // Scoped so that this view is gone before cards are added and the model loads again.
        ArchivedView empty(model.get());
        EXPECT_EQ(empty.face(), ArchivedView::Face::empty);
    }
    awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"pa"_qs, u"Acme"_qs, u"#46B584"_qs}));
    awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"pb"_qs, u"Beta"_qs, u"#5B9CE8"_qs}));
    // The ages are out of order on purpose: 9, 2, 5 and 4 days sort newest first to Newer report,
    // Loose, Lost one, Old report. That is why row 2 below is Lost one.
    addArchived(u"Old report"_qs, u"pa"_qs, 9);
    addArchived(u"Newer report with a rather long name that has to be shortened in its middle"_qs, u"pa"_qs, 2);
    addArchived(u"Lost one"_qs, u"pa"_qs, 5, true);
    addArchived(u"Loose"_qs, std::nullopt, 4);
    addCard(u"Active"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    // Selects an active card first, so that the switch of mode has a selection to move.
    model->setSelectedCardID(model->activeCards().first().id);
    model->setMode(BoardMode::archived);

    BoardView board(model.get());
    board.resize(1000, 500);
    board.show();
    QApplication::processEvents();
    auto* view = board.findChild<ArchivedView*>();
    ASSERT_TRUE(view);
    // Watches the list model from here on and aborts the run if its rows or signals contradict
    // each other while the filter changes.
    QAbstractItemModelTester tester(view->listModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(view->face(), ArchivedView::Face::list);
    ASSERT_EQ(view->listModel()->rowCount(), 4);
    // Newest first; the selection moved from the board's card to the first archived one.
    EXPECT_EQ(view->listModel()->index(0).data().toString().left(12), u"Newer report"_qs);
    EXPECT_EQ(model->selectedCardID(), view->listModel()->index(0).data(ArchivedListModel::cardIDRole).toString());
    const QString label = view->listModel()->index(2).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(label.startsWith(u"Lost one, Acme, completed "_qs)) << label.toStdString();
    EXPECT_TRUE(label.endsWith(u", folder missing"_qs)) << label.toStdString();
    saveScreenshotsInBothLooks(board, u"board-archived"_qs);

    BoardFilter filter = model->filter();
    // Beta has no archived card, so this choice alone empties the list. It still does once the
    // priorities are cleared below.
    filter.project = ProjectFilter::project(u"pb"_qs);
    filter.priorities = {Priority::now};
    filter.visibleStatuses.remove(CardStatus::waiting);
    model->setFilter(filter);
    view = board.findChild<ArchivedView*>();
    EXPECT_EQ(view->face(), ArchivedView::Face::noMatch);
    filter.priorities.clear();
    model->setFilter(filter);
    ASSERT_EQ(view->face(), ArchivedView::Face::noMatch);
    // Gives the click both kinds of filter to deal with: project and search text, which it resets,
    // and priorities and statuses, which it must leave as they are.
    filter.priorities = {Priority::later};
    filter.searchText = u"zzz"_qs;
    model->setFilter(filter);
    view->findChild<QPushButton*>(u"clearFilters"_qs)->click();
    EXPECT_EQ(view->face(), ArchivedView::Face::list);
    EXPECT_EQ(model->filter().project, ProjectFilter::any());
    EXPECT_TRUE(model->filter().searchText.isEmpty());
    EXPECT_EQ(model->filter().priorities, QSet<Priority>{Priority::later});
    EXPECT_FALSE(model->filter().visibleStatuses.contains(CardStatus::waiting));
}

} // namespace
} // namespace tolvan::test
