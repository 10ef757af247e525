/*
 * Answers where a card stands on the shown board and what lies next to it, by searching the
 * columns from the start on each call. Card moves first turn an id into a column and row, and
 * status moves turn a status into a column index, then step from there. An empty result means that
 * the start is not shown or that the step would leave the board.
 */
#include "board/BoardGeometry.h"

namespace tolvan {

std::optional<BoardGeometry::Position> BoardGeometry::locate(const QString& cardID) const {
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const qsizetype row = columns[c].cardIDs.indexOf(cardID);
        if (row >= 0)
            return Position{c, row};
    }
    return std::nullopt;
}

std::optional<QString> BoardGeometry::firstCardID() const {
    for (const Column& column : columns) {
        if (!column.cardIDs.isEmpty())
            return column.cardIDs.front();
    }
    return std::nullopt;
}

std::optional<QString> BoardGeometry::neighbour(const QString& cardID, ArrowDirection direction) const {
    const auto position = locate(cardID);
    if (!position)
        return std::nullopt;
    const QList<QString>& ids = columns[position->column].cardIDs;
    switch (direction) {
    case ArrowDirection::up:
        if (position->row == 0)
            return std::nullopt;
        return ids[position->row - 1];
    case ArrowDirection::down:
        // The comparison adds 1 to the row, not the reverse: in a column of 3 cards, row 2 gives 3
        // >= 3 and has nothing below.
        if (position->row + 1 >= ids.size())
            return std::nullopt;
        return ids[position->row + 1];
    case ArrowDirection::left:
        return horizontalNeighbour(position->column, position->row, -1);
    case ArrowDirection::right:
        return horizontalNeighbour(position->column, position->row, +1);
    }
    return std::nullopt;
}

std::optional<QString> BoardGeometry::horizontalNeighbour(qsizetype column, qsizetype row, int step) const {
    // The step is applied before the first test, so the starting column is never its own
    // neighbour. step must not be 0, or an empty starting column would be visited without end.
    for (qsizetype c = column + step; c >= 0 && c < columns.size(); c += step) {
        const QList<QString>& ids = columns[c].cardIDs;
        if (ids.isEmpty())
            continue;
        // The column has a card at this point, so size - 1 is a valid row: from row 4 into a
        // column of 2 cards, min(4, 1) selects row 1.
        return ids[std::min(row, ids.size() - 1)];
    }
    return std::nullopt;
}

std::optional<qsizetype> BoardGeometry::columnOf(CardStatus status) const {
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns[c].status == status)
            return c;
    }
    return std::nullopt;
}

std::optional<CardStatus> BoardGeometry::nextStatus(CardStatus status) const {
    const auto column = columnOf(status);
    // The missing column is tested first, since the optional may be read only when it holds an
    // index.
    if (!column || *column + 1 >= columns.size())
        return std::nullopt;
    return columns[*column + 1].status;
}

std::optional<CardStatus> BoardGeometry::previousStatus(CardStatus status) const {
    const auto column = columnOf(status);
    if (!column || *column == 0)
        return std::nullopt;
    return columns[*column - 1].status;
}

} // namespace tolvan
