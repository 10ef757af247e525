#include "base/DateTexts.h"

#include <unicode/calendar.h>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <QList>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace tolvan {

namespace {

// ICU copies the characters, so the result does not depend on the QString staying alive.
icu::UnicodeString toUnicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// An empty ID means ICU's default locale here, unlike in Calendar::inZone(), where it means the
// root locale.
icu::Locale localeOf(const QString& localeID) {
    return localeID.isEmpty() ? icu::Locale::getDefault()
                              : icu::Locale::createFromName(localeID.toLatin1().constData());
}

// What a formatter is made for: kind, locale, zone, pattern or skeleton.
using FormatterKey = std::tuple<int, QString, QString, QString>;
// The kind comes first in each key, so a pattern and a style that happen to have the same text
// cannot meet in one slot.
enum Kind { patternKind, styleKind, intervalKind, generatorKind };

// ICU formatters keep a calendar that formatting changes, so each thread has its own.
struct Formatters {
    std::map<FormatterKey, std::unique_ptr<icu::DateFormat>> formats;
    std::map<FormatterKey, std::unique_ptr<icu::DateIntervalFormat>> intervals;
    std::map<FormatterKey, std::unique_ptr<icu::DateTimePatternGenerator>> generators;
    // Holds the patterns found for skeletons and also the date and time glue, whose key has "glue"
    // in the zone's place to keep the two apart.
    std::map<FormatterKey, QString> bestPatterns;
};

// A formatter once made stays until its thread ends, and a std::map does not move its entries, so
// the raw pointers given out below stay valid as the cache grows. They must not leave the thread.
Formatters& formatters() {
    thread_local Formatters cache;
    return cache;
}

// The formatter's calendar takes the zone; the locale decides the rest.
void adopt(icu::DateFormat& format, const Calendar& calendar) {
    // setCalendar() takes a copy, so formatting does not change the instant held in the given
    // Calendar.
    format.setCalendar(calendar.icuCalendar());
}

icu::DateFormat* styleFormat(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                             const QString& localeID, const Calendar& calendar) {
    // Packs both styles into one number. kMedium (2) with kNone (-1) gives 199, and kNone with
    // kShort (3) gives -97, so each pair used here has its own key.
    const FormatterKey key{styleKind, localeID, calendar.zoneID(), QString::number(int(dateStyle) * 100 + timeStyle)};
    auto& slot = formatters().formats[key];
    // Looking up a new key leaves a null slot. It stays null if ICU makes no formatter, so the
    // next call tries again.
    if (!slot) {
        slot.reset(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, localeOf(localeID)));
        if (slot)
            adopt(*slot, calendar);
    }
    return slot.get();
}

icu::DateFormat* patternFormat(const QString& pattern, const QString& localeID, const Calendar& calendar) {
    const FormatterKey key{patternKind, localeID, calendar.zoneID(), pattern};
    auto& slot = formatters().formats[key];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), localeOf(localeID), status);
        // The slot is filled only after success, so a pattern that ICU rejects is not remembered
        // as a usable formatter.
        if (U_FAILURE(status))
            return nullptr;
        adopt(*format, calendar);
        slot = std::move(format);
    }
    return slot.get();
}

icu::DateTimePatternGenerator* generatorFor(const QString& localeID) {
    const FormatterKey key{generatorKind, localeID, QString(), QString()};
    auto& slot = formatters().generators[key];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::DateTimePatternGenerator::createInstance(localeOf(localeID), status));
        // ICU may return an object together with an error; dropping it lets callers test for null
        // alone.
        if (U_FAILURE(status))
            slot.reset();
    }
    return slot.get();
}

// A pattern's literal text without its quotes: 'at' reads at, and '' reads as one quote.
QString unquoted(const QString& pattern) {
    // Single quotes are skipped and the text within them is kept, so "{1} 'at' {0}" becomes "{1}
    // at {0}".
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != QLatin1Char('\''))
            text += pattern.at(i);
        else if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\''))
            text += pattern.at(++i);
    }
    return text;
}

