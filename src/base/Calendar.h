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

// A half-open span of instants [start, end).
struct DateInterval {
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime& instant) const { return start <= instant && instant < end; }
    // Seconds from start to end, with milliseconds.
    double duration() const { return double(start.msecsTo(end)) / 1000.0; }
    bool operator==(const DateInterval&) const = default;
};

// Calendar arithmetic in one time zone and locale, through ICU's Gregorian calendar. A day is a civil date of the
// zone, so a day that a change of daylight saving time makes 23 or 25 hours long still counts as one, and two
// instants an hour apart on either side of midnight are a day apart. Weeks start on the locale's first weekday and
// the first week of a year holds at least the locale's minimal days. Never divide seconds by 86,400 or 604,800 to
// count days or weeks: use this.
//
// A Calendar is a value (copies are independent) for one thread at a time.
class Calendar {
public:
    // The zone the process runs in (TZ, else the system's zone) with ICU's default locale (LC_ALL, LC_TIME, LANG).
    static Calendar current();
    // A zone by its IANA identifier ("Europe/Berlin") and a locale by its ICU identifier ("en_GB"; empty: the root
    // locale, whose weeks start on Monday); nothing for a zone ICU does not know.
    static std::optional<Calendar> inZone(const QString& zoneID, const QString& localeID = QString());

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    QString zoneID() const;
    // The locale the calendar was made for, as ICU names it ("en_GB").
    QString localeID() const;
    // 1 Sunday, 2 Monday, … 7 Saturday.
    int firstWeekday() const;
    int minimalDaysInFirstWeek() const;

    // A number for the instant's civil date in this zone (its Julian day); consecutive dates have consecutive
    // numbers. Nothing for an invalid instant or when ICU cannot tell.
    std::optional<qint64> dayNumber(const QDateTime& instant) const;
    // Whole days from the start of from's day to the start of to's day: negative when to's day comes first.
    std::optional<qint64> daysBetween(const QDateTime& from, const QDateTime& to) const;

    // The exact instants [start, next start) of the day, the week (of the year) and the month holding the instant:
    // a day may last 23 or 25 hours, a week 167 or 169. Nothing for an invalid instant.
    std::optional<DateInterval> dayInterval(const QDateTime& instant) const;
    std::optional<DateInterval> weekInterval(const QDateTime& instant) const;
    std::optional<DateInterval> monthInterval(const QDateTime& instant) const;

    // The instant so many days, weeks or years away (negative: before) at the same time of day, across changes of
    // daylight saving time; a later field carries over instead of wrapping (adding a day to 31 December gives
    // 1 January of the next year). A time of day that the change skips moves forward by the skipped length; 29
    // February plus a year is 28 February. Nothing for an invalid instant.
    std::optional<QDateTime> addingDays(const QDateTime& instant, int days) const;
    std::optional<QDateTime> addingWeeks(const QDateTime& instant, int weeks) const;
    std::optional<QDateTime> addingYears(const QDateTime& instant, int years) const;

    // The calendar year of the instant in this zone.
    std::optional<int> year(const QDateTime& instant) const;

    // The ICU calendar, for formatters that take one (DateTexts).
    const icu::Calendar& icuCalendar() const { return *m_calendar; }

private:
    Calendar(std::unique_ptr<icu::Calendar> calendar, QString localeID);

    std::optional<DateInterval> intervalOf(const QDateTime& instant, int field) const;
    std::optional<QDateTime> adding(const QDateTime& instant, int field, int amount) const;

    // ICU calendars keep the instant they were last set to, so reading a date changes the object.
    std::unique_ptr<icu::Calendar> m_calendar;
    QString m_localeID;
};

} // namespace tolvan
