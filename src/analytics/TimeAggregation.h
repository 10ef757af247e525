#pragma once

#include "base/Calendar.h"
#include "store/Card.h"
#include "store/TimeSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tolvan {

// A session and its whole seconds inside an interval (at least 1).
struct ClippedSession {
    TimeSession session;
    qint64 seconds = 0;
    bool operator==(const ClippedSession&) const = default;
};

// The fractional seconds of one session inside one calendar week.
struct WeekSlice {
    QDateTime weekStart;
    double seconds = 0;
    bool operator==(const WeekSlice&) const = default;
};

// The time of one project (none: cards without a project) in one calendar week.
struct WeeklyTotal {
    QDateTime weekStart;
    std::optional<QString> projectID;
    double seconds = 0;

    // The week start's Unix seconds in their shortest round-trip form with ".0" kept for whole values, "-", then the
    // project id or "none": "1741561200.0-P1".
    QString id() const;
    bool operator==(const WeeklyTotal&) const = default;
};

// Cutting recorded sessions to an interval and into the calendar's weeks (its week of year: the calendar's first
// weekday, minimal days and zone decide them).
namespace TimeAggregation {

// The whole seconds of an ended session inside the interval (none: all of it); none when under a second.
std::optional<qint64> clippedSeconds(const TimeSession& session, const std::optional<DateInterval>& interval);

// The ended sessions with at least a whole second inside the interval (none: the whole session), in input order.
// The interval is half open; seconds are truncated.
QList<ClippedSession> clip(const QList<TimeSession>& sessions, const std::optional<DateInterval>& interval);

// The parts of [start, end) in each week it touches, in time order; at most 1000 slices, the rest left out.
QList<WeekSlice> weekSlices(const QDateTime& start, const QDateTime& end, const Calendar& calendar);

// The start of the oldest of the last weeks (weeks − 1 before the one holding now).
std::optional<QDateTime> cutoffWeekStart(const QDateTime& now, int weeks, const Calendar& calendar);

// The ended sessions' time from the cutoff week (weeks − 1 before this one) on, by week and project (unknown cards
// and cards without a project together), sorted by week, then project id with none first.
QList<WeeklyTotal> weeklyTotals(const QList<TimeSession>& sessions,
                                const QHash<QString, std::optional<QString>>& projectByCard, const QDateTime& now,
                                int weeks, const Calendar& calendar);

// The starts of the last count weeks, oldest first, ending with this week's.
QList<QDateTime> weekStarts(const QDateTime& now, int count, const Calendar& calendar);

// Complete cards by the week of their last status change, for the last weeks only; weeks without one are absent.
QMap<QDateTime, int> completionsByWeek(const QList<Card>& cards, const QDateTime& now, int weeks,
                                       const Calendar& calendar);

} // namespace TimeAggregation

} // namespace tolvan