// How the locale joins a date ({1}) and a time ({0}): "{1}, {0}" in English.
QString dateTimeGlue(const QString& localeID) {
    Formatters& cache = formatters();
    const FormatterKey key{generatorKind, localeID, QStringLiteral("glue"), QString()};
    const auto known = cache.bestPatterns.find(key);
    if (known != cache.bestPatterns.end())
        return known->second;
    icu::DateTimePatternGenerator* generator = generatorFor(localeID);
    // Without a generator a blank joins the two parts, and that answer is cached like one from
    // ICU.
    const QString glue = generator ? unquoted(fromUnicode(generator->getDateTimeFormat())) : QStringLiteral("{1} {0}");
    cache.bestPatterns.emplace(key, glue);
    return glue;
}

// Accepts a null formatter, so callers can pass on what styleFormat() or patternFormat() returns
// without a check.
QString write(icu::DateFormat* format, const QDateTime& instant) {
    if (!format || !instant.isValid())
        return QString();
    icu::UnicodeString text;
    format->format(UDate(instant.toMSecsSinceEpoch()), text);
    return fromUnicode(text);
}

} // namespace

// An empty locale ID is turned into the default locale's name at once, so the cache keys name a
// real locale and a later change of the default does not affect this object. The calendar's own
// locale is not asked.
DateTexts::DateTexts(const Calendar& calendar, const QString& localeID)
    : m_calendar(calendar)
    , m_localeID(localeID.isEmpty() ? QString::fromLatin1(icu::Locale::getDefault().getName()) : localeID)
    , m_zoneID(calendar.zoneID()) {}

DateTexts DateTexts::current() {
    return DateTexts(Calendar::current());
}

QString DateTexts::mediumDate(const QDateTime& instant) const {
    return write(styleFormat(icu::DateFormat::kMedium, icu::DateFormat::kNone, m_localeID, m_calendar), instant);
}

QString DateTexts::longDate(const QDateTime& instant) const {
    return write(styleFormat(icu::DateFormat::kLong, icu::DateFormat::kNone, m_localeID, m_calendar), instant);
}

