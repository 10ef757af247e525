#pragma once

#include "analytics/AnalyticsSnapshot.h"
#include "store/Card.h"
#include "store/Project.h"
#include "store/Tag.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <array>

namespace tolvan {

class SQLiteConnection;

// Every span a figure of the analytics window needs at one moment: the three ranges, the eight weeks of the weekly
// chart and the days of the three daily charts. Made on the main thread from the calendar, handed to the read.
struct AnalyticsBounds {
    QDateTime now;
    std::optional<DateInterval> week;
    std::optional<DateInterval> month;
    // The eight week starts, oldest first, and the weeks they begin.
    QList<QDateTime> weekStarts;
    QList<DateInterval> weeks;
    // The start of the oldest of the eight weeks (the weekly totals' cutoff); none when the calendar gave none.
    std::optional<QDateTime> cutoff;
    // Every day of the three ranges' daily charts once, in time order, and for each range the positions of its days.
    QList<DateInterval> days;
    std::array<QList<qsizetype>, 3> rangeDays;

    static AnalyticsBounds at(const QDateTime& now, const Calendar& calendar);
    // The range's interval (none for all time).
    std::optional<DateInterval> interval(StatsRange range) const;
};

// What one card's ended sessions add to every figure.
struct CardLoadSums {
    std::array<SessionSums, 3> ranges; // by StatsRange
    std::optional<QDateTime> earliestEndedStart;
    qint64 endedCount = 0;
    // On-desktop time from the cutoff on (for whether the weekly chart tells of it).
    double recentOnDesktopSeconds = 0;
    // Seconds in each of the eight weeks, and on each day of AnalyticsBounds::days.
    QList<qint64> weekSeconds;
    QList<qint64> daySeconds;

    // Adds another card's sums over the same bounds: the sums of a group of cards.
    CardLoadSums& operator+=(const CardLoadSums& other);
    bool operator==(const CardLoadSums&) const = default;
};

// One load of the analytics window: the board's cards, projects and tags as records, the running sessions as
// records in order of start, and per card the sums of its ended sessions.
struct AnalyticsLoad {
    QList<Card> cards;
    QList<Project> projects;
    QList<Tag> tags;
    QHash<QString, QSet<QString>> cardTagIDs;
    QList<TimeSession> running;
    QHash<QString, CardLoadSums> sums;
};

namespace AnalyticsQueries {

// The whole load in one read transaction, the sessions aggregated by SQL. Fails with SQLiteError, or with the
// RepositoryError of the first row (by start) whose source is unknown.
AnalyticsLoad load(SQLiteConnection& connection, const AnalyticsBounds& bounds);

// The sums of sessions in memory: what load() reads, counted from the sessions themselves.
QHash<QString, CardLoadSums> sumsOf(const QList<TimeSession>& sessions, const AnalyticsBounds& bounds,
                                    const Calendar& calendar);

} // namespace AnalyticsQueries

} // namespace tolvan
