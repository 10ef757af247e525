/*
 * Turns board modes into their stored texts and back, with the reading side comparing against the
 * writing side's own texts.
 */
#include "board/BoardMode.h"

namespace tolvan {

const std::array<BoardMode, 3>& allBoardModes() {
    static const std::array<BoardMode, 3> modes{BoardMode::board, BoardMode::dueSoon, BoardMode::archived};
    return modes;
}

QString storedValue(BoardMode mode) {
    switch (mode) {
    case BoardMode::board:
        return QStringLiteral("board");
    case BoardMode::dueSoon:
        return QStringLiteral("dueSoon");
    case BoardMode::archived:
        return QStringLiteral("archived");
    }
    return QString();
}

std::optional<BoardMode> boardModeFromStored(const QString& stored) {
    // Only modes listed in allBoardModes() can be read back, so a new mode needs an entry there as
    // well as a text in storedValue().
    for (BoardMode mode : allBoardModes()) {
        if (storedValue(mode) == stored)
            return mode;
    }
    return std::nullopt;
}

} // namespace tolvan