QString DateTexts::timeOfDay(const QDateTime& instant) const {
    QString text = write(styleFormat(icu::DateFormat::kNone, icu::DateFormat::kShort, m_localeID, m_calendar), instant);
    // Replaces the narrow no-break space by a plain blank, as patternPieces() does, so both ways
    // of writing a time have the same spacing.
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

QString DateTexts::mediumDateAndTime(const QDateTime& instant) const {
    if (!instant.isValid())
        return QString();
    // The time comes from timeOfDay() and so has its plain blanks. With "{1}, {0}" the result
    // reads like "Mar 5, 2024, 3:07 PM".
    QString joined = dateTimeGlue(m_localeID);
    joined.replace(QStringLiteral("{1}"), mediumDate(instant));
    joined.replace(QStringLiteral("{0}"), timeOfDay(instant));
    return joined;
}

QString DateTexts::mediumDateAndTimePattern() const {
    const auto patternOf = [&](icu::DateFormat::EStyle date, icu::DateFormat::EStyle time) {
        // Only a SimpleDateFormat can tell its pattern; for another formatter, or none, the part
        // stays empty.
        auto* format = dynamic_cast<icu::SimpleDateFormat*>(styleFormat(date, time, m_localeID, m_calendar));
        icu::UnicodeString pattern;
        if (format)
            format->toPattern(pattern);
        return fromUnicode(pattern);
    };
    QString joined = dateTimeGlue(m_localeID);
    joined.replace(QStringLiteral("{1}"), patternOf(icu::DateFormat::kMedium, icu::DateFormat::kNone));
    joined.replace(QStringLiteral("{0}"), patternOf(icu::DateFormat::kNone, icu::DateFormat::kShort));
    return joined;
}

namespace {

// A run of one pattern letter, or the literal text between runs (quoted as Qt quotes it).
struct PatternPiece {
    QChar letter; // null: literal text
    // Stays 0 for literal text, just as the text stays empty for a run of letters.
    qsizetype count = 0;
    QString text;
};

// The runs of the ICU pattern, with its quoted text unquoted into the literal pieces.
QList<PatternPiece> patternPieces(const QString& icuPattern) {
    // For example, "d 'de' MMM" gives d once, the literal " de " and M three times.
    QList<PatternPiece> pieces;
    // Adds to the literal at the end of the list, or opens a new one after a letter run, so two
    // literals never stand side by side.
    const auto literal = [&](QChar c) {
        if (pieces.isEmpty() || !pieces.last().letter.isNull())
            pieces.append({QChar(), 0, QString()});
        // ICU puts a narrow no-break space before AM and PM; the app writes a plain blank there.
        pieces.last().text += c == QChar(0x202F) ? QLatin1Char(' ') : c;
    };
    for (qsizetype i = 0; i < icuPattern.size(); ++i) {
        const QChar c = icuPattern.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled quote outside quoted text is one literal quote and opens nothing.
            if (i + 1 < icuPattern.size() && icuPattern.at(i + 1) == QLatin1Char('\'')) {
                literal(c);
                ++i;
                continue;
            }
            // Letters up to the closing quote are text, not fields. If the closing quote is
            // absent, the rest of the pattern counts as text.
            for (++i; i < icuPattern.size(); ++i) {
                if (icuPattern.at(i) != QLatin1Char('\''))
                    literal(icuPattern.at(i));
                else if (i + 1 < icuPattern.size() && icuPattern.at(i + 1) == QLatin1Char('\''))
                    literal(icuPattern.at(++i));
                else
                    break;
            }
            continue;
        }
        // ICU reserves the unquoted ASCII letters for fields; anything else, such as a comma or a
        // letter of another script, is literal.
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            if (!pieces.isEmpty() && pieces.last().letter == c)
                ++pieces.last().count;
            else
                pieces.append({c, 1, QString()});
            continue;
        }
        literal(c);
    }
    return pieces;
}

// Qt's field for a run of an ICU letter; empty for a field the app does not show.
QString qtField(QChar letter, qsizetype count) {
    switch (letter.unicode()) {
    case 'y':
    case 'u':
        // A single y in ICU means the full year, so only a count of exactly two gives the short
        // form.
        return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case 'M':
    case 'L':
        // Four is Qt's longest month field, so ICU's narrow month MMMMM becomes the full name.
        return QString(std::min<qsizetype>(count, 4), QLatin1Char('M'));
    case 'd':
        return QString(std::min<qsizetype>(count, 2), QLatin1Char('d'));
    case 'E':
    case 'c':
    case 'e':
        return count >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case 'h':
    case 'K':
        // Qt reads h as a 12-hour clock only when the format also holds AP, which the day period
        // letters below provide.
        return QString(std::min<qsizetype>(count, 2), QLatin1Char('h'));
    case 'H':
    case 'k':
        return QString(std::min<qsizetype>(count, 2), QLatin1Char('H'));
    case 'm':
        return QString(std::min<qsizetype>(count, 2), QLatin1Char('m'));
    case 'a':
    case 'b':
    case 'B':
        // Qt has no field for the finer day periods of b and B, such as noon, so they show as AM
        // or PM too.
        return QStringLiteral("AP");
    default:
        return QString(); // seconds, era, zone, week, quarter: not shown
    }
}

// Literal text as Qt reads it: a quote doubled, and a run holding letters quoted whole.
QString qtQuoted(QString text) {
    const bool letters = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
    // Doubling comes before the outer quotes are added, or those would be doubled as well. Letters
    // need the outer quotes because Qt would read a d or an m among them as a field: " de " is
    // quoted, ", " is not.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return letters ? QLatin1Char('\'') + text + QLatin1Char('\'') : text;
}

} // namespace

