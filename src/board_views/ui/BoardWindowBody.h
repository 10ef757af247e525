#pragma once

#include "board_views/ui/BoardWindowSlots.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QSplitter;
class QStackedLayout;

namespace tolvan {

class BoardModel;
class BoardView;

// The board window's content once the app is ready: the board beside the inspector column, a splitter pane 320 to
// 480 points wide (380 at first, all at the user's font size) that holds the selected card's detail. The open
// column never raises the window's minimum above the board's own: in a window that narrow the board gives the
// column its room, down to what the board's controls need, and the column yields the rest. The column is shown while
// the board has a selected card id; closing it (dragging it shut) clears the selection, and selecting a card opens it
// again. With an id that names no card the column is open and empty. The slots fill the column's detail pane and the
// top of the main column.
class BoardWindowBody : public QWidget {
    Q_OBJECT
public:
    explicit BoardWindowBody(BoardModel* board, QWidget* parent = nullptr);
    BoardWindowBody(BoardModel* board, BoardWindowSlots windowSlots, QWidget* parent = nullptr);

    BoardView* boardView() const { return m_boardView; }
    QSplitter* splitter() const { return m_splitter; }
    QWidget* inspector() const { return m_inspector; }
    // Whether the inspector column is presented now.
    bool inspectorPresented() const;
    // The user closes or opens the column: closing it clears the selection; opening changes nothing.
    void setInspectorPresented(bool presented);
    // The column's page of the selected card, shown while the board has one: it holds the detail pane.
    QWidget* inspectorContent() const { return m_detail; }
    // The detail pane, present while a card is selected.
    QWidget* detailPane() const { return m_detailPane; }

    // The window's frame widened to `width` for the opening column: never wider than the screen's free area, and
    // moved left where it would pass that area's right edge.
    static QRect widenedWindowFrame(const QRect& frame, int width, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSelection();
    // Shares the board's least width between the board and the open column (the column's least width or less).
    void shareMinimumWidth();
    void showSelectedCard();
    void splitterMoved();
    void placeInspector();

    QPointer<BoardModel> m_board;
    QSplitter* m_splitter;
    BoardView* m_boardView;
    QWidget* m_inspector;
    QStackedLayout* m_inspectorStack;
    QWidget* m_empty;
    QWidget* m_detail;
    QPointer<QWidget> m_detailPane;
    BoardWindowSlots m_slots;
    int m_boardMinimumWidth;
    int m_inspectorIdealWidth;
    bool m_placing = false;
};

} // namespace tolvan
