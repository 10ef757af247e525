/*
 * Checks the date and time texts written for a locale in a calendar's zone, against fixed instants
 * and literal strings. One helper parses UTC instants and another pairs a Calendar with texts of
 * the same locale. The tests cover patterns, ready-made styles and intervals, and one test turns
 * ICU patterns into Qt format strings and compares what QLocale writes with them. Expected strings
 * contain the exact blanks and dashes, so a change in the locale data can show up here.
 */
#include "base/DateTexts.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace tolvan {
namespace {

QDateTime at(const char* isoUtc) {
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
}

// The locale goes in twice: the calendar takes its week rules from it and the texts their language
// and order. The zone must be one that inZone accepts.
DateTexts textsIn(const char* zone, const char* locale) {
    const auto calendar = Calendar::inZone(QString::fromLatin1(zone), QString::fromLatin1(locale));
    EXPECT_TRUE(calendar.has_value());
    return DateTexts(*calendar, QString::fromLatin1(locale));
}

// A skeleton just names the wanted fields and the locale orders them, so dMMM gives "d MMM" in
// British and "MMM d" in American English. A pattern is used as written.
TEST(DateTexts, skeletonsFollowTheLocaleAndDatesTheCalendarsZone) {
    const DateTexts british = textsIn("Europe/Berlin", "en_GB");
    const DateTexts american = textsIn("America/New_York", "en_US");
    EXPECT_EQ(british.bestPattern(QStringLiteral("dMMM")), QStringLiteral("d MMM"));
    EXPECT_EQ(american.bestPattern(QStringLiteral("dMMM")), QStringLiteral("MMM d"));
    EXPECT_EQ(british.bestPattern(QStringLiteral("dMMMy")), QStringLiteral("d MMM y"));
    // 23:30 UTC on the 31st is already the 1st in Berlin, still the 31st in New York.
    EXPECT_EQ(british.skeleton(QStringLiteral("dMMM"), at("2025-12-31T23:30:00Z")), QStringLiteral("1 Jan"));
    EXPECT_EQ(american.skeleton(QStringLiteral("dMMM"), at("2025-12-31T23:30:00Z")), QStringLiteral("Dec 31"));
    EXPECT_EQ(british.pattern(QStringLiteral("EEE d"), at("2025-03-12T12:00:00Z")), QStringLiteral("Wed 12"));
}

TEST(DateTexts, dateStylesAreTheLocalesMediumAndLong) {
    const DateTexts british = textsIn("UTC", "en_GB");
    EXPECT_EQ(british.mediumDate(at("2025-03-12T12:00:00Z")), QStringLiteral("12 Mar 2025"));
    EXPECT_EQ(british.longDate(at("2025-03-12T12:00:00Z")), QStringLiteral("12 March 2025"));
    EXPECT_EQ(textsIn("UTC", "en_US").mediumDate(at("2025-03-12T12:00:00Z")), QStringLiteral("Mar 12, 2025"));
    // An invalid date gives an empty text instead of an error.
    EXPECT_EQ(british.mediumDate(QDateTime()), QString());
}

// The first case shows the zone at work too: 08:15 UTC is 9:15 in Berlin in winter. German writes
// its medium date in digits, with leading zeros.
TEST(DateTexts, aDateAndATimeAreJoinedAsTheLocaleJoinsThem) {
    EXPECT_EQ(textsIn("Europe/Berlin", "en_US").mediumDateAndTime(at("2026-03-04T08:15:00Z")),
              QStringLiteral("Mar 4, 2026, 9:15 AM"));
    EXPECT_EQ(textsIn("UTC", "en_GB").mediumDateAndTime(at("2026-03-04T08:15:00Z")),
              QStringLiteral("4 Mar 2026, 08:15"));
    EXPECT_EQ(textsIn("UTC", "de_DE").mediumDateAndTime(at("2026-03-04T08:15:00Z")),
              QStringLiteral("04.03.2026, 08:15"));
    EXPECT_EQ(textsIn("UTC", "en_US").mediumDateAndTime(QDateTime()), QString());
}

// Qt and ICU use different pattern letters, so a field that Qt formats needs a translated pattern
// to read like the other texts. ICU's y becomes yyyy and its a becomes AP; the first loop checks
// the translated string and then the text it produces.
TEST(DateTexts, aDateAndTimeFieldWrittenByQtReadsAsTheTexts) {
    const struct {
        const char* locale;
        QString format;
    } cases[] = {
        {"en_US", u"MMM d, yyyy, h:mm AP"_qs},
        {"en_US_POSIX", u"MMM d, yyyy, h:mm AP"_qs},
        {"en_GB", u"d MMM yyyy, HH:mm"_qs},
        {"de_DE", u"dd.MM.yyyy, HH:mm"_qs},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.locale);
        const DateTexts texts = textsIn("UTC", one.locale);
        const QString format = DateTexts::qtFormat(texts.mediumDateAndTimePattern());
        EXPECT_EQ(format, one.format);
        const QLocale locale(QString::fromLatin1(one.locale));
        // The two instants cover AM and PM, a one-digit and a two-digit day, and a minute that
        // needs its leading zero.
        for (const char* instant : {"2026-12-27T09:38:00Z", "2026-03-04T21:05:00Z"}) {
            // QLocale writes the time in the QDateTime's own zone, so it has to be UTC, like the
            // calendar of these texts.
            const QDateTime utc = at(instant).toUTC();
            EXPECT_EQ(locale.toString(utc, format), texts.mediumDateAndTime(utc)) << instant;
        }
    }
    // Patterns that the locales above don't reach. In the second row EEEE becomes dddd, and the
    // blanks around 'at' move inside the quotes; in the last row the doubled quote stays doubled,
    // as it stands for one apostrophe.
    const struct {
        QString icu;
        QString qt;
    } patterns[] = {
        {u"h:mm:ss\u202fa"_qs, u"h:mm AP"_qs},                                 // seconds go with their separator
        {u"EEEE, d MMMM y 'at' HH:mm"_qs, u"dddd, d MMMM yyyy' at 'HH:mm"_qs}, // quoted letters stay text
        {u"d/M/yy G"_qs, u"d/M/yy"_qs},                                        // no era
        {u"HH'h'mm"_qs, u"HH'h'mm"_qs},
        {u"'o''clock' h"_qs, u"'o''clock 'h"_qs},
    };
    for (const auto& one : patterns) {
        SCOPED_TRACE(one.icu.toStdString());
        EXPECT_EQ(DateTexts::qtFormat(one.icu), one.qt);
    }
}

