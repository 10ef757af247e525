#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// A card's priority, most urgent first. Stored as "now", "next", "today", "this_week", "later".
enum class Priority { now, next, today, thisWeek, later };

// Every priority, most urgent first.
const std::array<Priority, 5>& allPriorities();
QString storedValue(Priority priority);
// "Now", "Next", "Today", "This Week", "Later".
QString title(Priority priority);
// Exact, case-sensitive match of a stored value; any other text gives nothing.
std::optional<Priority> priorityFromStored(const QString& stored);
// The same from the stored UTF-8.
std::optional<Priority> priorityFromStored(QByteArrayView stored);

inline size_t qHash(Priority priority, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(priority), seed);
}

} // namespace tolvan
