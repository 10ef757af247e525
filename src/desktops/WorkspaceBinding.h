#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tolvan {

// One card bound to one desktop.
struct WorkspaceBinding {
    QString cardID;
    QString spaceUUID;
    QDateTime boundAt;

    bool operator==(const WorkspaceBinding&) const = default;

    // boundAt is stored as seconds since 2001-01-01 00:00:00 UTC, a fraction allowed; it is kept to the millisecond.
    static double referenceSeconds(const QDateTime& date);
    // None when the number is not finite or outside the dates that can be held.
    static std::optional<QDateTime> dateFromReferenceSeconds(double seconds);
};

inline size_t qHash(const WorkspaceBinding& binding, size_t seed = 0) {
    return qHashMulti(seed, binding.cardID, binding.spaceUUID, binding.boundAt);
}

} // namespace tolvan
