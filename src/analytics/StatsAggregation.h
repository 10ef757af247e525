#pragma once

#include "analytics/TimeAggregation.h"
#include "store/Mood.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <utility>

namespace tolvan {

// A rung of the mood ladder: a rated mood, or unrated.
struct MoodSlot {
    std::optional<Mood> mood; // none: unrated

    static MoodSlot rated(Mood mood) { return MoodSlot{mood}; }
    static MoodSlot unrated() { return MoodSlot{}; }
    // The six slots in ladder order: deep, focused, ok, scattered, interrupted, unrated.
    static const std::array<MoodSlot, 6>& all();
    // The slot of a session: its mood, else unrated.
    static MoodSlot of(const TimeSession& session) { return MoodSlot{session.mood}; }

    bool isUnrated() const { return !mood.has_value(); }
    // "deep" … "interrupted", "unrated".
    QString id() const;
    // The position in ladder order, 0 to 5.
    int index() const { return mood ? int(*mood) : 5; }

    bool operator==(const MoodSlot&) const = default;
};

inline size_t qHash(const MoodSlot& slot, size_t seed = 0) noexcept {
    return slot.mood ? qHashMulti(seed, 0, storedValue(*slot.mood)) : qHashMulti(seed, 1);
}

// The sums of clipped sessions, and the two rounding rules whose parts add up to their rounded total.
namespace StatsAggregation {

// Focus time by how the session ended.
struct Endings {
    qint64 ranToTarget = 0;
    qint64 stoppedShort = 0;
    qint64 noTarget = 0;
    bool operator==(const Endings&) const = default;
};

// A key and its whole seconds, for the rounding rules.
using Entry = std::pair<QString, qint64>;

// On-desktop time: recorded automatically without a target. Everything else is Focus time.
bool isOnDesktop(const TimeSession& session);
// Whether an ended session ran at least its target (of at least 1 s), by its full length.
bool reachedTarget(const TimeSession& session);

// (Focus seconds, on-desktop seconds).
std::pair<qint64, qint64> recordingSplit(const QList<ClippedSession>& clipped);
// Seconds by the card's project; unknown cards and cards without a project under none.
std::map<std::optional<QString>, qint64> secondsByProject(const QList<ClippedSession>& clipped,
                                                          const QHash<QString, std::optional<QString>>& projectByCard);
QHash<MoodSlot, qint64> secondsByMood(const QList<ClippedSession>& clipped);
Endings endings(const QList<ClippedSession>& clipped);
// Where one session's clipped seconds go among the endings.
void addEnding(Endings& endings, const TimeSession& session, qint64 seconds);
qint64 completedPastTargetUnratedSeconds(const QList<ClippedSession>& clipped);
// The earliest start of an ended session; running sessions are ignored.
std::optional<QDateTime> earliestEndedStart(const QList<TimeSession>& sessions);

// The first occurrence of every key in first-seen order, with the seconds of all its occurrences.
QList<Entry> mergeDuplicates(const QList<Entry>& entries);
// Whole minutes per key adding up to (sum + 30) / 60, by largest remainder (ties: more seconds, then earlier).
QHash<QString, qint64> displayMinutes(const QList<Entry>& entries);
// Whole percentages of the caller's total per key, by largest remainder (ties as for the minutes).
QHash<QString, qint64> sharePercents(const QList<Entry>& entries, qint64 total);

} // namespace StatsAggregation

} // namespace tolvan
