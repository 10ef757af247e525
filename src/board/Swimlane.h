#pragma once

#include "store/Project.h"

#include <QString>

#include <optional>

namespace tolvan {

// One row of the board grouped by project: a project's row, or (without a project) the row of cards that have
// none.
struct Swimlane {
    std::optional<Project> project;

    // The project's id, or "__unassigned__" for the row without a project.
    QString identity() const { return project ? project->id : unassignedIdentity(); }
    static QString unassignedIdentity() { return QStringLiteral("__unassigned__"); }

    bool operator==(const Swimlane&) const = default;
};

} // namespace tolvan
