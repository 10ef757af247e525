/*
 * Works the board view through signals, key presses and button clicks, and reads the outcome from
 * the board model. A test loads the model, calls show() to build the view on it, and only then
 * looks up columns and dialogs. The questions about dropped files and archiving go together with a
 * pending entry in the model: answering or dismissing one has to clear both. Changes that reach
 * the store arrive later, so the tests wait for them with waitUntil instead of reading at once.
 */
#include "support/BoardModelFixture.h"

#include "board_views/ui/ArchivedView.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/BoardView.h"
#include "board_views/ui/ColumnRow.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

namespace tolvan::test {
namespace {

// The board view's actions reach the board model: drops, the archive of completed cards with its confirmation, the
// notice's Undo, the dropped-files and removal confirmations.
class BoardViewActionsTest : public BoardModelFixture {
protected:
    void SetUp() override {
        BoardModelFixture::SetUp();
        // Sized after the fixture is ready and before show(), which gives the view the size of
        // this window.
        window.resize(1180, 700);
    }
    void TearDown() override {
        // The view goes before the fixture is torn down, because it was built on the fixture's
        // model. Deleting it also takes it off the window's list of children, so the window does
        // not delete it a second time.
        view.reset();
        BoardModelFixture::TearDown();
    }
    // The view is made before the window is shown, because a child added to a visible window stays
    // hidden until it is shown itself. The window has no layout, so the view is resized by hand.
    BoardView& show() {
        view = std::make_unique<BoardView>(model.get(), &window);
        window.show();
        view->resize(window.size());
        QApplication::processEvents();
        return *view;
    }
    // Searches anew on each call, as a change of the filter may replace the columns. Gives nullptr
    // for a status without a column, so callers check the result first.
    BoardColumnView* column(CardStatus status) const {
        for (auto* column : view->findChildren<BoardColumnView*>()) {
            if (column->status() == status)
                return column;
        }
        return nullptr;
    }
    // Sends the key straight to the widget, so the test does not depend on which window has the
    // focus. The events that follow from it are handled before this returns.
    static void press(QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }
    static QStringList buttonTexts(QMessageBox* box) {
        QStringList texts;
        for (QAbstractButton* button : box->buttons())
            texts.append(button->text());
        return texts;
    }

