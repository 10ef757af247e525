#pragma once

#include "board/BoardModel.h"
#include "board/ProjectFilter.h"
#include "store/CardStatus.h"

#include <QListView>
#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace tolvan {

class BoardColumnModel;
class CardFaceDelegate;
class CardMenu;
class StatusLamp;

// The list of a column's cards: one painted card face per row, made only for the rows in view. Every card face and
// the area below the last one take drops: a card of this board dragged from this process moves, files from another
// application are copied (their originals stay), anything else is refused. While a drag hovers, a line in the
// column's lamp colour shows where it lands. A press on a face's Start Focus or stop button acts on it and neither
// selects nor drags the card.
class CardListView : public QListView {
    Q_OBJECT
public:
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

// The hint an empty column shows in place of its cards.
class EmptyColumnHint : public QWidget {
    Q_OBJECT
public:
    explicit EmptyColumnHint(CardStatus status, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

    // While a drag hovers: the dashed outline in the column's lamp colour.
    void setTargeted(bool targeted);
    bool isTargeted() const { return m_targeted; }

signals:
    // A drop that was taken, always at slot 0.
    void dropped(const BoardModel::DroppedItems& items, Qt::DropAction action, int slot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CardStatus m_status;
    QLabel* m_label;
    bool m_targeted = false;
};

// The number of a column's cards on a capsule of the status's tint.
class ColumnCount : public QWidget {
    Q_OBJECT
public:
    explicit ColumnCount(CardStatus status, QWidget* parent = nullptr);
    void setCount(qsizetype count);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont countFont() const;
    CardStatus m_status;
    QString m_text = QStringLiteral("0");
};

// One status column of one lane: the header (lamp, title, the archive control where it applies, the count) over
// the cards on the column's fill, or the hint while it shows none. With scrolling on the cards scroll inside the
// column; with it off the column is as high as its cards.
class BoardColumnView : public QWidget {
    Q_OBJECT
public:
    BoardColumnView(BoardModel* board, CardStatus status, ProjectFilter lane, bool scrolls, QWidget* parent = nullptr);

    CardStatus status() const { return m_status; }
    BoardModel* board() const;
    BoardColumnModel* columnModel() const { return m_model; }
    CardListView* listView() const { return m_list; }
    EmptyColumnHint* hint() const { return m_hint; }
    ColumnCount* count() const { return m_count; }
    QToolButton* archiveControl() const { return m_archive; }
    // The menu a secondary click on a card opens, with the removal confirmation it asks for.
    CardMenu* cardMenu() const { return m_cardMenu; }
    // Never narrower than its header with the title whole, nor than the least width of a column.
    QSize minimumSizeHint() const override;

signals:
    // A drop this column took and handed to the board, which moves the cards or adds the files.
    void dropped(const BoardModel::DroppedItems& items, Qt::DropAction action, CardStatus status, int slot,
                 ProjectFilter lane);
    // The archive control was pressed; the board asks for confirmation before anything is archived.
    void archiveCompletedRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void update();
    void scrollToSelection();
    // After a change of the column's cards: the selected card, when it has come into this column or changed its
    // place in it, is scrolled into sight.
    void followSelectedRow();
    void handDrop(const BoardModel::DroppedItems& items, Qt::DropAction action, int slot);

    QPointer<BoardModel> m_board;
    CardStatus m_status;
    bool m_scrolls;
    // Made while the board reads its first picture: no column is known to be empty until that read ends.
    bool m_awaitsFirstPicture;
    int m_selectedRow = -1;
    BoardColumnModel* m_model;
    StatusLamp* m_lamp;
    QWidget* m_header;
    QToolButton* m_archive;
    ColumnCount* m_count;
    QWidget* m_body;
    QStackedLayout* m_bodyStack;
    CardListView* m_list;
    EmptyColumnHint* m_hint;
    CardMenu* m_cardMenu;
};

} // namespace tolvan
