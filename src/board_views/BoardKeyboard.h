#pragma once

#include "board/BoardGeometry.h"

#include <QString>

#include <optional>

namespace tolvan {

// What the board's keyboard does to the selection, apart from any widget. An answer holds the selection to write
// (none: no card selected); no answer leaves the selection as it is.
struct SelectionWrite {
    std::optional<QString> cardID;
    bool operator==(const SelectionWrite&) const = default;
};

// The board content takes focus: without a selected card that the geometry shows, its first card is selected (no
// card at all when it shows none).
std::optional<SelectionWrite> selectionOnFocus(const BoardGeometry& geometry, bool selectionIsVisible);

// An arrow key: from a selected card the geometry shows, its neighbour that way (nothing past the edges); from no
// card, or one the geometry does not show, the first card of the geometry whatever the direction.
std::optional<SelectionWrite> selectionAfterArrow(const BoardGeometry& geometry, const std::optional<QString>& selected,
                                                  ArrowDirection direction);

// Home, End, Page Up and Page Down: within the selected card's column, to its first card, its last card, or a page
// of rows up or down (no further than either end). From no card, or one the geometry does not show, the first card
// of the geometry; nothing when the selection would stay where it is.
enum class ColumnJump { first, last, pageUp, pageDown };
std::optional<SelectionWrite> selectionAfterJump(const BoardGeometry& geometry, const std::optional<QString>& selected,
                                                 ColumnJump jump, qsizetype pageRows);

} // namespace tolvan
