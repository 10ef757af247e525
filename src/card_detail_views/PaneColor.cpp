/*
 * Takes the fill from tintFill, so it follows that status's tint.
 */
#include "card_detail_views/PaneColor.h"

namespace tolvan {

DynamicColor panePickFill() {
    return tintFill(CardStatus::notStarted);
}

} // namespace tolvan
