#pragma once

#include "analytics/AnalyticsSnapshot.h"
#include "analytics/StatsRange.h"
#include "analytics/TimeAggregation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tolvan {

// One stacked bar per calendar day of the range, one series per card (the five with most time, then "Other").
struct DailyChart {
    struct Segment {
        QString seriesName;
        qint64 seconds = 0;
        bool operator==(const Segment&) const = default;
    };
    struct Day {
        DateInterval interval;
        QList<Segment> segments; // in series order
        bool operator==(const Day&) const = default;
    };
    QList<Day> days;
    QStringList seriesNames;
    QHash<QString, QString> seriesColors;
    bool operator==(const DailyChart&) const = default;
};

// One bar part of the weekly chart: a series' hours in one week.
struct WeeklyChartRow {
    QString weekLabel;
    QString seriesName;
    double hours = 0;
    // The week label, "|" and the series name.
    QString id() const { return weekLabel + QLatin1Char('|') + seriesName; }
    bool operator==(const WeeklyChartRow&) const = default;
};

// The weekly chart: eight week labels, the project series in legend order, their colours and 8 × series rows.
struct WeeklyChart {
    QStringList weekLabels;
    QStringList seriesNames;
    QHash<QString, QString> seriesColors;
    QList<WeeklyChartRow> rows;
    bool operator==(const WeeklyChart&) const = default;
};

// Seconds of each card on each day of a chart, one entry per day.
using CardDaySeconds = QHash<QString, QList<qint64>>;

namespace AnalyticsCharts {

// The days of a range's chart: the days of this week or this month (days to come included), or the last 30 days
// for all time.
QList<DateInterval> chartDays(StatsRange range, const QDateTime& now, const Calendar& calendar);
// Today and the 29 days before it.
std::optional<DateInterval> lastThirtyDays(const DateInterval& today, const Calendar& calendar);

// Each card's whole seconds on each day (a session across midnight counts on both days, by the clipping rule).
CardDaySeconds daySeconds(const QList<TimeSession>& sessions, const QList<DateInterval>& days);
// A card of the daily chart: its label, its seconds over the days and their per-day list.
struct DailyEntry {
    const QString* cardID;
    QString name;
    qint64 total = 0;
    const QList<qint64>* seconds;
};
// The daily chart's order: more time first, then the label in natural order, then the card id.
bool dailyEntryBefore(const DailyEntry& a, const DailyEntry& b);
// The chart of the (at most five) first cards in order, and the seconds of the rest as "Other" when there is a rest.
DailyChart dailyChartOf(const QList<DateInterval>& days, const std::vector<DailyEntry>& top,
                        const std::optional<QList<qint64>>& other);

// The daily chart from each card's seconds per day and the names of the card options (id → label).
DailyChart dailyChart(const QList<DateInterval>& days, const CardDaySeconds& perCard,
                      const QHash<QString, QString>& names);

// Names made distinct by appending " ·" as often as needed.
QStringList uniqueSeriesLabels(const QStringList& names);

// The weekly chart from the week starts, the weekly totals, the whole seconds by project over the eight weeks that
// order the series, the projects, and the label of a week start.
WeeklyChart weeklyChart(const QList<QDateTime>& weekStarts, const QList<WeeklyTotal>& totals,
                        const SecondsByKey& perProject, const QHash<QString, Project>& projectsByID,
                        const std::function<QString(const QDateTime&)>& weekLabel);
// The same from the week labels and each project's whole seconds in each of those weeks, the projects in the order
// of the weekly totals (none first, then by id): one pass over the projects, no text per total.
WeeklyChart weeklyChart(const QStringList& weekLabels,
                        const std::vector<std::pair<std::optional<QString>, QList<qint64>>>& weekSecondsByProject,
                        const SecondsByKey& perProject, const QHash<QString, Project>& projectsByID);

} // namespace AnalyticsCharts

} // namespace tolvan
