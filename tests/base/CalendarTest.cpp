#include "base/Calendar.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

QDateTime at(const char* isoUtc) {
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
}

struct DayCase {
    const char* name;
    const char* zone;
    const char* from;
    const char* to;
    qint64 days;
};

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
        ASSERT_TRUE(calendar.has_value());
        EXPECT_EQ(calendar->daysBetween(at(c.from), at(c.to)), c.days);
    }
}

TEST(Calendar, refusesWhatItCannotCount) {
    EXPECT_FALSE(Calendar::inZone(QStringLiteral("Nowhere/Atlantis")).has_value());
    const auto utc = Calendar::inZone(QStringLiteral("UTC"));
    ASSERT_TRUE(utc.has_value());
    EXPECT_FALSE(utc->dayNumber(QDateTime()).has_value());
    EXPECT_FALSE(utc->daysBetween(QDateTime(), at("2026-05-10T00:00:00Z")).has_value());
}

TEST(Calendar, theCurrentCalendarFollowsTheProcessZoneAndCopiesStandAlone) {
    const Calendar current = Calendar::current();
    EXPECT_FALSE(current.zoneID().isEmpty());
    Calendar copy = current;
    EXPECT_EQ(copy.daysBetween(at("2026-01-01T00:00:00Z"), at("2026-03-01T00:00:00Z")), 59);
    EXPECT_EQ(
        current.dayNumber(at("2026-01-02T12:00:00Z")).value() - copy.dayNumber(at("2026-01-01T12:00:00Z")).value(), 1);
}

} // namespace
} // namespace tolvan
