/*
 * Derives the label, symbol, help text and enabled flag of a card's timer button from two facts.
 */
#include "timing/TimerButtonState.h"

namespace tolvan {

TimerButtonState TimerButtonState::of(bool cardIsArchived, bool focusRunsOnCard) {
    TimerButtonState state;
    if (focusRunsOnCard) {
        state.label = QStringLiteral("Stop Timer");
        state.symbol = QStringLiteral("stop.fill");
        state.help = QStringLiteral("Stop Focus on this card");
    } else {
        state.label = QStringLiteral("Start Timer");
        state.symbol = QStringLiteral("play.fill");
        state.help = QStringLiteral("Start Focus on this card. Any other Focus stops.");
    }
    // Comes last to override only help and enabled: an archived card with Focus running still
    // reads "Stop Timer", but disabled.
    if (cardIsArchived) {
        state.help = QStringLiteral("Unarchive this card to track time on it.");
        state.enabled = false;
    }
    return state;
}

} // namespace tolvan
