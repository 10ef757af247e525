/*
 * Adds up clipped seconds by recording kind, project, mood and ending, and rounds lists of seconds
 * to whole minutes or percentages. The sums take the seconds inside the interval, but whether a
 * target was reached depends on the session's full length, so a session cut by the interval keeps
 * its ending. Both rounding functions merge duplicate keys, give each key its rounded-down share
 * and let giveLeftovers hand out the units still missing.
 */
#include "analytics/StatsAggregation.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tolvan {

const std::array<MoodSlot, 6>& MoodSlot::all() {
    // Unrated has to stay last, since index() gives it position 5.
    static const std::array<MoodSlot, 6> ladder{rated(Mood::deep),      rated(Mood::focused),     rated(Mood::ok),
                                                rated(Mood::scattered), rated(Mood::interrupted), unrated()};
    return ladder;
}

QString MoodSlot::id() const {
    return mood ? storedValue(*mood) : QStringLiteral("unrated");
}

namespace StatsAggregation {

bool isOnDesktop(const TimeSession& session) {
    return session.source == TimeSession::Source::automatic && !session.targetSeconds.has_value();
}

namespace {

// The full length in milliseconds, 0 when negative.
qint64 lengthMs(const TimeSession& session) {
    // Reads endedAt without a check, so callers must have ruled out a running session.
    return std::max<qint64>(0, session.startedAt.msecsTo(*session.endedAt));
}

} // namespace

bool reachedTarget(const TimeSession& session) {
    // Compared in milliseconds, without rounding: with a target of 1500 s, a length of 1,499,999
    // ms has not reached it.
    return session.endedAt && session.targetSeconds && *session.targetSeconds >= 1 &&
           lengthMs(session) >= *session.targetSeconds * 1000;
}

std::pair<qint64, qint64> recordingSplit(const QList<ClippedSession>& clipped) {
    qint64 focus = 0;
    qint64 onDesktop = 0;
    for (const ClippedSession& entry : clipped)
        (isOnDesktop(entry.session) ? onDesktop : focus) += entry.seconds;
    return {focus, onDesktop};
}

std::map<std::optional<QString>, qint64> secondsByProject(const QList<ClippedSession>& clipped,
                                                          const QHash<QString, std::optional<QString>>& projectByCard) {
    std::map<std::optional<QString>, qint64> sums;
    // value() returns an empty optional for a card that is not in the hash, the same key as for a
    // card without a project.
    for (const ClippedSession& entry : clipped)
        sums[projectByCard.value(entry.session.cardID)] += entry.seconds;
    return sums;
}

QHash<MoodSlot, qint64> secondsByMood(const QList<ClippedSession>& clipped) {
    QHash<MoodSlot, qint64> sums;
    for (const ClippedSession& entry : clipped)
        sums[MoodSlot::of(entry.session)] += entry.seconds;
    return sums;
}

void addEnding(Endings& endings, const TimeSession& session, qint64 seconds) {
    // The order of the tests matters. A target of zero or less counts as none even for a session
    // without an end, and the end has to be checked before lengthMs() reads it.
    if (!session.targetSeconds || *session.targetSeconds <= 0)
        endings.noTarget += seconds;
    else if (!session.endedAt)
        endings.stoppedShort += seconds;
    else if (lengthMs(session) >= *session.targetSeconds * 1000)
        endings.ranToTarget += seconds;
    else
        endings.stoppedShort += seconds;
}

Endings endings(const QList<ClippedSession>& clipped) {
    Endings result;
    for (const ClippedSession& entry : clipped)
        addEnding(result, entry.session, entry.seconds);
    return result;
}

qint64 completedPastTargetUnratedSeconds(const QList<ClippedSession>& clipped) {
    qint64 sum = 0;
    for (const ClippedSession& entry : clipped) {
        // A session without a target never counts here, because reachedTarget() requires one of at
        // least 1 s.
        if (reachedTarget(entry.session) && !entry.session.mood)
            sum += entry.seconds;
    }
    return sum;
}

std::optional<QDateTime> earliestEndedStart(const QList<TimeSession>& sessions) {
    std::optional<QDateTime> earliest;
    for (const TimeSession& session : sessions) {
        if (session.endedAt && (!earliest || session.startedAt < *earliest))
            earliest = session.startedAt;
    }
    return earliest;
}

// position maps a key to its index in merged, which stays right because entries are only appended.
// (a, 10), (b, 5), (a, 20) become (a, 30), (b, 5).
QList<Entry> mergeDuplicates(const QList<Entry>& entries) {
    QList<Entry> merged;
    QHash<QString, qsizetype> position;
    for (const Entry& entry : entries) {
        const auto known = position.constFind(entry.first);
        if (known != position.constEnd()) {
            merged[*known].second += entry.second;
        } else {
            position.insert(entry.first, merged.size());
            merged.append(entry);
        }
    }
    return merged;
}

namespace {

// Hands out `left` extra units by largest remainder: remainder larger first, then seconds larger first, then the
// earlier position.
void giveLeftovers(const QList<Entry>& merged, const std::vector<qint64>& remainders, qint64 left,
                   QHash<QString, qint64>& result) {
    // Indices are sorted instead of the entries, so that merged and remainders keep matching
    // positions.
    std::vector<qsizetype> order(size_t(merged.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // The stable sort is what leaves full ties in their earlier order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (remainders[size_t(a)] != remainders[size_t(b)])
            return remainders[size_t(a)] > remainders[size_t(b)];
        return merged[a].second > merged[b].second;
    });
    // Each key gets one unit at most. When left is zero or negative, nothing is handed out.
    for (qsizetype index : order) {
        if (left < 1)
            break;
        result[merged[index].first] += 1;
        --left;
    }
}

} // namespace

// For 90, 90 and 20 seconds the sum is 200 and the target (200 + 30) / 60 = 3. The keys first get
// 1, 1 and 0 minutes with remainders 30, 30 and 20; the one minute left goes to the first key,
// giving 2, 1 and 0.
QHash<QString, qint64> displayMinutes(const QList<Entry>& entries) {
    const QList<Entry> merged = mergeDuplicates(entries);
    const qint64 sum =
        std::accumulate(merged.begin(), merged.end(), qint64(0), [](qint64 s, const Entry& e) { return s + e.second; });
    QHash<QString, qint64> result;
    // Without any time the result has no keys at all, rather than keys with 0, so callers must
    // expect a missing key.
    if (merged.isEmpty() || sum < 1)
        return result;
    const qint64 target = (sum + 30) / 60;
    std::vector<qint64> remainders;
    qint64 given = 0;
    for (const Entry& entry : merged) {
        const qint64 minutes = entry.second / 60;
        result.insert(entry.first, minutes);
        remainders.push_back(entry.second - 60 * minutes);
        given += minutes;
    }
    giveLeftovers(merged, remainders, target - given, result);
    return result;
}

// The percentages add up to 100 when the entries' seconds add up to total, which the caller has to
// see to. Three keys of 1 second with total 3 get 33 each, and the one point left goes to the
// first: 34, 33, 33.
QHash<QString, qint64> sharePercents(const QList<Entry>& entries, qint64 total) {
    QHash<QString, qint64> result;
    if (total < 1 || entries.isEmpty())
        return result;
    const QList<Entry> merged = mergeDuplicates(entries);
    std::vector<qint64> remainders;
    qint64 given = 0;
    for (const Entry& entry : merged) {
        const qint64 percent = entry.second * 100 / total;
        result.insert(entry.first, percent);
        // The remainder stays an integer, in units of 1/total of a percentage point, so ties are
        // exact and no floating-point error can change who gets a point.
        remainders.push_back(entry.second * 100 - percent * total);
        given += percent;
    }
    // Keys without time are never chosen before a key with time: their remainder and seconds are 0, so they sort
    // last.
    giveLeftovers(merged, remainders, 100 - given, result);
    return result;
}

} // namespace StatsAggregation

} // namespace tolvan
