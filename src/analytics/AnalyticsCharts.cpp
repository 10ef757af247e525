/*
 * Turns time sessions and sums per project into plain chart values: series names, colours, and
 * seconds or hours per bar part. For the daily chart, the list of days comes first, sessions are
 * then spread over those days per card, and the cards are ranked before the bars are laid out.
 * Both forms of the weekly chart first settle their series from the sums by project, then fill a
 * full grid of weeks by series. Series labels are made distinct before use because they serve as
 * keys for colours and bar parts. Nothing is kept between calls.
 */
#include "analytics/AnalyticsCharts.h"

#include "base/NaturalOrder.h"
#include "store/ProjectPalette.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace tolvan::AnalyticsCharts {

namespace {

const QString otherName = QStringLiteral("Other");
const QString otherColor = QStringLiteral("#8E8E93");

// The index wraps after eight colours, so index 9 takes the second entry of the palette's order.
QString paletteColor(qsizetype index) {
    const auto& slots_ = ProjectPalette::allSlots();
    return slots_[size_t(ProjectPalette::order()[size_t(index % 8)])].light;
}

// The weekly chart's series (their names and colours into the chart) and the series of each project: the named
// rows, "Other" and the row without a project, as the rows of the time by project over the eight weeks.
struct WeeklySeries {
    // Several keys can share one series, as every project folded into a row maps to that row's
    // index; the empty key stands for time without a project.
    std::map<std::optional<QString>, qsizetype> ofProject;
    qsizetype other = -1; // the series of a project none names; -1: none
};

// Besides returning the mapping, this fills the chart's series names and colours, so callers must
// run it before they read either.
WeeklySeries weeklySeries(WeeklyChart& chart, const SecondsByKey& perProject,
                          const QHash<QString, Project>& projectsByID) {
    const qint64 total = std::accumulate(perProject.begin(), perProject.end(), qint64(0),
                                         [](qint64 sum, const auto& entry) { return sum + entry.second; });
    const auto rows =
        AnalyticsSnapshot::rows(perProject, AnalyticsSnapshot::RowNames::weeklySeries(), total, false, projectsByID);
    QStringList names;
    for (const auto& row : rows)
        names.append(row.name);
    chart.seriesNames = uniqueSeriesLabels(names);
    WeeklySeries series;
    // The "Other" row may have been relabelled: after a project itself called "Other" it reads
    // "Other ·", and the fallback must follow that label. Without such a row the plain name is
    // looked up, which gives -1 when no series bears it.
    QString fallback = otherName;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        chart.seriesColors.insert(chart.seriesNames[i], rows[i].colorHex);
        for (const auto& key : AnalyticsSnapshot::rowKeys(rows[i], perProject))
            series.ofProject[key] = i;
        if (rows[i].kind == AnalyticsSnapshot::Row::Kind::other)
            fallback = chart.seriesNames[i];
    }
    series.other = chart.seriesNames.indexOf(fallback);
    return series;
}

} // namespace

std::optional<DateInterval> lastThirtyDays(const DateInterval& today, const Calendar& calendar) {
    const auto start = calendar.addingDays(today.start, -29);
    if (!start)
        return std::nullopt;
    return DateInterval{*start, today.end};
}

QList<DateInterval> chartDays(StatsRange range, const QDateTime& now, const Calendar& calendar) {
    std::optional<DateInterval> span;
    switch (range) {
    case StatsRange::week:
        span = calendar.weekInterval(now);
        break;
    case StatsRange::month:
        span = calendar.monthInterval(now);
        break;
    case StatsRange::allTime:
        if (const auto today = calendar.dayInterval(now))
            span = lastThirtyDays(*today, calendar);
        break;
    }
    QList<DateInterval> days;
    if (!span)
        return days;
    QDateTime cursor = span->start;
    while (cursor < span->end) {
        const auto day = calendar.dayInterval(cursor);
        // A day that is missing or does not move the cursor forward ends the list; otherwise the
        // loop would never finish.
        if (!day || day->end <= cursor)
            break;
        days.append(*day);
        // Stepping to the day's own end, not by 86,400 seconds, keeps days of 23 or 25 hours free
        // of gaps and overlaps.
        cursor = day->end;
    }
    return days;
}

