/*
 * Tests the list of cards that are due soon, from stored cards through the model to the rows,
 * badges and mouse handling of the view. Cards are written to the database first and then loaded,
 * and the view reads the time from the fixture's clock, so the wording of the badges does not
 * depend on the day of the run. After that the tests change the board's filter and selection and
 * expect the open view to follow. The last test looks at the badge widget alone, which works from
 * the system time.
 */
#include "support/BoardModelFixture.h"

#include "board_views/DueSoonListModel.h"
#include "board_views/ui/DeadlineBadge.h"
#include "board_views/ui/DueSoonView.h"
#include "look/ui/ThemedLabel.h"
#include "store/TaxonomyRepository.h"
#include "support/RecordingWorkspace.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QListView>
#include <QTest>

namespace tolvan::test {
namespace {

class DueSoonViewTest : public BoardModelFixture {
protected:
    void TearDown() override {
        // The palette belongs to the whole application, so one left over from a screenshot would
        // carry into the next test.
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // Stores a card due the given number of days from the fixture's clock, plus two hours. With 0
    // the deadline is two hours ahead and with -1 it is 22 hours back. The card reaches the board
    // at the next load.
    Card addDue(const QString& name, int days, CardStatus status = CardStatus::inProgress,
                std::optional<QString> projectID = std::nullopt) {
        // Counting up gives each card its own order value, in the order the test adds them.
        Card card = makeCard(name, status, ++order);
        card.deadline = clock.now().addDays(days).addSecs(2 * 3600);
        card.projectID = std::move(projectID);
        storeCard(card);
        return card;
    }
    // The view gets a function, not a fixed time, so it can ask again later. The lambda holds the
    // fixture's pointer, so it must not outlive the test.
    std::function<QDateTime()> now() {
        return [this] { return clock.now(); };
    }
    // Flattens each row to "name | badge text | badge symbol", so one comparison covers the order,
    // the wording and the icon.
    QStringList rows(const DueSoonListModel& list) const {
        QStringList result;
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex index = list.index(row);
            result.append(index.data().toString() + u" | "_qs + index.data(DueSoonListModel::badgeTextRole).toString() +
                          u" | "_qs + index.data(DueSoonListModel::badgeSymbolRole).toString());
        }
        return result;
    }
    int order = 0;
};

TEST_F(DueSoonViewTest, withNothingDueTheViewShowsOnlyItsEmptyState) {
    // Eight days is just past the limit: the next test lists a card due in seven days and leaves
    // out one due in eight.
    addDue(u"Far off"_qs, 8);
    addCard(u"No deadline"_qs);
    ASSERT_TRUE(load());
    DueSoonView view(model.get(), now());
    view.resize(900, 400);
    view.show();
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_TRUE(view.findChild<ThemedLabel*>(u"placeholderTitle"_qs)->isVisible());
    EXPECT_EQ(view.findChild<ThemedLabel*>(u"placeholderTitle"_qs)->text(), u"Nothing due soon"_qs);
}

TEST_F(DueSoonViewTest, listsTheWeeksDeadlinesSoonestFirstAndFollowsTheBoard) {
    awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"p1"_qs, u"Acme"_qs, u"#1BAF7A"_qs}));
    // The cards go in out of date order, so the sorted result cannot come from the order of
    // insertion or the order value.
    addDue(u"In a week"_qs, 7);
    addDue(u"Not listed, eight days"_qs, 8);
    addDue(u"Tomorrow"_qs, 1, CardStatus::waiting, u"p1"_qs);
    addDue(u"Yesterday"_qs, -1, CardStatus::notStarted);
    addDue(u"Today with a long name that the row has to shorten in its middle to keep the status"_qs, 0,
           CardStatus::inProgress, u"p1"_qs);
    addDue(u"In three days"_qs, 3);
    addDue(u"Day after tomorrow"_qs, 2);
    // Would fall within the week, but completed cards are left out, as is the archived one below.
    addDue(u"Done already"_qs, 1, CardStatus::complete);
    Card archived = makeCard(u"Archived"_qs, CardStatus::complete, 99);
    archived.deadline = clock.now();
    archived.archivedAt = clock.now();
    storeCard(archived);
    ASSERT_TRUE(load());

    DueSoonView view(model.get(), now());
    // Watches the model's signals and indexes from here on and aborts the run at the first
    // inconsistency, including during the filter changes further down.
    QAbstractItemModelTester tester(view.listModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view.resize(900, 330);
    view.show();
    ASSERT_FALSE(view.showsEmptyState());
    EXPECT_EQ(
        rows(*view.listModel()),
        (QStringList{u"Yesterday | Overdue by 1 day | exclamationmark.triangle.fill"_qs,
                     u"Today with a long name that the row has to shorten in its middle to keep the status | "
                     u"Due today | clock.badge.exclamationmark"_qs,
                     u"Tomorrow | Due tomorrow | clock.badge.exclamationmark"_qs,
                     u"Day after tomorrow | Due in 2 days | clock.badge.exclamationmark"_qs,
                     u"In three days | Due in 3 days | calendar"_qs, u"In a week | Due in 7 days | calendar"_qs}));
    // Row 2 is the card due tomorrow. The index is a plain one and stays good only while the rows
    // do not move; selecting cards changes their data but not their order.
    const QModelIndex tomorrow = view.listModel()->index(2);
    EXPECT_EQ(tomorrow.data(DueSoonListModel::projectNameRole).toString(), u"Acme"_qs);
    // Yesterday's card has no project, so the colour role gives an invalid QVariant, not some
    // default colour.
    EXPECT_FALSE(view.listModel()->index(0).data(DueSoonListModel::projectColorRole).isValid());

    // A click selects the card and moves the highlight; a double click reveals its folder.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.list()->visualRect(tomorrow).center());
    EXPECT_EQ(model->selectedCardID(), tomorrow.data(DueSoonListModel::cardIDRole).toString());
    EXPECT_TRUE(tomorrow.data(DueSoonListModel::selectedRole).toBool());
    saveScreenshotsInBothLooks(view, u"due-soon"_qs);
    const QModelIndex first = view.listModel()->index(0);
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.list()->visualRect(first).center());
    // Selecting another row has to clear the old highlight too, so that one row at most looks
    // selected.
    EXPECT_FALSE(tomorrow.data(DueSoonListModel::selectedRole).toBool());

    RecordingWorkspace workspace;
    model->setWorkspace(&workspace);
    QTest::mouseDClick(view.list()->viewport(), Qt::LeftButton, {}, view.list()->visualRect(first).center());
    // The reveal may arrive after the double click has returned, hence the wait instead of a
    // direct check.
    EXPECT_TRUE(waitUntil([&] { return !workspace.reveals.isEmpty(); }));

    // The list follows the filter.
    BoardFilter filter = model->filter();
    filter.project = ProjectFilter::project(u"p1"_qs);
    model->setFilter(filter);
    // Two of the listed cards belong to p1: the one due today and the one due tomorrow.
    EXPECT_EQ(view.listModel()->rowCount(), 2);
    filter.visibleStatuses = {CardStatus::complete};
    model->setFilter(filter);
    EXPECT_EQ(view.listModel()->rowCount(), 2) << "every status counts as shown in this list";
    // No card has this project, so the open view has to switch from the list to its empty state.
    filter.project = ProjectFilter::project(u"nothing"_qs);
    model->setFilter(filter);
    EXPECT_TRUE(view.showsEmptyState());
    // The recorder lives on this test's stack while the model belongs to the fixture, so the
    // pointer is taken back before the recorder is destroyed.
    model->setWorkspace(nullptr);
}

TEST_F(DueSoonViewTest, theBadgeTakesNoRoomWithoutADeadline) {
    Card none;
    DeadlineBadge badge(none);
    EXPECT_TRUE(badge.isHidden());
    EXPECT_EQ(badge.sizeHint(), QSize(0, 0));
    Card due;
    // The badge is given no clock, so the deadline is counted from the real time and not from the
    // fixture's.
    due.deadline = QDateTime::currentDateTime().addDays(-3);
    badge.setCard(due);
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.look().text, u"Overdue by 3 days"_qs);
    EXPECT_FALSE(badge.toolTip().isEmpty());
}

} // namespace
} // namespace tolvan::test
