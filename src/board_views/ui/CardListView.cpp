#include "board_views/ui/CardListView.h"

#include "base/PostedTask.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/BoardViewRules.h"
#include "board_views/CardDragging.h"
#include "board_views/ui/CardFaceDelegate.h"
#include "board_views/ui/ColumnDrops.h"
#include "look/ThemeColor.h"
#include "timing/TimerModel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace tolvan {

CardListView::CardListView(QWidget* parent)
    : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    // Faces are as high as what they show; the rows are laid out again when the width changes.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // The view's own selection is never drawn (the board's selection is); a pressed card must be selected for the
    // view to start dragging it.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, bottomPadding);
}

void CardListView::setBoard(BoardModel* board) {
    m_board = board;
    m_faces = new CardFaceDelegate(board, this);
    setItemDelegate(m_faces);
}

void CardListView::relayout() {
    scheduleDelayedItemsLayout();
}

void CardListView::repaintCard(const QString& cardID) {
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    const int row = column ? column->rowOf(cardID) : -1;
    if (row >= 0)
        viewport()->update(visualRect(column->index(row)));
}

void CardListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A face's height depends on the width (a name may take one line or two): the rows are laid out again when
    // the width changes. The list view itself does so only for a change of height in a list that flows top to
    // bottom, so faces measured at the old width would be drawn at the new one, touching or apart.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

int CardListView::rowsHeight(int width) const {
    if (!model() || !m_faces)
        return 0;
    int height = 0;
    for (int row = 0, count = model()->rowCount(); row < count; ++row)
        height += m_faces->rowHeight(model()->index(row, 0), width);
    return height;
}

int CardListView::dropSlotAt(const QPoint& point) const {
    const int count = model() ? model()->rowCount() : 0;
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return count;
    const QRect face = CardFaceDelegate::faceRect(visualRect(index));
    return cardDropSlot(index.row(), point.y() - face.top(), face.height());
}

void CardListView::setInsertionSlot(int slot) {
    if (m_insertionSlot == slot)
        return;
    m_insertionSlot = slot;
    viewport()->update();
}

void CardListView::setHovered(const QModelIndex& index) {
    if (!m_faces)
        return;
    std::optional<QString> id;
    if (index.isValid())
        id = index.data(BoardColumnModel::cardIDRole).toString();
    if (id == m_faces->hoveredCardID())
        return;
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    for (const auto& previous : {m_faces->hoveredCardID(), id}) {
        if (previous && column) {
            const int row = column->rowOf(*previous);
            if (row >= 0)
                viewport()->update(visualRect(column->index(row)));
        }
    }
    m_faces->setHoveredCardID(std::move(id));
}

int CardListView::controlAt(const QPoint& point, QModelIndex* found) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !m_faces)
        return int(CardFaceLayout::Control::none);
    if (found)
        *found = index;
    const QRect face = CardFaceDelegate::faceRect(visualRect(index));
    return int(m_faces->layout(index, face.width()).controlAt(QPointF(point) - QPointF(face.topLeft())));
}

void CardListView::mousePressEvent(QMouseEvent* event) {
    QModelIndex index;
    const auto control = CardFaceLayout::Control(controlAt(event->position().toPoint(), &index));
    m_pressOnControl = control != CardFaceLayout::Control::none && event->button() == Qt::LeftButton;
    if (!m_pressOnControl) {
        QListView::mousePressEvent(event);
        return;
    }
    // The press belongs to the button: the card is neither selected nor dragged.
    event->accept();
    if (!m_board)
        return;
    const CardFaceInputs inputs = m_faces->inputs(index);
    BoardModel* board = m_board;
    const Card card = inputs.card;
    if (control == CardFaceLayout::Control::startFocus && inputs.startFocus) {
        const StartFocus decision = *inputs.startFocus;
        postTask(board, [board, decision, card]() { return board->startFocus(decision, card); });
    } else if (control == CardFaceLayout::Control::stopFocus) {
        postTask(board, [board, card]() -> QCoro::Task<> {
            if (board->timer().isRunning(card))
                co_await board->timer().stop();
            else
                co_await board->startFocus(StartFocus::start(), card);
        });
    }
}

