/*
 * Turns a range into its raw text, its title, its interval and its caption. statsRangeLabel ties
 * these together: it takes the instants from statsInterval and their wording from StatsDateLabels,
 * and falls back on the title when there is no interval. The caller supplies now and the calendar,
 * and should use the same calendar for the labels so that dates and boundaries agree.
 */
#include "analytics/StatsRange.h"

namespace tolvan {

const std::array<StatsRange, 3>& allStatsRanges() {
    static const std::array<StatsRange, 3> ranges{StatsRange::week, StatsRange::month, StatsRange::allTime};
    return ranges;
}

QString rawValue(StatsRange range) {
    switch (range) {
    case StatsRange::week:
        return QStringLiteral("week");
    case StatsRange::month:
        return QStringLiteral("month");
    case StatsRange::allTime:
        return QStringLiteral("allTime");
    }
    return QString();
}

std::optional<StatsRange> statsRangeFromRaw(const QString& raw) {
    // Searching through rawValue() keeps both directions in step: a new range needs its text there
    // and a place in allStatsRanges().
    for (StatsRange range : allStatsRanges()) {
        if (rawValue(range) == raw)
            return range;
    }
    return std::nullopt;
}

QString title(StatsRange range) {
    switch (range) {
    case StatsRange::week:
        return QStringLiteral("This week");
    case StatsRange::month:
        return QStringLiteral("This month");
    case StatsRange::allTime:
        return QStringLiteral("All time");
    }
    return QString();
}

std::optional<DateInterval> statsInterval(StatsRange range, const QDateTime& now, const Calendar& calendar) {
    switch (range) {
    case StatsRange::week:
        return calendar.weekInterval(now);
    case StatsRange::month:
        return calendar.monthInterval(now);
    case StatsRange::allTime:
        return std::nullopt;
    }
    return std::nullopt;
}

// The patterns are worked out once from m_texts, so m_texts has to stay declared before them in
// the class.
StatsDateLabels::StatsDateLabels(const Calendar& calendar, const QString& localeID)
    : m_texts(calendar, localeID)
    , m_shortPattern(m_texts.bestPattern(QStringLiteral("dMMM")))
    , m_withYearPattern(m_texts.bestPattern(QStringLiteral("dMMMy"))) {}

QString StatsDateLabels::shortText(const QDateTime& date) const {
    return m_texts.pattern(m_shortPattern, date);
}

QString StatsDateLabels::withYearText(const QDateTime& date) const {
    return m_texts.pattern(m_withYearPattern, date);
}

QString statsRangeLabel(const QDateTime& now, const Calendar& calendar, const StatsDateLabels& labels,
                        const std::optional<QDateTime>& earliest, StatsRange range) {
    if (range == StatsRange::allTime) {
        if (!earliest)
            return QStringLiteral("All time");
        // The years are the calendar's own, so its zone decides on which side of a new year an
        // instant falls.
        const bool sameYear = calendar.year(*earliest) == calendar.year(now);
        return QStringLiteral("since ") + (sameYear ? labels.shortText(*earliest) : labels.withYearText(*earliest));
    }
    const auto interval = statsInterval(range, now, calendar);
    if (!interval)
        return title(range);
    // The interval's end is the first instant after the range. One second earlier gives the last
    // day in it: an end at 17 Mar 00:00 is shown as 16 Mar.
    return labels.shortText(interval->start) + QStringLiteral(" \u2013 ") + labels.shortText(interval->end.addSecs(-1));
}

} // namespace tolvan