    QWidget window;
    std::unique_ptr<BoardView> view;
};

TEST_F(BoardViewActionsTest, aCardDroppedOnAnotherColumnIsStoredThereAtTheSlot) {
    const Card moving = addCard(u"moving"_qs, CardStatus::notStarted, 1);
    const Card first = addCard(u"first"_qs, CardStatus::inProgress, 1);
    addCard(u"second"_qs, CardStatus::inProgress, 2);
    ASSERT_TRUE(load());
    show();
    BoardColumnView* inProgress = column(CardStatus::inProgress);
    ASSERT_TRUE(inProgress);
    BoardModel::DroppedItems items;
    items.cardIDs.append(moving.id);
    // Slot 1 lies between "first" at 0 and "second" at 1, so the moved card has to push "second"
    // down to 2.
    emit inProgress->listView()->dropped(items, Qt::MoveAction, 1);
    ASSERT_TRUE(
        waitUntil([&] { return model->columnCards(CardStatus::inProgress, ProjectFilter::any()).size() == 3; }));
    QStringList order;
    for (const Card& card : model->columnCards(CardStatus::inProgress, ProjectFilter::any()))
        order.append(card.displayName);
    EXPECT_EQ(order, (QStringList{u"first"_qs, u"moving"_qs, u"second"_qs}));

    // A column made after a change of the filter hands its drops on too.
    BoardFilter filter = model->filter();
    filter.visibleStatuses.remove(CardStatus::waiting);
    model->setFilter(filter);
    // Taking the status out and putting it back makes the board build a new Waiting column, which
    // needs its own connection for drops.
    filter.visibleStatuses.insert(CardStatus::waiting);
    model->setFilter(filter);
    QApplication::processEvents();
    BoardColumnView* waiting = column(CardStatus::waiting);
    ASSERT_TRUE(waiting);
    BoardModel::DroppedItems again;
    again.cardIDs.append(first.id);
    // The column is empty, so its hint takes the drop in place of the list, and the sole slot is
    // 0.
    emit waiting->hint()->dropped(again, Qt::MoveAction, 0);
    EXPECT_TRUE(waitUntil([&] { return model->columnCards(CardStatus::waiting, ProjectFilter::any()).size() == 1; }));
}

TEST_F(BoardViewActionsTest, looseFilesAskForTheirFolderAndEveryDismissalLeavesNothingPending) {
    ASSERT_TRUE(load());
    QDir().mkpath(folderPath(u"Reports"_qs));
    const QString file = folderPath(u"Reports"_qs) + u"/notes.txt"_qs;
    QFile(file).open(QIODevice::WriteOnly);
    QList<BoardModel::DropFolderPanel> panels;
    // Stands in for the folder panel: it records what it was asked and answers with the folder
    // suggested to it, as if the user had accepted that at once.
    model->setDropFolderPicker([&](BoardModel::DropFolderPanel panel) -> QCoro::Task<std::optional<QUrl>> {
        panels.append(panel);
        co_return panel.directory;
    });
    show();

    // A file dropped from the file manager on the empty hint of Waiting on Others, as a real drop event.
    BoardColumnView* waiting = column(CardStatus::waiting);
    ASSERT_TRUE(waiting && waiting->hint()->isVisible());
    auto dropFile = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(waiting->hint(), &enter);
        // Copy and move are both offered, so the copy is the hint's own choice. The data may live
        // on the stack because sendEvent returns after the event has been handled.
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(waiting->hint(), &drop);
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction); // the file manager keeps its file
    };
    dropFile();
    ASSERT_TRUE(waitUntil([&] { return view->droppedFilesDialog() != nullptr; }));
    QMessageBox* box = view->droppedFilesDialog();
    EXPECT_EQ(box->text(), u"Add \u201CReports\u201D to the board?"_qs);
    EXPECT_EQ(buttonTexts(box), (QStringList{u"Choose Folder\u2026"_qs, u"Cancel"_qs}));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // The drop stays pending while the question is open; nothing is added to the board before the
    // answer.
    EXPECT_EQ(model->pendingFileDrops().size(), 1);

    // Escape: nothing is pending any more, and the question does not come back.
    press(box, Qt::Key_Escape);
    EXPECT_TRUE(model->pendingFileDrops().isEmpty());
    EXPECT_FALSE(view->droppedFilesDialog());

    // The board clears its list itself: the question goes.
    dropFile();
    ASSERT_TRUE(waitUntil([&] { return view->droppedFilesDialog() != nullptr; }));
    // A QPointer turns null when its dialog is deleted, so the check below can accept a box that
    // is gone as well as one that is merely hidden.
    QPointer<QMessageBox> shown = view->droppedFilesDialog();
    model->setPendingFileDrops({});
    QApplication::processEvents();
    EXPECT_FALSE(view->droppedFilesDialog());
    EXPECT_TRUE(!shown || !shown->isVisible());

