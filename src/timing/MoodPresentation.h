#pragma once

#include "store/Mood.h"

#include <QString>

namespace tolvan {

// How a mood is shown. The moods themselves, their stored texts and their order (allMoods()) live with the
// store; everything the user sees of a mood is here.

// The text shown for a mood: "Deep", "Focused", "OK", "Scattered", "Interrupted".
QString moodTitle(Mood mood);

// The emoji the rating stage draws above the title.
QString moodEmoji(Mood mood);

// The mood's colour as a pair of "#RRGGBB" texts, dark appearance first; the dark text is the light one mapped
// through the project palette's dark variant.
struct MoodColors {
    QString dark;
    QString light;
    bool operator==(const MoodColors&) const = default;
};
MoodColors moodColors(Mood mood);

} // namespace tolvan
