#include "board_views/BoardKeyboard.h"

namespace tolvan {

std::optional<SelectionWrite> selectionOnFocus(const BoardGeometry& geometry, bool selectionIsVisible) {
    if (selectionIsVisible)
        return std::nullopt;
    return SelectionWrite{geometry.firstCardID()};
}

std::optional<SelectionWrite> selectionAfterArrow(const BoardGeometry& geometry, const std::optional<QString>& selected,
                                                  ArrowDirection direction) {
    if (!selected || !geometry.locate(*selected))
        return SelectionWrite{geometry.firstCardID()};
    if (const std::optional<QString> next = geometry.neighbour(*selected, direction))
        return SelectionWrite{next};
    return std::nullopt;
}

} // namespace tolvan
