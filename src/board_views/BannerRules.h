#pragma once

#include "board/BoardMode.h"

#include <QString>

#include <optional>

namespace tolvan {

// Which strips the board shows above its content, top to bottom, and what they say.
struct BannerStack {
    // The board's error, else the timer's.
    std::optional<QString> error;
    std::optional<QString> notice;
    // Whether the notice offers Undo: it names cards whose archive it can undo.
    bool noticeOffersUndo = false;
    // The filter hides every card (board mode only).
    bool filteredEmpty = false;

    bool operator==(const BannerStack&) const = default;
};

struct BannerInputs {
    std::optional<QString> boardError{};
    std::optional<QString> timerError{};
    std::optional<QString> noticeMessage{};
    qsizetype undoableCardCount = 0;
    BoardMode mode = BoardMode::board;
    bool filterHidesEverything = false;
};

BannerStack bannerStack(const BannerInputs& inputs);

} // namespace tolvan