void CardListView::mouseReleaseEvent(QMouseEvent* event) {
    if (std::exchange(m_pressOnControl, false)) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void CardListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click on a button does not act again, nor open the card.
    if (controlAt(event->position().toPoint()) != int(CardFaceLayout::Control::none)) {
        m_pressOnControl = true;
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void CardListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    setHovered(index.isValid() && CardFaceDelegate::faceRect(visualRect(index)).contains(point) ? index
                                                                                                : QModelIndex());
    QListView::mouseMoveEvent(event);
}

void CardListView::leaveEvent(QEvent* event) {
    setHovered(QModelIndex());
    QListView::leaveEvent(event);
}

void CardListView::startDrag(Qt::DropActions) {
    const QModelIndex index = currentIndex().isValid() ? currentIndex() : QModelIndex();
    const QModelIndexList picked = index.isValid() ? QModelIndexList{index} : selectedIndexes();
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    if (picked.isEmpty() || !column || picked.first().row() >= column->cards().size())
        return;
    const Card& card = column->cards()[picked.first().row()];
    auto* drag = new QDrag(this);
    if (m_faces) {
        // The face as it is drawn, under the pointer where it was picked up.
        const QRect face = CardFaceDelegate::faceRect(visualRect(picked.first()));
        const qreal ratio = devicePixelRatioF();
        QPixmap image(face.size() * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            const CardFaceInputs inputs = m_faces->inputs(picked.first());
            m_faces->paintFace(painter, m_faces->layout(picked.first(), face.width()), inputs.card, inputs.isSelected,
                               palette());
        }
        drag->setPixmap(image);
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - face.topLeft());
    }
    drag->setMimeData(cardDragData(card).release());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void CardListView::dragEnterEvent(QDragEnterEvent* event) {
    m_proposal = proposedDropAction(*event->mimeData(), boardOfColumn(this));
    if (takeDrop(event, m_proposal))
        setInsertionSlot(dropSlotAt(event->position().toPoint()));
}

void CardListView::dragMoveEvent(QDragMoveEvent* event) {
    if (takeDrop(event, m_proposal))
        setInsertionSlot(dropSlotAt(event->position().toPoint()));
    else
        setInsertionSlot(-1);
}

void CardListView::dragLeaveEvent(QDragLeaveEvent* event) {
    setInsertionSlot(-1);
    m_proposal = Qt::IgnoreAction;
    event->accept();
}

void CardListView::dropEvent(QDropEvent* event) {
    setInsertionSlot(-1);
    m_proposal = Qt::IgnoreAction;
    const Qt::DropAction action = proposedDropAction(*event->mimeData(), boardOfColumn(this));
    if (!takeDrop(event, action))
        return;
    // Everything is copied out of the drop's data now: it is gone once the event returns. The slot is where the
    // drop happened, not where the last line was drawn.
    emit dropped(readDroppedItems(*event->mimeData()), action, dropSlotAt(event->position().toPoint()));
}

void CardListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (m_insertionSlot < 0 || !model())
        return;
    const int count = model()->rowCount();
    int y = 0;
    if (count == 0)
        y = 0;
    else if (m_insertionSlot < count)
        y = CardFaceDelegate::faceRect(visualRect(model()->index(m_insertionSlot, 0))).top();
    else
        y = CardFaceDelegate::faceRect(visualRect(model()->index(count - 1, 0))).bottom() + 1 -
            3; // inside the last face's bottom border
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lampColor(column ? column->status() : CardStatus::notStarted).resolve(palette()));
    painter.drawRoundedRect(QRectF(0, y, viewport()->width(), 3), 1.5, 1.5);
}

} // namespace tolvan
