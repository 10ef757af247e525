/*
 * Checks how a range becomes a caption, a title and a time interval, and how it is read from its
 * stored text. The caption cases run through one loop that builds calendar and date labels from
 * the same locale, so week starts and date order change together. Moments are given in UTC while
 * the expected days are local to the zone.
 */
#include "analytics/StatsRange.h"
#include "AnalyticsFixture.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::at;

// `earliest` is the start of the first ended session and matters to the all-time captions only;
// empty means that nothing has ended yet.
struct CaptionCase {
    const char* name;
    const char* zone;
    const char* locale;
    StatsRange range;
    const char* now;
    std::optional<const char*> earliest;
    const char* caption;
};

TEST(StatsRangeLabel, captionsNameTheRangeInTheLocalesDates) {
    // Week and month captions name the last day inside the range, not the midnight that ends it:
    // 16 March, though the week ends as the 17th begins. In the last case 23:30 UTC on 31 December
    // is already 00:30 on 1 January in Berlin, so the year is the current one and is left out.
    const CaptionCase cases[] = {
        {"a Monday week", "Europe/Berlin", "en_GB", StatsRange::week, "2025-03-12T11:00:00Z", std::nullopt,
         "10 Mar – 16 Mar"},
        {"a Sunday week", "America/New_York", "en_US", StatsRange::week, "2025-03-12T16:00:00Z", std::nullopt,
         "Mar 9 – Mar 15"},
        {"a week across the new year has no year", "Europe/Berlin", "en_GB", StatsRange::week, "2025-12-31T11:00:00Z",
         std::nullopt, "29 Dec – 4 Jan"},
        {"February of a leap year ends on the 29th", "Europe/Berlin", "en_GB", StatsRange::month,
         "2024-02-10T11:00:00Z", std::nullopt, "1 Feb – 29 Feb"},
        {"all time with no ended session", "Europe/Berlin", "en_GB", StatsRange::allTime, "2025-03-12T11:00:00Z",
         std::nullopt, "All time"},
        {"all time since this year", "Europe/Berlin", "en_GB", StatsRange::allTime, "2025-03-12T11:00:00Z",
         "2025-01-02T10:00:00Z", "since 2 Jan"},
        {"all time since an earlier year", "Europe/Berlin", "en_GB", StatsRange::allTime, "2025-03-12T11:00:00Z",
         "2024-11-20T10:00:00Z", "since 20 Nov 2024"},
        {"the year is the zone's", "Europe/Berlin", "en_GB", StatsRange::allTime, "2025-03-12T11:00:00Z",
         "2024-12-31T23:30:00Z", "since 1 Jan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is read without a check, so each zone in the table must be known to the
        // system running the test.
        const auto calendar = *Calendar::inZone(QString::fromLatin1(c.zone), QString::fromLatin1(c.locale));
        const StatsDateLabels labels(calendar, QString::fromLatin1(c.locale));
        const std::optional<QDateTime> earliest = c.earliest ? std::optional(at(*c.earliest)) : std::nullopt;
        // The captions contain an en dash and need UTF-8; zones and locales are plain ASCII, so
        // Latin-1 is enough.
        EXPECT_EQ(statsRangeLabel(at(c.now), calendar, labels, earliest, c.range), QString::fromUtf8(c.caption));
    }
}

TEST(StatsRange, isMadeOnlyFromItsRawValues) {
    EXPECT_EQ(statsRangeFromRaw(QStringLiteral("week")), StatsRange::week);
    EXPECT_EQ(statsRangeFromRaw(QStringLiteral("month")), StatsRange::month);
    EXPECT_EQ(statsRangeFromRaw(QStringLiteral("allTime")), StatsRange::allTime);
    // The match is exact, including case; unknown and empty text give no range instead of a
    // default.
    EXPECT_FALSE(statsRangeFromRaw(QStringLiteral("Week")).has_value());
    EXPECT_FALSE(statsRangeFromRaw(QString()).has_value());
    QStringList titles;
    for (StatsRange range : allStatsRanges())
        titles.append(title(range));
    EXPECT_EQ(titles, (QStringList{u"This week"_qs, u"This month"_qs, u"All time"_qs}));
}

TEST(StatsRange, theIntervalIsTheCalendarsWeekOrMonthAndNoneForAllTime) {
    const Calendar calendar = test::berlin();
    const QDateTime now = at("2025-03-12T11:00:00Z");
    // Local midnight in Berlin is 23:00 UTC of the day before in winter. The month ends at 22:00
    // UTC because summer time begins on 30 March, so a fixed offset would be an hour off.
    EXPECT_EQ(statsInterval(StatsRange::week, now, calendar),
              (DateInterval{at("2025-03-09T23:00:00Z"), at("2025-03-16T23:00:00Z")}));
    EXPECT_EQ(statsInterval(StatsRange::month, now, calendar),
              (DateInterval{at("2025-02-28T23:00:00Z"), at("2025-03-31T22:00:00Z")}));
    EXPECT_FALSE(statsInterval(StatsRange::allTime, now, calendar).has_value());
}

} // namespace
} // namespace tolvan
