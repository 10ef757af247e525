/*
 * Cuts sessions in two ways: to a single interval as truncated whole seconds, and at week
 * boundaries as fractional seconds. weeklyTotals sends each ended session that reaches the cutoff
 * week through weekSlices and adds up the slices by week and project. completionsByWeek counts
 * cards over the weeks that weekStarts lists. Week boundaries come from the calendar and not from
 * adding seven times 24 hours, so a week with a clock change keeps its real length.
 */
#include "analytics/TimeAggregation.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <map>

namespace tolvan {

QString WeeklyTotal::id() const {
    const double unixSeconds = double(weekStart.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    // Without a precision to_chars writes the shortest digits that read back as the same double,
    // and a whole number then has no point: 1741561200 becomes "1741561200.0" below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, unixSeconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('-') + projectID.value_or(QStringLiteral("none"));
}

namespace TimeAggregation {

std::optional<qint64> clippedSeconds(const TimeSession& session, const std::optional<DateInterval>& interval) {
    // Running sessions and those whose end is not after their start have no length to cut.
    if (!session.endedAt || *session.endedAt <= session.startedAt)
        return std::nullopt;
    QDateTime lower = session.startedAt;
    QDateTime upper = *session.endedAt;
    if (interval) {
        lower = std::max(interval->start, lower);
        upper = std::min(interval->end, upper);
        // Also covers a session wholly outside the interval, where the later start passes the
        // earlier end, and one that merely touches its edge.
        if (upper <= lower)
            return std::nullopt;
    }
    // Truncated once, after cutting: 1999 ms gives 1, and 999 ms gives 0, which is dropped below.
    const qint64 seconds = lower.msecsTo(upper) / 1000;
    if (seconds < 1)
        return std::nullopt;
    return seconds;
}

QList<ClippedSession> clip(const QList<TimeSession>& sessions, const std::optional<DateInterval>& interval) {
    QList<ClippedSession> clipped;
    for (const TimeSession& session : sessions) {
        if (const auto seconds = clippedSeconds(session, interval))
            clipped.append(ClippedSession{session, *seconds});
    }
    return clipped;
}

// The cursor moves from start to end, one week's end at a time. A session from Sunday 23:00 to
// Monday 01:00, in weeks starting on Monday, gives two slices of 3600 seconds, each under its own
// week's start.
QList<WeekSlice> weekSlices(const QDateTime& start, const QDateTime& end, const Calendar& calendar) {
    QList<WeekSlice> slices;
    if (end <= start)
        return slices;
    QDateTime cursor = start;
    for (int step = 0; step < 1000 && cursor < end; ++step) {
        const auto week = calendar.weekInterval(cursor);
        if (!week)
            break;
        const QDateTime sliceEnd = std::min(week->end, end);
        const double seconds = double(cursor.msecsTo(sliceEnd)) / 1000.0;
        if (seconds > 0)
            slices.append(WeekSlice{week->start, seconds});
        // Without progress the same slice would be tried again until the step limit.
        if (sliceEnd <= cursor)
            break;
        cursor = sliceEnd;
    }
    return slices;
}

std::optional<QDateTime> cutoffWeekStart(const QDateTime& now, int weeks, const Calendar& calendar) {
    const auto current = calendar.weekInterval(now);
    if (!current)
        return std::nullopt;
    // This week counts as one of the weeks: 1 gives its own start, 4 goes back three weeks.
    return calendar.addingWeeks(current->start, -(weeks - 1));
}

QList<WeeklyTotal> weeklyTotals(const QList<TimeSession>& sessions,
                                const QHash<QString, std::optional<QString>>& projectByCard, const QDateTime& now,
                                int weeks, const Calendar& calendar) {
    const auto cutoff = cutoffWeekStart(now, weeks, calendar);
    if (!cutoff)
        return {};
    // Keyed by week, then project id with none first (before an empty id): already in the order of the result.
    std::map<std::pair<QDateTime, std::optional<QString>>, double> sums;
    for (const TimeSession& session : sessions) {
        // Only the end is tested, because a session begun before the cutoff can still reach into
        // the cutoff week.
        if (!session.endedAt || *session.endedAt < *cutoff)
            continue;
        const auto known = projectByCard.constFind(session.cardID);
        const std::optional<QString> projectID = known == projectByCard.constEnd() ? std::nullopt : *known;
        for (const WeekSlice& slice : weekSlices(session.startedAt, *session.endedAt, calendar)) {
            // Drops the early slices of a session that crosses the cutoff, so the oldest week
            // shown holds only its own time.
            if (slice.weekStart >= *cutoff)
                sums[{slice.weekStart, projectID}] += slice.seconds;
        }
    }
    QList<WeeklyTotal> totals;
    totals.reserve(qsizetype(sums.size()));
    for (const auto& [key, seconds] : sums)
        totals.append(WeeklyTotal{key.first, key.second, seconds});
    return totals;
}

QList<QDateTime> weekStarts(const QDateTime& now, int count, const Calendar& calendar) {
    QList<QDateTime> starts;
    const auto current = calendar.weekInterval(now);
    if (!current || count <= 0)
        return starts;
    // A count of 3 runs through the offsets -2, -1 and 0, which makes the result oldest first.
    for (int offset = -(count - 1); offset <= 0; ++offset) {
        if (const auto start = calendar.addingWeeks(current->start, offset))
            starts.append(*start);
    }
    return starts;
}

QMap<QDateTime, int> completionsByWeek(const QList<Card>& cards, const QDateTime& now, int weeks,
                                       const Calendar& calendar) {
    const QList<QDateTime> starts = weekStarts(now, weeks, calendar);
    // Week starts are looked up as milliseconds since the epoch, so a match depends on the instant
    // alone.
    const QSet<qint64> known = [&] {
        QSet<qint64> set;
        for (const QDateTime& start : starts)
            set.insert(start.toMSecsSinceEpoch());
        return set;
    }();
    QMap<QDateTime, int> counts;
    for (const Card& card : cards) {
        if (card.status != CardStatus::complete)
            continue;
        const auto week = calendar.weekInterval(card.statusChangedAt);
        // Cards from older weeks are left out here, and so are cards whose change lies in a week
        // after this one.
        if (week && known.contains(week->start.toMSecsSinceEpoch()))
            counts[week->start] += 1;
    }
    return counts;
}

} // namespace TimeAggregation

} // namespace tolvan
