#pragma once

#include <QDateTime>
#include <QString>

#include <unicode/uversion.h>

#include <memory>
#include <optional>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace tolvan {

// Calendar days in one time zone, through ICU's Gregorian calendar. A day is a civil date of the zone, so a day that
// a change of daylight saving time makes 23 or 25 hours long still counts as one, and two instants an hour apart
// on either side of midnight are a day apart. Never divide seconds by 86,400 to count days: use this.
//
// A Calendar is a value (copies are independent) for one thread at a time.
class Calendar {
public:
    // The zone the process runs in (TZ, else the system's zone).
    static Calendar current();
    // A zone by its IANA identifier ("Europe/Berlin"); nothing for an identifier ICU does not know.
    static std::optional<Calendar> inZone(const QString& zoneID);

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    QString zoneID() const;

    // A number for the instant's civil date in this zone (its Julian day); consecutive dates have consecutive
    // numbers. Nothing for an invalid instant or when ICU cannot tell.
    std::optional<qint64> dayNumber(const QDateTime& instant) const;
    // Whole days from the start of from's day to the start of to's day: negative when to's day comes first.
    std::optional<qint64> daysBetween(const QDateTime& from, const QDateTime& to) const;

private:
    explicit Calendar(std::unique_ptr<icu::Calendar> calendar);

    // ICU calendars keep the instant they were last set to, so reading a date changes the object.
    std::unique_ptr<icu::Calendar> m_calendar;
};

} // namespace tolvan
