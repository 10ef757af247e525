#pragma once

#include <QString>

namespace tolvan {

// What a card's timer button shows: "Start Timer" or "Stop Timer", its symbol and help text, and whether it can
// be clicked (not on an archived card).
struct TimerButtonState {
    QString label;
    QString symbol; // "play.fill" or "stop.fill"
    QString help;
    bool enabled = true;
    bool operator==(const TimerButtonState&) const = default;

    static TimerButtonState of(bool cardIsArchived, bool focusRunsOnCard);
};

} // namespace tolvan
