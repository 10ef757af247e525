/*
 * Drives drags onto a board column by sending Qt drag events straight to its widgets, and checks
 * what the column passes on through its dropped signal. The fixture's drop helper plays one drag
 * from enter to release and returns both the event's acceptance and the signal's arguments. One
 * test aims at the card list, where the pointer's height picks the slot; the other aims at the
 * hint that an empty column shows instead. The widgets have to be shown and laid out before a test
 * takes coordinates from them.
 */
#include "support/BoardModelFixture.h"

#include "board_views/BoardColumnModel.h"
#include "board_views/CardDragging.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/CardFaceDelegate.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QUrl>

namespace tolvan::test {
namespace {

class DropTargetsTest : public BoardModelFixture {
protected:
    struct Drop {
        BoardModel::DroppedItems items;
        Qt::DropAction action = Qt::IgnoreAction;
        CardStatus status = CardStatus::notStarted;
        int slot = -1;
    };

    // A drop of the data at the point of the widget: whether it was taken, and what the column handed on.
    static std::pair<bool, std::optional<Drop>> drop(BoardColumnView& column, QWidget* target, const QPoint& point,
                                                     const QMimeData& data, Qt::DropActions offered) {
        // Stays empty unless the signal fires, which lets a test tell a refused drop from one that
        // was handed on with odd values.
        std::optional<Drop> handed;
        // The lambda writes to a local variable by reference, so the connection has to be cut
        // before this function returns. Otherwise a later drop on the same column would write to a
        // dead stack slot.
        auto connection = QObject::connect(
            &column, &BoardColumnView::dropped,
            [&](const BoardModel::DroppedItems& items, Qt::DropAction a, CardStatus s, int slot, ProjectFilter) {
                handed = Drop{items, a, s, slot};
            });
        // The enter event has to come first, as in a real drag: Qt hands a drop to the widget that
        // accepted the drag's enter.
        QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(QPointF(point), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
        QObject::disconnect(connection);
        return {dropEvent.isAccepted(), handed};
    }

    // The caller owns the returned data, since neither the events nor the column take it over.
    // Both tests hold it in a unique_ptr.
    static QMimeData* files(const QString& path) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        return data;
    }
};

TEST_F(DropTargetsTest, slotsFollowTheHalfOfTheCardAndTheEndOfTheColumn) {
    // The loop index is also the order value, so card i sits in row i and the slots below can be
    // read as row numbers.
    for (int i = 0; i < 5; ++i)
        addCard(u"card %1"_qs.arg(i), CardStatus::inProgress, i);
    ASSERT_TRUE(load());
    BoardColumnView column(model.get(), CardStatus::inProgress, ProjectFilter::any(), true);
    column.resize(300, 700);
    column.show();
    // Runs the pending layout work, so that visualRect below returns the final positions.
    QApplication::processEvents();
    CardListView* list = column.listView();
    const QRect third = CardFaceDelegate::faceRect(list->visualRect(column.columnModel()->index(2)));
    // Rounds up for odd heights. A face 81 pixels high gives 41, so offset 40 still means slot 2
    // and offset 41 means slot 3; a height of 80 gives 40.
    const int half = (third.height() + 1) / 2; // the first pixel row at or below the middle
    EXPECT_EQ(list->dropSlotAt(QPoint(20, third.top() + 2)), 2);
    EXPECT_EQ(list->dropSlotAt(QPoint(20, third.top() + half - 1)), 2);
    EXPECT_EQ(list->dropSlotAt(QPoint(20, third.top() + half)), 3);
    EXPECT_EQ(list->dropSlotAt(QPoint(20, third.bottom())), 3);
    const QRect last = list->visualRect(column.columnModel()->index(4));
    // Below the last of five cards the slot is 5, one past the last row, which appends.
    EXPECT_EQ(list->dropSlotAt(QPoint(20, last.bottom() + 20)), 5);

    // Files from another application are taken as a copy, at the slot under the pointer.
    std::unique_ptr<QMimeData> data(files(cardRoot + u"/card 0"_qs));
    auto [taken, handed] =
        drop(column, list->viewport(), QPoint(20, third.top() + 2), *data, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(taken);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->action, Qt::CopyAction);
    EXPECT_EQ(handed->status, CardStatus::inProgress);
    EXPECT_EQ(handed->slot, 2);
    // The drop also ends the insertion mark; -1 means that no slot is marked.
    EXPECT_EQ(list->insertionSlot(), -1);
}

TEST_F(DropTargetsTest, aCardDragFromAnotherProcessIsRefusedAndTheEmptyHintTakesFilesAtSlotZero) {
    const Card card = addCard(u"known"_qs, CardStatus::notStarted, 1);
    ASSERT_TRUE(load());
    // The one card is not started, so the waiting column is empty and shows its hint in place of a
    // list.
    BoardColumnView column(model.get(), CardStatus::waiting, ProjectFilter::any(), true);
    column.resize(300, 500);
    column.show();
    QApplication::processEvents();
    ASSERT_TRUE(column.hint()->isVisible());

    // A drag made by another process carries no source here, whatever id it names.
    QMimeData foreignCard;
    // The id belongs to a real card on this board, so the refusal cannot come from an unknown id.
    foreignCard.setData(cardDragType(), card.id.toUtf8());
    auto [taken, handed] = drop(column, column.hint(), QPoint(20, 20), foreignCard, Qt::MoveAction);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(handed);

    std::unique_ptr<QMimeData> data(files(cardRoot + u"/known"_qs));
    // The same variables are assigned again, so the empty result of the refused drag is
    // overwritten here.
    std::tie(taken, handed) = drop(column, column.hint(), QPoint(20, 20), *data, Qt::MoveAction | Qt::CopyAction);
    EXPECT_TRUE(taken);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->action, Qt::CopyAction);
    EXPECT_EQ(handed->slot, 0);
    EXPECT_EQ(handed->status, CardStatus::waiting);
    EXPECT_FALSE(column.hint()->isTargeted());
}

} // namespace
} // namespace tolvan::test