// Literal text waits in pendingLiteral and is written only when a shown field follows it. "h:mm:ss
// a" gives "h:mm AP": the colon before the seconds goes with them, and the blank before a is kept.
QString DateTexts::qtFormat(const QString& icuPattern) {
    QString format;
    QString pendingLiteral;
    for (const PatternPiece& piece : patternPieces(icuPattern)) {
        if (piece.letter.isNull()) {
            pendingLiteral += piece.text;
            continue;
        }
        const QString written = qtField(piece.letter, piece.count);
        if (written.isEmpty()) {
            pendingLiteral.clear(); // a left-out field takes the separator before it along
            continue;
        }
        // Blanks at the very start are dropped, so "G y", whose era is left out, gives "yyyy"
        // without a leading blank. Other leading text is kept.
        if (!format.isEmpty() || !pendingLiteral.trimmed().isEmpty())
            format += qtQuoted(pendingLiteral);
        pendingLiteral.clear();
        format += written;
    }
    return format;
}

// A skeleton only names the wanted fields; the locale sets their order and punctuation. In US
// English "yMMMd" becomes "MMM d, y".
QString DateTexts::bestPattern(const QString& skeleton) const {
    Formatters& cache = formatters();
    const FormatterKey key{generatorKind, m_localeID, QString(), skeleton};
    const auto known = cache.bestPatterns.find(key);
    if (known != cache.bestPatterns.end())
        return known->second;
    // The same key as in generatorFor(), so both share one generator per locale.
    const FormatterKey generatorKey{generatorKind, m_localeID, QString(), QString()};
    auto& generator = cache.generators[generatorKey];
    UErrorCode status = U_ZERO_ERROR;
    if (!generator)
        generator.reset(icu::DateTimePatternGenerator::createInstance(localeOf(m_localeID), status));
    if (!generator || U_FAILURE(status))
        return skeleton;
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), status);
    // If ICU finds no pattern, the skeleton itself serves as one and is cached as the answer.
    const QString result = U_FAILURE(status) ? skeleton : fromUnicode(pattern);
    cache.bestPatterns.emplace(key, result);
    return result;
}

QString DateTexts::skeleton(const QString& skeleton, const QDateTime& instant) const {
    return pattern(bestPattern(skeleton), instant);
}

QString DateTexts::pattern(const QString& pattern, const QDateTime& instant) const {
    // Expects ICU's pattern letters, not Qt's, so output of qtFormat() does not belong here.
    return write(patternFormat(pattern, m_localeID, m_calendar), instant);
}

// ICU writes the parts that both ends share only once, so two days of one month name the month
// once. With a date skeleton, two instants on the same day give a single date.
QString DateTexts::interval(const QString& skeleton, const QDateTime& from, const QDateTime& to) const {
    if (!from.isValid() || !to.isValid())
        return QString();
    const FormatterKey key{intervalKind, m_localeID, m_zoneID, skeleton};
    auto& slot = formatters().intervals[key];
    UErrorCode status = U_ZERO_ERROR;
    if (!slot) {
        slot.reset(icu::DateIntervalFormat::createInstance(toUnicode(skeleton), localeOf(m_localeID), status));
        if (!slot || U_FAILURE(status)) {
            // Empties the slot after an error, so a later call tries again instead of using a
            // half-made formatter.
            slot.reset();
            return QString();
        }
        // Setting the zone once is enough, since it is part of the key and another zone gets its
        // own formatter.
        slot->setTimeZone(m_calendar.icuCalendar().getTimeZone());
    }
    const icu::DateInterval span(UDate(from.toMSecsSinceEpoch()), UDate(to.toMSecsSinceEpoch()));
    icu::UnicodeString text;
    icu::FieldPosition position;
    slot->format(&span, text, position, status);
    if (U_FAILURE(status))
        return QString();
    return fromUnicode(text);
}

} // namespace tolvan
