#include "base/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tolvan {

namespace {

std::unique_ptr<icu::Calendar> gregorianIn(icu::TimeZone* zone) {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: counting days depends on no language or region.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

} // namespace

Calendar::Calendar(std::unique_ptr<icu::Calendar> calendar)
    : m_calendar(std::move(calendar)) {}

Calendar Calendar::current() {
    return Calendar(gregorianIn(icu::TimeZone::createDefault()));
}

std::optional<Calendar> Calendar::inZone(const QString& zoneID) {
    const icu::UnicodeString id(reinterpret_cast<const char16_t*>(zoneID.utf16()), int32_t(zoneID.size()));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    auto calendar = gregorianIn(zone.release());
    if (!calendar)
        return std::nullopt;
    return Calendar(std::move(calendar));
}

Calendar::Calendar(const Calendar& other)
    : m_calendar(other.m_calendar ? other.m_calendar->clone() : nullptr) {}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other)
        m_calendar.reset(other.m_calendar ? other.m_calendar->clone() : nullptr);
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

std::optional<qint64> Calendar::dayNumber(const QDateTime& instant) const {
    if (!m_calendar || !instant.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(UDate(instant.toMSecsSinceEpoch()), status);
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

} // namespace tolvan