// ICU data can have a narrow no-break space (U+202F) before AM and PM, which would make the
// comparison with a typed blank fail. In the second case 21:05 UTC is 17:05 in New York, where
// summer time has begun.
TEST(DateTexts, theTimeOfDayHasAPlainBlankBeforeTheDayPeriod) {
    EXPECT_EQ(textsIn("UTC", "en_US").timeOfDay(at("2025-03-12T09:05:00Z")), QStringLiteral("9:05 AM"));
    EXPECT_EQ(textsIn("America/New_York", "en_US").timeOfDay(at("2025-03-12T21:05:00Z")), QStringLiteral("5:05 PM"));
    EXPECT_EQ(textsIn("UTC", "en_GB").timeOfDay(at("2025-03-12T09:05:00Z")), QStringLiteral("09:05"));
}

// The parts that both ends share are written once: "6–12 Jan" names the month a single time. The
// year isn't in the skeleton but appears when the two ends differ in it. The thin spaces (U+2009)
// around the dash are part of the expected text.
TEST(DateTexts, intervalsKeepWhatIcuWrites) {
    const DateTexts british = textsIn("Europe/Berlin", "en_GB");
    const QString skeleton = QStringLiteral("MMMd");
    EXPECT_EQ(british.interval(skeleton, at("2025-01-06T12:00:00Z"), at("2025-01-12T12:00:00Z")),
              QString::fromUtf8("6–12 Jan"));
    EXPECT_EQ(british.interval(skeleton, at("2025-01-27T12:00:00Z"), at("2025-02-02T12:00:00Z")),
              QString::fromUtf8("27 Jan\u2009–\u20092 Feb"));
    EXPECT_EQ(british.interval(skeleton, at("2025-12-29T12:00:00Z"), at("2026-01-04T12:00:00Z")),
              QString::fromUtf8("29 Dec 2025\u2009–\u20094 Jan 2026"));
    // The end lies before the start here, in the same year: the dates are written in the order
    // given, without a year.
    EXPECT_EQ(british.interval(skeleton, at("2025-12-29T12:00:00Z"), at("2025-01-04T12:00:00Z")),
              QString::fromUtf8("29 Dec\u2009–\u20094 Jan"));
    EXPECT_EQ(textsIn("UTC", "en_US").interval(skeleton, at("2025-01-06T12:00:00Z"), at("2025-01-12T12:00:00Z")),
              QString::fromUtf8("Jan 6\u2009–\u200912"));
}

// The default locale depends on the machine, so the test asks just for texts that aren't empty.
TEST(DateTexts, theDefaultLocaleIsIcus) {
    const auto calendar = Calendar::inZone(QStringLiteral("UTC"));
    ASSERT_TRUE(calendar.has_value());
    EXPECT_FALSE(DateTexts(*calendar).localeID().isEmpty());
    EXPECT_FALSE(DateTexts::current().mediumDate(at("2025-03-12T12:00:00Z")).isEmpty());
}

} // namespace
} // namespace tolvan
