/*
 * Checks calendar arithmetic in named time zones against fixed UTC instants. Tables hold the
 * cases, and a loop builds a Calendar for the zone and locale of a row, runs one operation and
 * compares the result with the expected instant or count. The rows cluster around midnight, the
 * ends of months and years and the clock changes, where counting in units of 24 hours would give
 * another answer. Invalid dates and unknown zones must yield an empty optional.
 */
#include "base/Calendar.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// The trailing Z makes the result a UTC time, so the machine's own zone has no influence on the
// cases.
QDateTime at(const char* isoUtc) {
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
}

// Both ends are UTC instants; the expected days are signed and counted by the dates that the zone
// shows at these instants.
struct DayCase {
    const char* name;
    const char* zone;
    const char* from;
    const char* to;
    qint64 days;
};

// In the Berlin summer row, 21:30 UTC is 23:30 on the 10th and 22:30 UTC is 00:30 on the 11th, so
// one hour counts as 1. In the autumn row, 00:30 and 23:50 both fall on 25 October although 24
// hours and 20 minutes lie between them, so the count is 0.
TEST(Calendar, countsCivilDaysOfTheZoneNotSpansOf24Hours) {
    const DayCase cases[] = {
        {"two minutes across midnight", "UTC", "2026-05-10T23:59:00Z", "2026-05-11T00:01:00Z", 1},
        {"almost a whole day within one date", "UTC", "2026-05-10T00:01:00Z", "2026-05-10T23:59:00Z", 0},
        {"midnight in Berlin is 22:00 UTC in summer", "Europe/Berlin", "2026-05-10T21:30:00Z", "2026-05-10T22:30:00Z",
         1},
        {"the short day of the spring change still counts once", "Europe/Berlin", "2026-03-28T23:30:00Z",
         "2026-03-29T22:10:00Z", 1},
        {"23 hours 40 minutes over the spring change are a day apart", "Europe/Berlin", "2026-03-28T23:10:00Z",
         "2026-03-29T22:50:00Z", 1},
        {"the long day of the autumn change is one day", "Europe/Berlin", "2026-10-24T22:30:00Z",
         "2026-10-25T22:50:00Z", 0},
        {"backwards gives a negative count", "America/New_York", "2026-05-10T12:00:00Z", "2026-05-07T12:00:00Z", -3},
        {"a zone east of the date line", "Pacific/Kiritimati", "2026-05-10T09:00:00Z", "2026-05-10T11:00:00Z", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto calendar = Calendar::inZone(QString::fromLatin1(c.zone));
        // Ends the test on an unknown zone, before the optional is dereferenced.
        ASSERT_TRUE(calendar.has_value());
        EXPECT_EQ(calendar->daysBetween(at(c.from), at(c.to)), c.days);
    }
}

TEST(Calendar, refusesWhatItCannotCount) {
    EXPECT_FALSE(Calendar::inZone(QStringLiteral("Nowhere/Atlantis")).has_value());
    const auto utc = Calendar::inZone(QStringLiteral("UTC"));
    ASSERT_TRUE(utc.has_value());
    // A default-constructed QDateTime is invalid; one invalid end is enough to leave daysBetween
    // without a result.
    EXPECT_FALSE(utc->dayNumber(QDateTime()).has_value());
    EXPECT_FALSE(utc->daysBetween(QDateTime(), at("2026-05-10T00:00:00Z")).has_value());
}

// The zone of the process differs between machines, so the expected values are ones that don't
// depend on it.
TEST(Calendar, theCurrentCalendarFollowsTheProcessZoneAndCopiesStandAlone) {
    const Calendar current = Calendar::current();
    EXPECT_FALSE(current.zoneID().isEmpty());
    Calendar copy = current;
    // 31 days of January and 28 of February make 59. West of UTC both instants fall on the
    // previous date, 31 December and 28 February, which are 59 days apart as well.
    EXPECT_EQ(copy.daysBetween(at("2026-01-01T00:00:00Z"), at("2026-03-01T00:00:00Z")), 59);
    EXPECT_EQ(
        current.dayNumber(at("2026-01-02T12:00:00Z")).value() - copy.dayNumber(at("2026-01-01T12:00:00Z")).value(), 1);
}

// Precondition: inZone accepts the zone and the locale, because the value is taken out of the
// optional to be returned by copy.
Calendar calendarIn(const char* zone, const char* locale) {
    auto calendar = Calendar::inZone(QString::fromLatin1(zone), QString::fromLatin1(locale));
    EXPECT_TRUE(calendar.has_value());
    return *calendar;
}

// The start belongs to the interval and the end is the start of the next one; all three instants
// are in UTC.
struct IntervalCase {
    const char* name;
    const char* zone;
    const char* locale;
    const char* instant;
    const char* start;
    const char* end;
};

// Interval lengths follow the zone's clock. The spring day runs from 23:00 UTC to 22:00 UTC, which
// is midnight at UTC+1 to midnight at UTC+2 and so 23 hours; the autumn day goes the other way and
// lasts 25.
TEST(Calendar, intervalsAreTheExactInstantsFromOneStartToTheNext) {
    const IntervalCase days[] = {
        {"a plain day", "UTC", "en_GB", "2026-05-10T13:00:00Z", "2026-05-10T00:00:00Z", "2026-05-11T00:00:00Z"},
        {"the 23-hour day of the spring change", "Europe/Berlin", "en_GB", "2026-03-29T12:00:00Z",
         "2026-03-28T23:00:00Z", "2026-03-29T22:00:00Z"},
        {"the 25-hour day of the autumn change", "Europe/Berlin", "en_GB", "2026-10-25T12:00:00Z",
         "2026-10-24T22:00:00Z", "2026-10-25T23:00:00Z"},
    };
    for (const auto& c : days) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calendarIn(c.zone, c.locale).dayInterval(at(c.instant)), (DateInterval{at(c.start), at(c.end)}));
    }
    // The locale picks the weekday a week starts on. 9 March 2025 23:00 UTC is Monday the 10th at
    // midnight in Berlin, while 2 March 05:00 UTC is Sunday at midnight in New York. That New York
    // week ends at midnight on the 9th, a few hours before the clocks change there, so both of its
    // ends are at 05:00 UTC.
    const IntervalCase weeks[] = {
        {"Monday weeks under en_GB", "Europe/Berlin", "en_GB", "2025-03-12T11:00:00Z", "2025-03-09T23:00:00Z",
         "2025-03-16T23:00:00Z"},
        {"Sunday weeks under en_US", "America/New_York", "en_US", "2025-03-05T17:00:00Z", "2025-03-02T05:00:00Z",
         "2025-03-09T05:00:00Z"},
        {"a week across the spring change lasts 167 hours", "Europe/Berlin", "en_GB", "2026-03-25T12:00:00Z",
         "2026-03-22T23:00:00Z", "2026-03-29T22:00:00Z"},
        {"a week across the autumn change lasts 169 hours", "Europe/Berlin", "en_GB", "2026-10-21T12:00:00Z",
         "2026-10-18T22:00:00Z", "2026-10-25T23:00:00Z"},
        {"a week across the new year", "UTC", "en_GB", "2025-01-01T12:00:00Z", "2024-12-30T00:00:00Z",
         "2025-01-06T00:00:00Z"},
        {"the first instant of a week is in it", "UTC", "en_GB", "2024-12-30T00:00:00Z", "2024-12-30T00:00:00Z",
         "2025-01-06T00:00:00Z"},
    };
    for (const auto& c : weeks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calendarIn(c.zone, c.locale).weekInterval(at(c.instant)), (DateInterval{at(c.start), at(c.end)}));
    }
    // The instants of the last two rows are the final second of their month. In Berlin 21:59:59
    // UTC is 23:59:59 on 31 March, and the month ends one second later; its start is at 23:00 UTC
    // because winter time still held then.
    const IntervalCase months[] = {
        {"February of a leap year", "UTC", "en_GB", "2024-02-15T12:00:00Z", "2024-02-01T00:00:00Z",
         "2024-03-01T00:00:00Z"},
        {"March in Berlin, across the change", "Europe/Berlin", "en_GB", "2026-03-31T21:59:59Z", "2026-02-28T23:00:00Z",
         "2026-03-31T22:00:00Z"},
        {"December into the next year", "UTC", "en_GB", "2025-12-31T23:59:59Z", "2025-12-01T00:00:00Z",
         "2026-01-01T00:00:00Z"},
    };
    for (const auto& c : months) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calendarIn(c.zone, c.locale).monthInterval(at(c.instant)), (DateInterval{at(c.start), at(c.end)}));
    }
    EXPECT_FALSE(calendarIn("UTC", "en_GB").weekInterval(QDateTime()).has_value());
}

