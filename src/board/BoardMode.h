#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// What the board window shows: the status columns, the list of cards due soon, or the list of archived cards.
// Stored as "board", "dueSoon", "archived".
enum class BoardMode { board, dueSoon, archived };

const std::array<BoardMode, 3>& allBoardModes();
QString storedValue(BoardMode mode);
// Exact match of a stored value; any other text makes no mode.
std::optional<BoardMode> boardModeFromStored(const QString& stored);

} // namespace tolvan
