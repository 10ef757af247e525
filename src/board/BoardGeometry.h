#pragma once

#include "store/CardStatus.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

// The four arrow directions.
enum class ArrowDirection { up, down, left, right };

// What one row of the board shows, in the order shown: one column per status that the filter shows (in status
// order), each with its card ids in display order. A status the filter hides has no column; a shown status without
// cards has an empty column. The keyboard moves the selection over it, and column moves find the next shown column
// with it. A plain value, computed anew at each request.
struct BoardGeometry {
    struct Column {
        CardStatus status = CardStatus::notStarted;
        QList<QString> cardIDs;
        bool operator==(const Column&) const = default;
    };

    // A place in the geometry, both counted from 0.
    struct Position {
        qsizetype column = 0;
        qsizetype row = 0;
        bool operator==(const Position&) const = default;
    };

    QList<Column> columns;

    bool operator==(const BoardGeometry&) const = default;

    // The first occurrence of the id, columns in order and rows within each; none when it is not shown.
    std::optional<Position> locate(const QString& cardID) const;
    // The first card of the first column that has one.
    std::optional<QString> firstCardID() const;
    // Up and down within the column (none past either end); left and right across columns.
    std::optional<QString> neighbour(const QString& cardID, ArrowDirection direction) const;
    // From (column, row) across columns by step -1 or +1: empty columns are skipped, and the answer is the card at
    // the same row, or the last card of a shorter column; none past either side.
    std::optional<QString> horizontalNeighbour(qsizetype column, qsizetype row, int step) const;
    // The status of the column after (or before) the column of that status; none when the status has no column or
    // its column is the last (or the first).
    std::optional<CardStatus> nextStatus(CardStatus status) const;
    std::optional<CardStatus> previousStatus(CardStatus status) const;

private:
    std::optional<qsizetype> columnOf(CardStatus status) const;
};

} // namespace tolvan
