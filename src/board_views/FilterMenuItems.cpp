/*
 * Builds the Filter menu as a flat list of entries and works out what choosing one of them does to
 * the filter. filterMenuEntries marks each entry from a FilterInputs snapshot and stores in it the
 * action and the project, priority, tag or status it acts on. choosing later takes such an entry,
 * with the inputs, and returns a FilterChange for the caller to apply, or none when there is
 * nothing to change. Neither function touches the board.
 */
#include "board_views/FilterMenuItems.h"

namespace tolvan {
namespace {

FilterMenuEntry section(const QString& title) {
    FilterMenuEntry entry;
    entry.kind = FilterMenuEntry::Kind::section;
    entry.title = title;
    return entry;
}

FilterMenuEntry separator() {
    FilterMenuEntry entry;
    entry.kind = FilterMenuEntry::Kind::separator;
    return entry;
}

// The kind stays at its default, item. For actions that act on a particular priority, tag or
// status, the caller must fill in the matching field afterwards, because choosing reads it from
// there.
FilterMenuEntry toggle(const QString& title, const QString& symbol, bool on, FilterMenuEntry::Action action) {
    FilterMenuEntry entry;
    entry.title = title;
    entry.symbol = symbol;
    entry.checkable = true;
    entry.checked = on;
    entry.action = action;
    return entry;
}

FilterMenuEntry projectChoice(const QString& title, const ProjectFilter& choice, const ProjectFilter& current) {
    // The check mark comes from comparing the choice with the filter in force, so the group keeps
    // no record of its own selection.
    FilterMenuEntry entry = toggle(title, QString(), choice == current, FilterMenuEntry::Action::chooseProject);
    entry.exclusive = true;
    entry.project = choice;
    return entry;
}

} // namespace

QString prioritySymbol(Priority priority) {
    switch (priority) {
    case Priority::now:
        return QStringLiteral("flag.fill");
    case Priority::next:
        return QStringLiteral("flag");
    case Priority::today:
        return QStringLiteral("sun.max");
    case Priority::thisWeek:
        return QStringLiteral("calendar");
    case Priority::later:
        return QStringLiteral("flag.slash");
    }
    // Reached only for a value outside the cases above. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a newly added priority.
    return QString();
}

QList<FilterMenuEntry> filterMenuEntries(const FilterInputs& inputs) {
    const BoardFilter& filter = inputs.filter;
    const bool archived = inputs.mode == BoardMode::archived;
    QList<FilterMenuEntry> entries;

    entries.append(section(QStringLiteral("Project")));
    entries.append(projectChoice(QStringLiteral("All Projects"), ProjectFilter::any(), filter.project));
    entries.append(projectChoice(QStringLiteral("No Project"), ProjectFilter::unassigned(), filter.project));
    entries.append(separator());
    for (const Project& project : inputs.projects)
        entries.append(projectChoice(project.name, ProjectFilter::project(project.id), filter.project));
    entries.append(separator());

    if (!archived) {
        entries.append(section(QStringLiteral("Priority")));
        for (Priority priority : allPriorities()) {
            FilterMenuEntry entry = toggle(title(priority), prioritySymbol(priority),
                                           filter.priorities.contains(priority), FilterMenuEntry::Action::togglePriority);
            entry.priority = priority;
            entries.append(entry);
        }
        // This entry sits under Priority but reflects the board's sorting, which lives beside the
        // filter; choosing therefore handles it apart from the priority toggles.
        entries.append(toggle(QStringLiteral("Sort columns by priority"), QString(), inputs.sortByPriority,
                              FilterMenuEntry::Action::toggleSort));
        entries.append(separator());
    }

    // Projects and tags are offered in the archived mode too, in step with filterChips, which also
    // gives chips for just these two there.
    entries.append(section(QStringLiteral("Tags")));
    if (inputs.tags.isEmpty()) {
        // The placeholder keeps the default action none and is not checkable, so choosing it
        // yields no change.
        FilterMenuEntry none;
        none.title = QStringLiteral("No tags yet");
        entries.append(none);
    }
    for (const Tag& tag : inputs.tags) {
        FilterMenuEntry entry = toggle(tag.name, QStringLiteral("circle.fill"), filter.tagIDs.contains(tag.id),
                                       FilterMenuEntry::Action::toggleTag);
        entry.symbolColorHex = tag.color;
        entry.tagID = tag.id;
        entries.append(entry);
    }
    entries.append(separator());

    if (!archived) {
        entries.append(section(QStringLiteral("Columns")));
        for (CardStatus status : allCardStatuses()) {
            FilterMenuEntry entry = toggle(title(status), statusSymbol(status), filter.visibleStatuses.contains(status),
                                           FilterMenuEntry::Action::toggleStatus);
            entry.status = status;
            entries.append(entry);
        }
        entries.append(separator());
    }

    FilterMenuEntry manage;
    manage.title = QStringLiteral("Manage Projects & Tags…");
    manage.action = FilterMenuEntry::Action::manageTaxonomy;
    entries.append(manage);
    return entries;
}

std::optional<FilterChange> choosing(const FilterMenuEntry& entry, const FilterInputs& inputs) {
    // Each case edits one part of this copy, and the final return hands it back as the complete
    // new filter; the other parts carry over unchanged.
    BoardFilter filter = inputs.filter;
    switch (entry.action) {
    case FilterMenuEntry::Action::none:
    case FilterMenuEntry::Action::manageTaxonomy:
        return std::nullopt;
    case FilterMenuEntry::Action::chooseProject:
        // Unlike the toggles, this sets the value: choosing the project already in force returns
        // an equal filter and does not fall back to all projects.
        filter.project = entry.project;
        break;
    case FilterMenuEntry::Action::togglePriority:
        // An entry with this action but no priority is ignored, since reading the empty optional
        // below would be undefined behaviour.
        if (!entry.priority)
            return std::nullopt;
        // The direction is taken from the inputs and not from entry.checked, so an entry built
        // from an earlier snapshot still flips the state the inputs hold.
        if (filter.priorities.contains(*entry.priority))
            filter.priorities.remove(*entry.priority);
        else
            filter.priorities.insert(*entry.priority);
        break;
    case FilterMenuEntry::Action::toggleSort:
        // Returns at once with no filter, so applying the change affects the sorting alone.
        return FilterChange{std::nullopt, !inputs.sortByPriority};
    case FilterMenuEntry::Action::toggleTag:
        if (filter.tagIDs.contains(entry.tagID))
            filter.tagIDs.remove(entry.tagID);
        else
            filter.tagIDs.insert(entry.tagID);
        break;
    case FilterMenuEntry::Action::toggleStatus:
        if (!entry.status)
            return std::nullopt;
        // Showing a hidden column is tested first and has no limit. Hiding needs at least two
        // visible: with 2 the size drops to 1, while with 1 the result is none and the filter
        // stays as it is.
        if (!filter.visibleStatuses.contains(*entry.status))
            filter.visibleStatuses.insert(*entry.status);
        else if (filter.visibleStatuses.size() >= 2)
            filter.visibleStatuses.remove(*entry.status);
        else
            return std::nullopt; // the last visible column stays
        break;
    }
    return FilterChange{filter, std::nullopt};
}

QString filterMenuAccessibleValue(qsizetype activeCount) {
    // A count of 0 falls through to the words below, so "0 active" is never produced.
    if (activeCount > 0)
        return QString::number(activeCount) + QStringLiteral(" active");
    return QStringLiteral("None active");
}

} // namespace tolvan
