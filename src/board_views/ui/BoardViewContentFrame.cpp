/*
 * Takes the keyboard for the flat and the grouped board and turns it into calls on the BoardView.
 * Focus events set or clear the view's focus flag, except for reasons that do not mean the user
 * chose or left the board; key presses become selection moves, jumps or the card menu. The frame
 * itself keeps no selection.
 */
#include "board_views/ui/BoardViewContentFrame.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace tolvan {

BoardView::ContentFrame::ContentFrame(BoardView* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view) {
    setObjectName(QStringLiteral("board"));
    setAccessibleName(QStringLiteral("Board"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The content makers add their widget through layout(), so it must be in place when the
    // constructor ends.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void BoardView::ContentFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The window handing its first focus to the board when it opens is not the user choosing the board.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_view->setBoardHasFocus(true);
}

void BoardView::ContentFrame::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Another window or a popup taking the keyboard leaves the flag as it was. That matters on
    // return, since focusInEvent ignores window activation and would not set it again.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_view->setBoardHasFocus(false);
}

void BoardView::ContentFrame::keyPressEvent(QKeyEvent* event) {
    // Keypad arrows, and the ordinary arrows on macOS, carry the keypad modifier; unless it is
    // masked out they would fail the test for no modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        // After the opening focus the flag is still false, so an arrow key raises it, directly and
        // not through setBoardHasFocus, so that nothing else happens before the move.
        const int key = event->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
            m_view->m_boardHasFocus = true; // in use from here on; the arrow decides the selection itself
        switch (key) {
        case Qt::Key_Up:
            m_view->moveSelection(ArrowDirection::up);
            return;
        case Qt::Key_Down:
            m_view->moveSelection(ArrowDirection::down);
            return;
        case Qt::Key_Left:
            m_view->moveSelection(ArrowDirection::left);
            return;
        case Qt::Key_Right:
            m_view->moveSelection(ArrowDirection::right);
            return;
        case Qt::Key_Home:
            m_view->jumpSelection(ColumnJump::first);
            return;
        case Qt::Key_End:
            m_view->jumpSelection(ColumnJump::last);
            return;
        case Qt::Key_PageUp:
            m_view->jumpSelection(ColumnJump::pageUp);
            return;
        case Qt::Key_PageDown:
            m_view->jumpSelection(ColumnJump::pageDown);
            return;
        case Qt::Key_Menu:
            m_view->openSelectedCardMenu();
            return;
        default:
            break;
        }
    }
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        m_view->openSelectedCardMenu();
        return;
    }
    // Keys not handled above go to the base class, which ignores them so that they reach the
    // parent widget.
    QWidget::keyPressEvent(event);
}

} // namespace tolvan
