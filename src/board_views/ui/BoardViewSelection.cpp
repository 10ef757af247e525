/*
 * Moves the board's card selection from the keyboard and opens the selected card's menu. Each move
 * hands the model's selection geometry to a free function that picks the card; an empty result
 * leaves the selection as it is, so the id in the model is the only thing written. Page jumps and
 * the menu also need the list that shows the card, which selectedCardsColumn looks up among the
 * content's child widgets.
 */
#include "board_views/ui/BoardView.h"

#include "board/BoardModel.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/BoardKeyboard.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/BoardViewContentFrame.h"
#include "board_views/ui/CardFaceDelegate.h"
#include "board_views/ui/CardMenu.h"

namespace tolvan {

void BoardView::focusBoard() {
    // The cast gives null for missing content as well as for content of another type; the focus
    // flag then stays as it was.
    auto* frame = dynamic_cast<ContentFrame*>(m_content);
    if (!frame)
        return;
    frame->setFocus(Qt::OtherFocusReason);
    // Focus the window gave back to the board as the sheet went counts too.
    setBoardHasFocus(true);
}

void BoardView::setBoardHasFocus(bool focused) {
    // A repeated call ends here, so selectionOnFocus is asked only when focus really arrives.
    if (m_boardHasFocus == focused)
        return;
    m_boardHasFocus = focused;
    if (!focused || !m_board)
        return;
    if (const auto write = selectionOnFocus(m_board->selectionGeometry(), m_board->visibleSelectedCard().has_value()))
        m_board->setSelectedCardID(write->cardID);
}

void BoardView::moveSelection(ArrowDirection direction) {
    if (!m_board)
        return;
    if (const auto write = selectionAfterArrow(m_board->selectionGeometry(), m_board->selectedCardID(), direction))
        m_board->setSelectedCardID(write->cardID);
}

// The column list that shows the selected card now, and its row there.
std::pair<BoardColumnView*, int> BoardView::selectedCardsColumn() const {
    if (!m_board || !m_board->selectedCardID() || !m_content)
        return {nullptr, -1};
    for (BoardColumnView* column : m_content->findChildren<BoardColumnView*>()) {
        const int row = column->columnModel()->rowOf(*m_board->selectedCardID());
        // A column can hold the card while hidden, and a hidden list has no useful geometry for
        // paging or for placing a menu.
        if (row >= 0 && column->isVisible())
            return {column, row};
    }
    return {nullptr, -1};
}

void BoardView::jumpSelection(ColumnJump jump) {
    if (!m_board)
        return;
    // Set directly, not through setBoardHasFocus, so that selectionOnFocus writes no card of its
    // own before the jump.
    m_boardHasFocus = true;
    // A page is as many faces as the column shows at once, by the height of the selected one.
    qsizetype pageRows = 1;
    if (const auto [column, row] = selectedCardsColumn(); column) {
        CardListView* list = column->listView();
        // A 600-point viewport with 140-point faces gives 600 / 140 = 4 rows. A face taller than
        // the viewport still moves by 1, and an empty rectangle leaves the page at 1.
        const int face = list->visualRect(column->columnModel()->index(row)).height();
        if (face > 0)
            pageRows = std::max(1, list->viewport()->height() / face);
    }
    if (const auto write = selectionAfterJump(m_board->selectionGeometry(), m_board->selectedCardID(), jump, pageRows))
        m_board->setSelectedCardID(write->cardID);
}

void BoardView::openSelectedCardMenu() {
    const auto [column, row] = selectedCardsColumn();
    if (!column || !column->cardMenu())
        return;
    CardListView* list = column->listView();
    const QModelIndex index = column->columnModel()->index(row);
    // Scrolled first, because the rectangle read next is in viewport coordinates and the menu
    // opens where the face then stands.
    list->scrollTo(index, QAbstractItemView::EnsureVisible);
    const QRect face = CardFaceDelegate::faceRect(list->visualRect(index));
    const std::optional<Card> card = cardNamed(*m_board->selectedCardID());
    if (card)
        column->cardMenu()->open(*card, list->viewport()->mapToGlobal(face.topLeft() + QPoint(16, face.height() / 2)));
}

std::optional<Card> BoardView::cardNamed(const QString& id) const {
    if (!m_board)
        return std::nullopt;
    if (const Card* card = m_board->picture().card(id))
        return *card;
    return std::nullopt;
}

} // namespace tolvan
