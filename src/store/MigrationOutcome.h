#pragma once

#include <QStringList>

namespace tolvan {

// What a start-up migration did: the version found (0 for a new file), the version afterwards, and the names of
// the migrations this run executed, in order.
struct MigrationOutcome {
    int fromVersion = 0;
    int toVersion = 0;
    QStringList applied;

    bool operator==(const MigrationOutcome&) const = default;
};

} // namespace tolvan
