#pragma once

#include "board/BoardFilter.h"
#include "board/BoardMode.h"
#include "store/Project.h"
#include "store/Tag.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

class BoardModel;

// What the filter bar, its Filter menu and the chip row read of the board, taken at one moment.
struct FilterInputs {
    BoardFilter filter;
    BoardMode mode = BoardMode::board;
    QList<Project> projects;
    QList<Tag> tags;
    bool sortByPriority = false;

    static FilterInputs of(const BoardModel& board);
};

// A change the filter controls make to the board: a whole new filter (one change of the board's filter, which then
// stores what it keeps), and then, when given, sorting by priority.
struct FilterChange {
    std::optional<BoardFilter> filter;
    std::optional<bool> sortByPriority;
    bool operator==(const FilterChange&) const = default;

    void applyTo(BoardModel& board) const;
};

// One filter in force, as its chip shows it; clicking the chip removes that filter alone.
struct FilterChip {
    enum class Kind { project, priority, tag, columns, sort };
    Kind kind = Kind::project;
    QString id;
    QString label;
    // When present, a colour dot before the label.
    std::optional<QString> colorHex;
    // The priority or tag the chip stands for (priority and tag chips).
    std::optional<Priority> priority;
    QString tagID;
    bool operator==(const FilterChip&) const = default;
};

// The filters in force in their fixed order: the project restriction, each priority, each tag that still exists
// (in the board's tag order), the hidden columns and sorting by priority; in the archived mode only the project
// and the tags. The search text never gives a chip. The list is at once the chip row, the condition for showing
// that row and the count on the Filter menu.
QList<FilterChip> filterChips(const FilterInputs& inputs);

// What clicking the chip changes.
FilterChange clearing(const FilterChip& chip, const FilterInputs& inputs);

// "Clear all": outside the archived mode a fresh filter (search text included) and no sorting by priority; in the
// archived mode only the project, the tags and the search text go, since nothing else shows a chip there.
FilterChange clearingAll(const FilterInputs& inputs);

} // namespace tolvan
