#pragma once

#include "board/BoardModel.h"

#include <QListView>
#include <QPointer>

namespace tolvan {

class CardFaceDelegate;

// The list of a column's cards: one painted card face per row, made only for the rows in view. Every card face and
// the area below the last one take drops: a card of this board dragged from this process moves, files from another
// application are copied (their originals stay), anything else is refused. While a drag hovers, a line in the
// column's lamp colour shows where it lands. A press on a face's Start Focus or stop button acts on it and neither
// selects nor drags the card.
class CardListView : public QListView {
    Q_OBJECT
public:
    // The room under the last face, inside the list.
    static constexpr int bottomPadding = 8;

    explicit CardListView(QWidget* parent = nullptr);

    // The painter of the faces, given with the board the faces read.
    void setBoard(BoardModel* board);
    CardFaceDelegate* faceDelegate() const { return m_faces; }
    // Lays the rows out again (the faces' heights follow what they show).
    void relayout();
    // Repaints the face of one card, when the column shows it.
    void repaintCard(const QString& cardID);
    // The height of all rows at a width.
    int rowsHeight(int width) const;

    // The slot a drop at that point of the viewport passes: over a face, its position or the next by the half
    // rule; below the last face, the number of cards.
    int dropSlotAt(const QPoint& point) const;
    // Where the insertion line is drawn now, or -1 while no drag hovers: the slot's top edge (a slot equal to the
    // number of cards draws under the last).
    int insertionSlot() const { return m_insertionSlot; }

signals:
    // A drop that was taken: what it held, read while the drop lasted, and the slot. The column hands it on.
    void dropped(const BoardModel::DroppedItems& items, Qt::DropAction action, int slot);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setInsertionSlot(int slot);
    void setHovered(const QModelIndex& index);
    // The face's control under the point, if any.
    int controlAt(const QPoint& point, QModelIndex* index = nullptr) const;
    QPointer<BoardModel> m_board;
    // The last press acted on a face's control: its release is not a click on the card.
    bool m_pressOnControl = false;
    CardFaceDelegate* m_faces = nullptr;
    int m_insertionSlot = -1;
    // How the drag now hovering would be taken, decided when it entered.
    Qt::DropAction m_proposal = Qt::IgnoreAction;
};

} // namespace tolvan
