#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// How a focus session felt, stored in time_sessions.mood as "deep", "focused", "ok", "scattered", "interrupted".
// Titles and presentation belong to the focus timing.
enum class Mood { deep, focused, ok, scattered, interrupted };

// Every mood in declaration order (deep first, interrupted last).
const std::array<Mood, 5>& allMoods();
QString storedValue(Mood mood);
// Exact, case-sensitive match ("Deep" is no mood).
std::optional<Mood> moodFromStored(const QString& stored);
// The same from the stored UTF-8.
std::optional<Mood> moodFromStored(QByteArrayView stored);

inline size_t qHash(Mood mood, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(mood), seed);
}

} // namespace tolvan
