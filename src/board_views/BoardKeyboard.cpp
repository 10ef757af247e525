/*
 * Works out the next selection from the geometry and the current state without writing it
 * anywhere; that is left to the caller. All three functions fall back to the geometry's first card
 * when they have no usable starting point.
 */
#include "board_views/BoardKeyboard.h"

#include <algorithm>

namespace tolvan {

std::optional<SelectionWrite> selectionOnFocus(const BoardGeometry& geometry, bool selectionIsVisible) {
    if (selectionIsVisible)
        return std::nullopt;
    return SelectionWrite{geometry.firstCardID()};
}

std::optional<SelectionWrite> selectionAfterArrow(const BoardGeometry& geometry, const std::optional<QString>& selected,
                                                  ArrowDirection direction) {
    // When the geometry shows no card at all, this write clears a stale selection.
    if (!selected || !geometry.locate(*selected))
        return SelectionWrite{geometry.firstCardID()};
    if (const std::optional<QString> next = geometry.neighbour(*selected, direction))
        return SelectionWrite{next};
    return std::nullopt;
}

std::optional<SelectionWrite> selectionAfterJump(const BoardGeometry& geometry, const std::optional<QString>& selected,
                                                 ColumnJump jump, qsizetype pageRows) {
    const std::optional<BoardGeometry::Position> at = selected ? geometry.locate(*selected) : std::nullopt;
    if (!at)
        return SelectionWrite{geometry.firstCardID()};
    const QList<QString>& cards = geometry.columns[at->column].cardIDs;
    const qsizetype last = cards.size() - 1;
    // A page is at least one row, so a page size of zero or below still moves, and in the right
    // direction.
    const qsizetype page = std::max<qsizetype>(1, pageRows);
    qsizetype row = at->row;
    switch (jump) {
    case ColumnJump::first:
        row = 0;
        break;
    case ColumnJump::last:
        row = last;
        break;
    case ColumnJump::pageUp:
        row = std::max<qsizetype>(0, row - page);
        break;
    case ColumnJump::pageDown:
        // In a column of 10 cards with a page of 5, row 7 goes to min(9, 12) = 9; page up from
        // there would give max(0, 4) = 4.
        row = std::min(last, row + page);
        break;
    }
    if (row == at->row)
        return std::nullopt;
    return SelectionWrite{cards[row]};
}

} // namespace tolvan