    // "Choose Folder…": the drops shown reach the folder panel, though the closing dialog emptied the list.
    dropFile();
    ASSERT_TRUE(waitUntil([&] { return view->droppedFilesDialog() != nullptr; }));
    view->droppedFilesDialog()->findChild<QPushButton*>(u"confirm"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return model->activeCards().size() == 1; }));
    ASSERT_EQ(panels.size(), 1);
    // The panel starts in the folder that holds the dropped file, not at the file itself.
    EXPECT_EQ(panels.front().directory, QUrl::fromLocalFile(folderPath(u"Reports"_qs)));
    EXPECT_TRUE(model->pendingFileDrops().isEmpty());
    EXPECT_FALSE(view->droppedFilesDialog());
    // The dropped file becomes one entry of the new card's checklist. It is waited for separately,
    // since the card may be there before its progress is.
    EXPECT_TRUE(
        waitUntil([&] { return model->checklistProgress().value(model->activeCards().front().id).total == 1; }));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(BoardViewActionsTest, archivingCompletedCardsAsksFirstAndTheNoticeUndoesIt) {
    addCard(u"done"_qs, CardStatus::complete, 1);
    addCard(u"also done"_qs, CardStatus::complete, 2);
    ASSERT_TRUE(load());
    show();
    BoardColumnView* complete = column(CardStatus::complete);
    ASSERT_TRUE(complete && complete->archiveControl()->isVisible());

    complete->archiveControl()->click();
    ASSERT_TRUE(view->bulkArchiveDialog());
    QMessageBox* box = view->bulkArchiveDialog();
    EXPECT_EQ(box->text(), u"Archive 2 completed cards?"_qs);
    EXPECT_EQ(buttonTexts(box), (QStringList{u"Archive 2 Cards"_qs, u"Cancel"_qs}));
    EXPECT_EQ(box->informativeText(),
              u"They leave the board and stay under Archived. Time and completion history are kept."_qs);
    // Escape has to clear the pending request along with the dialog and leave both cards on the
    // board. The second click then starts from a clean state.
    press(box, Qt::Key_Escape);
    EXPECT_FALSE(model->pendingBulkArchive());
    EXPECT_FALSE(view->bulkArchiveDialog());
    EXPECT_EQ(model->archivedCards().size(), 0);

    complete->archiveControl()->click();
    ASSERT_TRUE(view->bulkArchiveDialog());
    view->bulkArchiveDialog()->findChild<QPushButton*>(u"confirm"_qs)->click();
    EXPECT_FALSE(model->pendingBulkArchive());
    // Waits for the notice as well as for the two cards, because the Undo button used next sits on
    // its banner.
    ASSERT_TRUE(waitUntil([&] { return model->archivedCards().size() == 2 && model->notice(); }));
    EXPECT_FALSE(view->bulkArchiveDialog());

    QWidget* notice = view->banner(u"noticeBanner"_qs);
    ASSERT_TRUE(notice);
    notice->findChild<QPushButton*>(u"undo"_qs)->click();
    EXPECT_TRUE(waitUntil([&] { return model->archivedCards().isEmpty() && model->activeCards().size() == 2; }));
}

TEST_F(BoardViewActionsTest, theRemovalConfirmationNamesTheFolderAndReturnKeepsTheCard) {
    Card card = makeCard(u"Reports"_qs, CardStatus::waiting, 1);
    // A title unlike the folder's name shows which of the two the question uses: it has to say
    // "Reports", not "Quarterly".
    card.title = u"Quarterly"_qs;
    storeCard(card);
    ASSERT_TRUE(load());
    show();
    view->confirmRemoval(*model->picture().card(card.id));
    ASSERT_TRUE(view->removalDialog());
    EXPECT_EQ(view->removalDialog()->text(), u"Remove \u201CReports\u201D from the board?"_qs);
    // Return presses the default button, which must not be the one that removes the card.
    press(view->removalDialog(), Qt::Key_Return);
    EXPECT_FALSE(view->removalDialog() && view->removalDialog()->isVisible());
    QApplication::processEvents();
    // Loads again so that the card is counted from the store and not from what the model still
    // held.
    ASSERT_TRUE(load());
    EXPECT_EQ(model->activeCards().size(), 1);

    view->confirmRemoval(*model->picture().card(card.id));
    view->removalDialog()->findChild<QPushButton*>(u"confirm"_qs)->click();
    EXPECT_TRUE(waitUntil([&] { return model->activeCards().isEmpty(); }));
    EXPECT_TRUE(QDir(folderPath(u"Reports"_qs)).exists()); // the folder stays
}

} // namespace
} // namespace tolvan::test
