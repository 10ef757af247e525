/*
 * Checks which characters a card briefing refuses and how an address is rewritten to get rid of
 * them. The scalar sweep calls containsUnsafeCharacter directly, while the field tests call
 * isUnsafeField, which also judges what a character decomposes to. The address test joins the two
 * by feeding the result of briefingAddress back into isUnsafeField, so a change to the refused set
 * can show up in both places. The functions take plain strings, so no card or folder is set up
 * here.
 */
#include "card_detail/BriefingHazards.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

namespace tolvan {
namespace {

// One scalar as text (QString::fromUcs4 would drop a leading U+FEFF as a byte-order mark).
QString scalar(char32_t c) {
    // UTF-16 holds scalars below 0x10000 in one unit, and higher ones need a surrogate pair:
    // U+1F600 becomes D83D DE00.
    if (c < 0x10000)
        return QString(QChar(static_cast<char16_t>(c)));
    const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(pair, 2);
}

TEST(BriefingHazards, RefusesExactlyTheListedScalars) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    // The unsafe scalars, and the neighbours just outside each range that must pass.
    const QList<Range> unsafe = {{0x00, 0x1F},     {0x60, 0x60},     {0x7F, 0x9F},      {0xAD, 0xAD},
                                 {0x61C, 0x61C},   {0x180E, 0x180E}, {0x200B, 0x200B},  {0x200E, 0x200F},
                                 {0x2028, 0x2029}, {0x202A, 0x202E}, {0x2060, 0x2064},  {0x2066, 0x206F},
                                 {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F}};
    for (const Range& r : unsafe) {
        // The tested scalar sits between ab and z, so a check that looked at the first or last
        // character alone would fail here.
        for (char32_t c = r.first; c <= r.last; ++c)
            EXPECT_TRUE(CardBriefing::containsUnsafeCharacter(QStringLiteral("ab") + scalar(c) + u'z'))
                << std::hex << static_cast<unsigned>(c);
    }
    // U+2065 lies in the gap between two refused ranges, and the joiners U+200C and U+200D pass
    // although U+200B and U+200E on either side of them are refused.
    const QList<char32_t> safe = {0x20,   0x5F,   0x61,   0xA0,    0xAC,    0xAE,    0x61B,  0x61D,
                                  0x200A, 0x200C, 0x200D, 0x2010,  0x2027,  0x202F,  0x2065, 0x2070,
                                  0xFEFE, 0xFFF8, 0xFFFC, 0xE0080, 0xDFFFF, 0x1F600, 0xE9,   0x5D0};
    for (char32_t c : safe)
        EXPECT_FALSE(CardBriefing::containsUnsafeCharacter(QStringLiteral("ab") + scalar(c) + u'z'))
            << std::hex << static_cast<unsigned>(c);
}

TEST(BriefingHazards, FieldsAreTestedAgainAfterCompatibilityDecomposition) {
    struct Case {
        const char* label;
        QString text;
        bool unsafe;
    };
    const QList<Case> cases = {
        {"a plain name", QStringLiteral("03-write-report"), false},
        {"accented letters", QStringLiteral("Caf\u00E9 r\u00E9sum\u00E9"), false},
        {"a decomposed accent", QStringLiteral("Cafe\u0301"), false},
        {"a single-scalar emoji", QStringLiteral("Launch \U0001F600"), false},
        {"a full-width grave accent decomposes to a backtick", QStringLiteral("a\uFF40b"), true},
        {"a flag built from tag characters", QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E007F"), true},
        {"a trailing line feed", QStringLiteral("Notes\n"), true},
        {"a tab", QStringLiteral("No\ttes"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CardBriefing::isUnsafeField(c.text), c.unsafe);
    }
}

TEST(BriefingHazards, AnAddressHasExactlyItsHazardsPercentEncodedAsUtf8) {
    struct Case {
        const char* name;
        QString url;
        QString written;
    };
    const QList<Case> cases = {
        {"line separator", QStringLiteral("https://a.example/a\u2028b"),
         QStringLiteral("https://a.example/a%E2%80%A8b")},
        {"next line, a C1 control", QStringLiteral("https://a/\u0085"), QStringLiteral("https://a/%C2%85")},
        {"isolate and override", QStringLiteral("http://a/\u2069\u202E"),
         QStringLiteral("http://a/%E2%81%A9%E2%80%AE")},
        {"zero-width space and byte-order mark", QStringLiteral("http://a/\u200B\uFEFF"),
         QStringLiteral("http://a/%E2%80%8B%EF%BB%BF")},
        {"a tag character", QStringLiteral("http://a/") + scalar(0xE0041), QStringLiteral("http://a/%F3%A0%81%81")},
        {"a full-width grave accent, a backtick once decomposed", QStringLiteral("http://a/\uFF40"),
         QStringLiteral("http://a/%EF%BD%80")},
        {"letters, escapes and joiners stay", QStringLiteral("https://b\u00FCcher.example/%20\u200D\U0001F600"),
         QStringLiteral("https://b\u00FCcher.example/%20\u200D\U0001F600")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The escaped bytes are those of the character as typed, not of what it decomposes to:
        // U+FF40 gives %EF%BD%80 and not %60.
        EXPECT_EQ(CardBriefing::briefingAddress(c.url), c.written);
        EXPECT_FALSE(CardBriefing::isUnsafeField(CardBriefing::briefingAddress(c.url)));
    }
}

TEST(BriefingHazards, EachCharacterIsTestedWithItsOwnDecomposition) {
    // As decomposing the whole field would find: a full-width grave accent is a backtick, a ligature is letters.
    EXPECT_TRUE(CardBriefing::isUnsafeField(QStringLiteral("a\uFF40b")));
    EXPECT_FALSE(CardBriefing::isUnsafeField(QStringLiteral("\uFB01le \u00E9t\u00E9 \uAC00")));
    QString marks = QStringLiteral("a");
    // U+0301 and U+0316 have different combining classes, so decomposing the whole field would
    // also mean sorting 16384 alternating marks into canonical order. Testing character by
    // character needs no such sorting.
    for (int i = 0; i < 8192; ++i)
        marks += QStringLiteral("\u0301\u0316");
    EXPECT_FALSE(CardBriefing::isUnsafeField(marks));
    // The hazard is the last character, after the whole run of marks, so a check that gave up
    // early would miss it.
    EXPECT_TRUE(CardBriefing::isUnsafeField(marks + QStringLiteral("\u200B")));
}

} // namespace
} // namespace tolvan
