/*
 * Turns the filters in force into chips, and a click on a chip back into a change of the board.
 * The chip and clearing functions work on a FilterInputs snapshot and touch no board;
 * FilterChange::applyTo is the step that writes. A chip carries its kind and, where needed, the
 * priority or tag ID it stands for, which is all that clearing uses to find what to remove.
 */
#include "board_views/FilterChips.h"

#include "board/BoardModel.h"

namespace tolvan {

FilterInputs FilterInputs::of(const BoardModel& board) {
    return FilterInputs{board.filter(), board.mode(), board.projects(), board.tags(), board.sortByPriority()};
}

void FilterChange::applyTo(BoardModel& board) const {
    // An empty optional means "leave this part alone", which differs from a held false: that one
    // turns sorting off.
    if (filter)
        board.setFilter(*filter);
    if (sortByPriority)
        board.setSortByPriority(*sortByPriority);
}

QList<FilterChip> filterChips(const FilterInputs& inputs) {
    QList<FilterChip> chips;
    const BoardFilter& filter = inputs.filter;
    const bool archived = inputs.mode == BoardMode::archived;

    switch (filter.project.kind()) {
    case ProjectFilter::Kind::any:
        break;
    case ProjectFilter::Kind::unassigned:
        chips.append(FilterChip{FilterChip::Kind::project, QStringLiteral("project"), QStringLiteral("No Project"),
                                std::nullopt, std::nullopt, QString()});
        break;
    case ProjectFilter::Kind::project: {
        FilterChip chip{FilterChip::Kind::project, QStringLiteral("project"), QStringLiteral("Project"),
                        std::nullopt, std::nullopt, QString()};
        // If no project in the list has the filter's ID, the chip keeps the plain label "Project"
        // and no colour dot, so the restriction can still be seen and cleared.
        for (const Project& project : inputs.projects) {
            if (project.id == filter.project.projectID()) {
                chip.label = project.name;
                chip.colorHex = project.color;
                break;
            }
        }
        chips.append(chip);
        break;
    }
    }

    if (!archived) {
        // Walking allPriorities() instead of the filter's own set gives the chips a stable order,
        // since a QSet has none.
        for (Priority priority : allPriorities()) {
            if (filter.priorities.contains(priority))
                chips.append(FilterChip{FilterChip::Kind::priority, QStringLiteral("priority-") + storedValue(priority),
                                        QStringLiteral("Priority: ") + title(priority), std::nullopt, priority,
                                        QString()});
        }
    }

    for (const Tag& tag : inputs.tags) {
        if (filter.tagIDs.contains(tag.id))
            chips.append(FilterChip{FilterChip::Kind::tag, QStringLiteral("tag-") + tag.id, tag.name, std::nullopt,
                                    std::nullopt, tag.id});
    }

    if (archived)
        return chips;

    // The 4 has to equal the full number of card statuses. With 3 visible, 4 - 3 = 1 gives "1
    // column hidden"; with 1 visible the chip reads "3 columns hidden".
    const qsizetype visible = filter.visibleStatuses.size();
    if (visible < 4) {
        const qsizetype hidden = 4 - visible;
        chips.append(FilterChip{FilterChip::Kind::columns, QStringLiteral("columns"),
                                hidden == 1 ? QStringLiteral("1 column hidden")
                                            : QString::number(hidden) + QStringLiteral(" columns hidden"),
                                std::nullopt, std::nullopt, QString()});
    }
    if (inputs.sortByPriority)
        chips.append(FilterChip{FilterChip::Kind::sort, QStringLiteral("sort"), QStringLiteral("Sorted by priority"),
                                std::nullopt, std::nullopt, QString()});
    return chips;
}

FilterChange clearing(const FilterChip& chip, const FilterInputs& inputs) {
    // The change replaces the board's whole filter, so it starts from a copy of the current one.
    // The inputs should be fresh: an old snapshot would bring back its old values for the other
    // filters as well.
    BoardFilter filter = inputs.filter;
    switch (chip.kind) {
    case FilterChip::Kind::project:
        filter.project = ProjectFilter::any();
        break;
    case FilterChip::Kind::priority:
        if (chip.priority)
            filter.priorities.remove(*chip.priority);
        break;
    case FilterChip::Kind::tag:
        filter.tagIDs.remove(chip.tagID);
        break;
    case FilterChip::Kind::columns:
        filter.visibleStatuses = BoardFilter::allStatuses();
        break;
    case FilterChip::Kind::sort:
        // Sorting is not a part of BoardFilter, so the filter is left empty here and applyTo does
        // not set one.
        return FilterChange{std::nullopt, false};
    }
    return FilterChange{filter, std::nullopt};
}

FilterChange clearingAll(const FilterInputs& inputs) {
    if (inputs.mode != BoardMode::archived)
        return FilterChange{BoardFilter(), false};
    // Priorities and visible columns stay in the copy, so clearing in the archived mode does not
    // lose settings that have no chip there.
    BoardFilter filter = inputs.filter;
    filter.project = ProjectFilter::any();
    filter.tagIDs.clear();
    filter.searchText.clear();
    return FilterChange{filter, std::nullopt};
}

} // namespace tolvan
