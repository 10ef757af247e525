#pragma once

#include "base/Calendar.h"

#include <QDateTime>
#include <QString>

namespace tolvan {

// The one home of date formatting: dates and times in one locale and in a calendar's zone, through ICU. Formatters
// are made once per locale, zone and pattern (for each thread) and reused by every DateTexts that asks for them.
//
//   const DateTexts texts(calendar, QStringLiteral("en_GB"));
//   texts.skeleton(QStringLiteral("dMMM"), date);          // "10 Mar"
//   texts.interval(QStringLiteral("MMMd"), from, to);      // "6–12 Jan"
//   texts.timeOfDay(date);                                 // "9:05 AM", "09:05"
class DateTexts {
public:
    // localeID is ICU's identifier ("en_GB"); empty: ICU's default locale (LC_ALL, LC_TIME, LANG).
    explicit DateTexts(const Calendar& calendar, const QString& localeID = QString());
    // The process's calendar and ICU's default locale.
    static DateTexts current();

    const Calendar& calendar() const { return m_calendar; }
    const QString& localeID() const { return m_localeID; }

    // The locale's medium and long date styles ("12 Mar 2025", "12 March 2025" under en_GB).
    QString mediumDate(const QDateTime& instant) const;
    QString longDate(const QDateTime& instant) const;
    // ICU's short time style, with a plain blank where ICU puts a narrow no-break space before AM/PM ("9:05 AM").
    QString timeOfDay(const QDateTime& instant) const;
    // The medium date and the time of day, joined as the locale joins a date and a time ("Mar 12, 2025, 9:05 AM").
    QString mediumDateAndTime(const QDateTime& instant) const;

    // The pattern of mediumDateAndTime ("MMM d, y, h:mm a" in English), for fields that show a date and a time.
    QString mediumDateAndTimePattern() const;
    // An ICU pattern as a Qt date-time format (QDateTimeEdit::setDisplayFormat, QLocale::toString), so a field
    // written by Qt under the same locale reads as these texts do. Seconds and the fields Qt has no letter for (era,
    // zone, week) are left out with the separator before them.
    static QString qtFormat(const QString& icuPattern);

    // The locale's best pattern for a skeleton ("dMMM" gives "d MMM" under en_GB, "MMM d" under en_US).
    QString bestPattern(const QString& skeleton) const;
    // The instant written with the best pattern for the skeleton.
    QString skeleton(const QString& skeleton, const QDateTime& instant) const;
    // The instant written with a pattern as it is ("EEE d").
    QString pattern(const QString& pattern, const QDateTime& instant) const;
    // The span from one instant to another with the locale's interval format for the skeleton, as ICU writes it
    // (under en_GB "6–12 Jan" and "29 Dec – 4 Jan", with thin spaces around the dash).
    QString interval(const QString& skeleton, const QDateTime& from, const QDateTime& to) const;

private:
    Calendar m_calendar;
    QString m_localeID;
    QString m_zoneID;
};

} // namespace tolvan
