#pragma once

#include "board_views/ui/BoardView.h"

namespace tolvan {

// The board mode's content: the columns or the swimlanes in a frame that takes keyboard focus (without a focus
// ring), hands the arrow keys to the selection and says when it gains or loses focus. Focus that only follows the
// window being activated or deactivated does not count as a change.
class BoardView::ContentFrame : public QWidget {
public:
    ContentFrame(BoardView* view, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BoardView* m_view;
};

} // namespace tolvan