// The days must be in ascending order, since the first and last bound the clipping. A card without
// a session in that span gets no entry at all.
CardDaySeconds daySeconds(const QList<TimeSession>& sessions, const QList<DateInterval>& days) {
    CardDaySeconds perCard;
    if (days.isEmpty())
        return perCard;
    const DateInterval span{days.first().start, days.last().end};
    for (const ClippedSession& entry : TimeAggregation::clip(sessions, span)) {
        auto& seconds = perCard[entry.session.cardID];
        // A card's list is sized on its first session, so every list in the result has one slot
        // per day.
        if (seconds.isEmpty())
            seconds.fill(0, days.size());
        // Each day is clipped from the session by itself: one running from 23:50 to 00:20 adds 600
        // seconds to the first day and 1200 to the next.
        for (qsizetype d = 0; d < days.size(); ++d) {
            if (const auto inside = TimeAggregation::clippedSeconds(entry.session, days[d]))
                seconds[d] += *inside;
        }
    }
    return perCard;
}

bool dailyEntryBefore(const DailyEntry& a, const DailyEntry& b) {
    if (a.total != b.total)
        return a.total > b.total;
    if (const int order = NaturalOrder::compare(a.name, b.name); order != 0)
        return order < 0;
    // Card ids settle the last ties. The entries come from a hash in no fixed order, and the
    // partial sort is not stable, so equal cards could otherwise swap places between runs.
    return *a.cardID < *b.cardID;
}

// The entries' pointers are only read during the call; the chart holds copies. Colours follow the
// rank in the list, not the card.
DailyChart dailyChartOf(const QList<DateInterval>& days, const std::vector<DailyEntry>& top,
                        const std::optional<QList<qint64>>& other) {
    DailyChart chart;
    if (days.isEmpty())
        return chart;
    struct Series {
        QString name;
        QString color;
        const QList<qint64>* seconds;
    };
    QList<Series> series;
    for (size_t i = 0; i < top.size(); ++i)
        series.append({top[i].name, paletteColor(qsizetype(i)), top[i].seconds});
    if (other)
        series.append({otherName, otherColor, &*other});
    QStringList names;
    for (const Series& s : series)
        names.append(s.name);
    // Two cards named "Plan" become "Plan" and "Plan ·"; with equal labels the second colour would
    // overwrite the first.
    const QStringList labels = uniqueSeriesLabels(names);
    for (qsizetype d = 0; d < days.size(); ++d) {
        DailyChart::Day day{days[d], {}};
        for (qsizetype i = 0; i < series.size(); ++i) {
            // A list shorter than the days reads as 0 past its end. Zero parts are left out, but
            // the day and the legend entry stay.
            const qint64 seconds = series[i].seconds->value(d);
            if (seconds > 0)
                day.segments.append({labels[i], seconds});
        }
        chart.days.append(std::move(day));
    }
    chart.seriesNames = labels;
    for (qsizetype i = 0; i < series.size(); ++i)
        chart.seriesColors.insert(labels[i], series[i].color);
    return chart;
}

DailyChart dailyChart(const QList<DateInterval>& days, const CardDaySeconds& perCard,
                      const QHash<QString, QString>& names) {
    if (days.isEmpty())
        return DailyChart();
    std::vector<DailyEntry> entries;
    entries.reserve(size_t(perCard.size()));
    for (auto it = perCard.constBegin(); it != perCard.constEnd(); ++it) {
        // The entries point into the hash's own keys and lists, so it must stay unchanged until
        // the chart is built.
        entries.push_back({&it.key(), names.value(it.key()),
                           std::accumulate(it.value().begin(), it.value().end(), qint64(0)), &it.value()});
    }
    // Only the first five need their order; the rest are summed into "Other".
    const size_t top = std::min<size_t>(5, entries.size());
    std::partial_sort(entries.begin(), entries.begin() + qsizetype(top), entries.end(), dailyEntryBefore);
    std::optional<QList<qint64>> other;
    if (entries.size() >= 6) {
        other.emplace(days.size(), 0);
        for (size_t i = 5; i < entries.size(); ++i) {
            const QList<qint64>& seconds = *entries[i].seconds;
            for (qsizetype d = 0; d < std::min(days.size(), seconds.size()); ++d)
                (*other)[d] += seconds[d];
        }
    }
    // Cut only now, because the loop above still reads the entries from the sixth on.
    entries.resize(top);
    return dailyChartOf(days, entries, other);
}