// Weekdays count from Sunday as 1, so 2 is Monday, in line with the week intervals above. With 4
// minimal days, a week needs at least four days in the new year to be its first week; with 1, a
// single day is enough.
TEST(Calendar, theLocaleGivesTheFirstWeekdayAndTheMinimalDays) {
    EXPECT_EQ(calendarIn("UTC", "en_GB").firstWeekday(), 2);
    EXPECT_EQ(calendarIn("UTC", "en_GB").minimalDaysInFirstWeek(), 4);
    EXPECT_EQ(calendarIn("UTC", "en_US").firstWeekday(), 1);
    EXPECT_EQ(calendarIn("UTC", "en_US").minimalDaysInFirstWeek(), 1);
    EXPECT_EQ(calendarIn("UTC", "en_GB").localeID(), QStringLiteral("en_GB"));
}

// The unit is 'd' for days or 'w' for weeks, and the loop takes any other letter as years. A
// negative amount goes back in time.
struct AddCase {
    const char* name;
    const char* zone;
    const char* instant;
    char unit;
    int amount;
    const char* result;
};

// The addition works on local time. 28 March 08:00 UTC is 09:00 in Berlin, and 09:00 on the next
// day is 07:00 UTC, 23 hours later. In the last row 02:30 doesn't exist on 29 March, so the result
// is 03:30 summer time, which is 01:30 UTC. 29 February has no counterpart in 2025 and becomes the
// 28th.
TEST(Calendar, addingKeepsTheTimeOfDayAndCarriesOverInsteadOfWrapping) {
    const AddCase cases[] = {
        {"a day across the spring change keeps 09:00", "Europe/Berlin", "2026-03-28T08:00:00Z", 'd', 1,
         "2026-03-29T07:00:00Z"},
        {"a week back across the autumn change keeps 09:00", "Europe/Berlin", "2026-10-29T08:00:00Z", 'w', -1,
         "2026-10-22T07:00:00Z"},
        {"a day after the last of the year is in the next year", "UTC", "2025-12-31T10:00:00Z", 'd', 1,
         "2026-01-01T10:00:00Z"},
        {"a week after the last week of the year is in the next year", "UTC", "2025-12-29T10:00:00Z", 'w', 1,
         "2026-01-05T10:00:00Z"},
        {"seven weeks back from January", "UTC", "2025-01-06T00:00:00Z", 'w', -7, "2024-11-18T00:00:00Z"},
        {"29 February plus a year", "UTC", "2024-02-29T12:00:00Z", 'y', 1, "2025-02-28T12:00:00Z"},
        {"a year back keeps the summer time of day", "Europe/Berlin", "2026-07-01T10:00:00Z", 'y', -1,
         "2025-07-01T10:00:00Z"},
        {"a skipped hour moves forward", "Europe/Berlin", "2026-03-28T01:30:00Z", 'd', 1, "2026-03-29T01:30:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Calendar calendar = calendarIn(c.zone, "en_GB");
        const QDateTime instant = at(c.instant);
        const auto result = c.unit == 'd'   ? calendar.addingDays(instant, c.amount)
                            : c.unit == 'w' ? calendar.addingWeeks(instant, c.amount)
                                            : calendar.addingYears(instant, c.amount);
        EXPECT_EQ(result, at(c.result));
    }
    EXPECT_FALSE(calendarIn("UTC", "en_GB").addingDays(QDateTime(), 1).has_value());
}

// 23:30 UTC on 31 December is 00:30 on 1 January in Berlin, so one instant has two years depending
// on the zone.
TEST(Calendar, theYearIsTheZonesCivilYear) {
    EXPECT_EQ(calendarIn("Europe/Berlin", "en_GB").year(at("2025-12-31T23:30:00Z")), 2026);
    EXPECT_EQ(calendarIn("UTC", "en_GB").year(at("2025-12-31T23:30:00Z")), 2025);
    EXPECT_FALSE(calendarIn("UTC", "en_GB").year(QDateTime()).has_value());
}

} // namespace
} // namespace tolvan
