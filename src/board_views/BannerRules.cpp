/*
 * Derives the strips from the inputs alone and keeps no state; a board error hides a timer error.
 */
#include "board_views/BannerRules.h"

namespace tolvan {

BannerStack bannerStack(const BannerInputs& inputs) {
    BannerStack stack;
    stack.error = inputs.boardError ? inputs.boardError : inputs.timerError;
    stack.notice = inputs.noticeMessage;
    // A count above zero without a message offers no Undo.
    stack.noticeOffersUndo = inputs.noticeMessage.has_value() && inputs.undoableCardCount > 0;
    stack.filteredEmpty = inputs.mode == BoardMode::board && inputs.filterHidesEverything;
    return stack;
}

} // namespace tolvan