QStringList uniqueSeriesLabels(const QStringList& names) {
    QSet<QString> used;
    QStringList labels;
    for (const QString& name : names) {
        QString label = name;
        // Repeats until the label is free: "A", "A", "A ·" become "A", "A ·", "A · ·". Order and
        // count stay those of the input, so callers can match by position.
        while (used.contains(label))
            label += QStringLiteral(" \u00B7");
        used.insert(label);
        labels.append(label);
    }
    return labels;
}

// Weeks and totals meet through the label text, so the label function must give each week a
// different one.
WeeklyChart weeklyChart(const QList<QDateTime>& weekStarts, const QList<WeeklyTotal>& totals,
                        const SecondsByKey& perProject, const QHash<QString, Project>& projectsByID,
                        const std::function<QString(const QDateTime&)>& weekLabel) {
    WeeklyChart chart;
    for (const QDateTime& start : weekStarts)
        chart.weekLabels.append(weekLabel(start));
    const WeeklySeries series = weeklySeries(chart, perProject, projectsByID);
    // With no series to fall back on, this name matches none in the chart, and hours filed under
    // it are never read.
    const QString fallback = series.other >= 0 ? chart.seriesNames[series.other] : otherName;
    QHash<QString, double> hours;
    for (const WeeklyTotal& weekly : totals) {
        const auto found = series.ofProject.find(weekly.projectID);
        const QString key = weekLabel(weekly.weekStart) + QLatin1Char('|') +
                            (found != series.ofProject.end() ? chart.seriesNames[found->second] : fallback);
        hours[key] += weekly.seconds / 3600.0;
    }
    for (const QString& week : chart.weekLabels) {
        // Each week gets a row for every series, with 0 hours where nothing was filed.
        for (const QString& name : chart.seriesNames) {
            const QString key = week + QLatin1Char('|') + name;
            chart.rows.append(WeeklyChartRow{week, name, hours.value(key, 0.0)});
        }
    }
    return chart;
}

WeeklyChart weeklyChart(const QStringList& weekLabels,
                        const std::vector<std::pair<std::optional<QString>, QList<qint64>>>& weekSecondsByProject,
                        const SecondsByKey& perProject, const QHash<QString, Project>& projectsByID) {
    WeeklyChart chart;
    chart.weekLabels = weekLabels;
    const WeeklySeries series = weeklySeries(chart, perProject, projectsByID);
    const qsizetype columns = chart.seriesNames.size();
    // Hours by week and series, each cell summed in the order of the projects as the totals would be.
    std::vector<double> hours(size_t(weekLabels.size() * columns), 0.0);
    for (const auto& [projectID, seconds] : weekSecondsByProject) {
        const auto found = series.ofProject.find(projectID);
        const qsizetype column = found != series.ofProject.end() ? found->second : series.other;
        // No series takes this project's time, so it is left out, as in the other form.
        if (column < 0)
            continue;
        // The grid is stored week after week: with 4 series, week 2 and column 1 land in cell 9.
        // Weeks missing from a shorter list stay at 0.
        for (qsizetype w = 0; w < std::min(weekLabels.size(), seconds.size()); ++w) {
            if (seconds[w] > 0)
                hours[size_t(w * columns + column)] += double(seconds[w]) / 3600.0;
        }
    }
    chart.rows.reserve(weekLabels.size() * columns);
    for (qsizetype w = 0; w < weekLabels.size(); ++w) {
        for (qsizetype column = 0; column < columns; ++column)
            chart.rows.append(
                WeeklyChartRow{weekLabels[w], chart.seriesNames[column], hours[size_t(w * columns + column)]});
    }
    return chart;
}

} // namespace tolvan::AnalyticsCharts
