#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tolvan {

// The project part of the board filter: every card, only cards without a project, or the cards of one project.
// It also names one row (lane) of the board: any is the whole board, unassigned the row of cards without a
// project, project the row of one project.
class ProjectFilter {
public:
    enum class Kind { any, unassigned, project };

    // Every card.
    ProjectFilter() = default;
    static ProjectFilter any() { return ProjectFilter(); }
    static ProjectFilter unassigned() { return ProjectFilter(Kind::unassigned, QString()); }
    static ProjectFilter project(QString projectID) { return ProjectFilter(Kind::project, std::move(projectID)); }
    // The lane of a card with this project id (none: the row without a project).
    static ProjectFilter laneOf(const std::optional<QString>& projectID) {
        return projectID ? project(*projectID) : unassigned();
    }

    Kind kind() const { return m_kind; }
    // The carried project id; empty unless the kind is project.
    const QString& projectID() const { return m_projectID; }

    // Whether a card with this project id passes.
    bool passes(const std::optional<QString>& cardProjectID) const {
        switch (m_kind) {
        case Kind::any:
            return true;
        case Kind::unassigned:
            return !cardProjectID.has_value();
        case Kind::project:
            return cardProjectID == m_projectID;
        }
        return false;
    }

    bool operator==(const ProjectFilter&) const = default;

private:
    ProjectFilter(Kind kind, QString projectID)
        : m_kind(kind)
        , m_projectID(std::move(projectID)) {}

    Kind m_kind = Kind::any;
    QString m_projectID;
};

inline size_t qHash(const ProjectFilter& filter, size_t seed = 0) noexcept {
    return qHashMulti(seed, static_cast<int>(filter.kind()), filter.projectID());
}

} // namespace tolvan
