/*
 * Answers calendar questions by setting the instant on one ICU Gregorian calendar and then reading
 * or adding fields; instants come back in UTC. That ICU calendar is working state which even const
 * methods change, so each calculation sets its time first and copies clone it. An invalid instant,
 * an ICU error or a missing ICU calendar ends as nullopt in the calculations, and as an empty
 * string or 1 in the simple getters.
 */
#include "base/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace tolvan {

namespace {

// The ICU constructor adopts the zone, so the caller must own it and give it up. Null when ICU
// reports an error.
std::unique_ptr<icu::Calendar> gregorianIn(icu::TimeZone* zone, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

// ICU holds an instant as a double of milliseconds since 1970, which is rounded here to a whole
// number.
QDateTime fromUDate(UDate date) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(date)), Qt::UTC);
}

} // namespace

Calendar::Calendar(std::unique_ptr<icu::Calendar> calendar, QString localeID)
    : m_calendar(std::move(calendar))
    , m_localeID(std::move(localeID)) {}

Calendar Calendar::current() {
    const icu::Locale& locale = icu::Locale::getDefault();
    return Calendar(gregorianIn(icu::TimeZone::createDefault(), locale), QString::fromLatin1(locale.getName()));
}

std::optional<Calendar> Calendar::inZone(const QString& zoneID, const QString& localeID) {
    const icu::UnicodeString id(reinterpret_cast<const char16_t*>(zoneID.utf16()), int32_t(zoneID.size()));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    // ICU answers an unknown identifier with a stand-by zone of its own rather than null, so this
    // comparison is what turns a misspelt name into nullopt.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    const icu::Locale locale =
        localeID.isEmpty() ? icu::Locale::getRoot() : icu::Locale::createFromName(localeID.toLatin1().constData());
    // release() passes ownership on to the calendar; a zone still held here would be freed twice.
    auto calendar = gregorianIn(zone.release(), locale);
    if (!calendar)
        return std::nullopt;
    return Calendar(std::move(calendar), QString::fromLatin1(locale.getName()));
}

// Cloning gives the copy its own working state, so setting an instant in one does not disturb the
// other.
Calendar::Calendar(const Calendar& other)
    : m_calendar(other.m_calendar ? other.m_calendar->clone() : nullptr)
    , m_localeID(other.m_localeID) {}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        m_calendar.reset(other.m_calendar ? other.m_calendar->clone() : nullptr);
        m_localeID = other.m_localeID;
    }
    return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

QString Calendar::zoneID() const {
    if (!m_calendar)
        return QString();
    icu::UnicodeString id;
    m_calendar->getTimeZone().getID(id);
    return QString(reinterpret_cast<const QChar*>(id.getBuffer()), id.length());
}

QString Calendar::localeID() const {
    return m_localeID;
}

int Calendar::firstWeekday() const {
    return m_calendar ? int(m_calendar->getFirstDayOfWeek()) : 1;
}

int Calendar::minimalDaysInFirstWeek() const {
    return m_calendar ? int(m_calendar->getMinimalDaysInFirstWeek()) : 1;
}

std::optional<qint64> Calendar::dayNumber(const QDateTime& instant) const {
    if (!m_calendar || !instant.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(UDate(instant.toMSecsSinceEpoch()), status);
    // ICU counts this day in the calendar's zone, so 23:30 and 00:30 an hour later give numbers
    // that differ by 1.
    const int32_t day = m_calendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return day;
}

std::optional<qint64> Calendar::daysBetween(const QDateTime& from, const QDateTime& to) const {
    const auto start = dayNumber(from);
    const auto end = dayNumber(to);
    if (!start || !end)
        return std::nullopt;
    return *end - *start;
}

// Rebuilds the civil date at 00:00 for the start, then adds one calendar unit for the end. Adding
// a unit instead of fixed hours keeps the length right across a clock change. A field other than
// month or week counts as a day.
std::optional<DateInterval> Calendar::intervalOf(const QDateTime& instant, int field) const {
    if (!m_calendar || !instant.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar& c = *m_calendar;
    c.setTime(UDate(instant.toMSecsSinceEpoch()), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Midnight of the instant's day (or the first valid instant after it, where a change skips midnight).
    const int32_t year = c.get(UCAL_YEAR, status);
    const int32_t month = c.get(UCAL_MONTH, status);
    int32_t day = c.get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    if (field == UCAL_MONTH) {
        day = 1;
    } else if (field == UCAL_WEEK_OF_YEAR) {
        // Steps back to the locale's first weekday. With Monday (2) first, Wednesday (4) goes back
        // (4 - 2 + 7) % 7 = 2 days and Sunday (1) goes back 6. The day may fall to 0 or below,
        // which ICU's lenient calendar carries into the month before.
        const int32_t weekday = c.get(UCAL_DAY_OF_WEEK, status);
        day -= (weekday - int32_t(c.getFirstDayOfWeek()) + 7) % 7;
    }
    // set() leaves the milliseconds alone, so without clear() the start would keep those of the
    // instant.
    c.clear();
    c.set(year, month, day, 0, 0, 0);
    const UDate start = c.getTime(status);
    switch (field) {
    case UCAL_MONTH:
        c.add(UCAL_MONTH, 1, status);
        break;
    case UCAL_WEEK_OF_YEAR:
        c.add(UCAL_DATE, 7, status);
        break;
    default:
        c.add(UCAL_DATE, 1, status);
        break;
    }
    const UDate end = c.getTime(status);
    // An interval that is given out has its end after its start.
    if (U_FAILURE(status) || !(end > start))
        return std::nullopt;
    return DateInterval{fromUDate(start), fromUDate(end)};
}

std::optional<DateInterval> Calendar::dayInterval(const QDateTime& instant) const {
    return intervalOf(instant, UCAL_DATE);
}

std::optional<DateInterval> Calendar::weekInterval(const QDateTime& instant) const {
    return intervalOf(instant, UCAL_WEEK_OF_YEAR);
}

std::optional<DateInterval> Calendar::monthInterval(const QDateTime& instant) const {
    return intervalOf(instant, UCAL_MONTH);
}

std::optional<QDateTime> Calendar::adding(const QDateTime& instant, int field, int amount) const {
    if (!m_calendar || !instant.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(UDate(instant.toMSecsSinceEpoch()), status);
    // add() carries into the larger fields (roll() would wrap) and keeps the wall time of day.
    m_calendar->add(UCalendarDateFields(field), amount, status);
    const UDate result = m_calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(result);
}

std::optional<QDateTime> Calendar::addingDays(const QDateTime& instant, int days) const {
    return adding(instant, UCAL_DATE, days);
}

std::optional<QDateTime> Calendar::addingWeeks(const QDateTime& instant, int weeks) const {
    return adding(instant, UCAL_WEEK_OF_YEAR, weeks);
}

std::optional<QDateTime> Calendar::addingYears(const QDateTime& instant, int years) const {
    return adding(instant, UCAL_YEAR, years);
}

std::optional<int> Calendar::year(const QDateTime& instant) const {
    if (!m_calendar || !instant.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(UDate(instant.toMSecsSinceEpoch()), status);
    // The extended year runs on through the change of era (1 BC is 0), while UCAL_YEAR counts
    // upwards in both eras.
    const int32_t value = m_calendar->get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return value;
}

} // namespace tolvan
