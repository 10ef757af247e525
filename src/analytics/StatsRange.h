#pragma once

#include "base/Calendar.h"
#include "base/DateTexts.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// The time range the analytics window shows: this calendar week, this calendar month or all recorded time.
enum class StatsRange { week, month, allTime };

// Every range in picker order.
const std::array<StatsRange, 3>& allStatsRanges();
// "week", "month", "allTime".
QString rawValue(StatsRange range);
// Exact match of a raw value ("Week" is no range).
std::optional<StatsRange> statsRangeFromRaw(const QString& raw);
// "This week", "This month", "All time".
QString title(StatsRange range);

// The instants a range stands for at now: the calendar's week or month holding now; none for all time (and when the
// calendar gives none).
std::optional<DateInterval> statsInterval(StatsRange range, const QDateTime& now, const Calendar& calendar);

// The two date formats of the range captions: day and abbreviated month, without and with the year, as the locale
// writes them ("d MMM" and "d MMM y" under en_GB, "MMM d" and "MMM d, y" under en_US), in the calendar's zone.
class StatsDateLabels {
public:
    StatsDateLabels(const Calendar& calendar, const QString& localeID = QString());

    QString shortText(const QDateTime& date) const;
    QString withYearText(const QDateTime& date) const;

    const DateTexts& texts() const { return m_texts; }

private:
    DateTexts m_texts;
    QString m_shortPattern;
    QString m_withYearPattern;
};

// The caption of a range: "10 Mar – 16 Mar" (both ends without a year, also across a new year), "All time", or
// "since " and the earliest date with recorded time (with its year only when that is not now's year).
QString statsRangeLabel(const QDateTime& now, const Calendar& calendar, const StatsDateLabels& labels,
                        const std::optional<QDateTime>& earliest, StatsRange range);

} // namespace tolvan
