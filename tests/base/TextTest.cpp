/*
 * Runs the text helpers against tables and single examples: trimming, menu letters, counting by
 * visible character, line splitting, identifiers and sentence endings. Rows of a table put their
 * name in the trace, since a failing check would not otherwise tell which row it came from.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct TrimCase {
    const char* name;
    QString input;
    QString horizontal;
    QString all;
};

TEST(Text, trimsByTheNamedSet) {
    // A line break at the edge stops the horizontal trim even with blanks behind it. Of a tab,
    // U+FEFF and a newline it takes just the tab, while the full trim also takes the newline and
    // leaves U+FEFF.
    const TrimCase cases[] = {
        {"spaces and tabs", QStringLiteral(" \t a b \t"), QStringLiteral("a b"), QStringLiteral("a b")},
        {"line breaks are kept by the horizontal trim", QStringLiteral("\n a \n"), QStringLiteral("\n a \n"),
         QStringLiteral("a")},
        {"no-break and ideographic spaces", QStringLiteral("\u00A0\u3000x\u2009"), QStringLiteral("x"),
         QStringLiteral("x")},
        {"only line breaks", QStringLiteral("\n\r\n"), QStringLiteral("\n\r\n"), QString()},
        {"a U+FEFF after the blanks is the text's", QStringLiteral(" \uFEFF5BB8BB "), QStringLiteral("\uFEFF5BB8BB"),
         QStringLiteral("\uFEFF5BB8BB")},
        {"a U+FEFF at the end too", QStringLiteral("\t\uFEFF\n"), QStringLiteral("\uFEFF\n"), QStringLiteral("\uFEFF")},
        {"a scalar beyond the BMP stays whole", QStringLiteral(" \U0001F600 "), QStringLiteral("\U0001F600"),
         QStringLiteral("\U0001F600")},
        {"a lone surrogate stays", QString(QChar(0xD800)) + u' ', QString(QChar(0xD800)), QString(QChar(0xD800))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::trimmedHorizontal(c.input), c.horizontal);
        EXPECT_EQ(text::trimmedWhitespaceAndNewlines(c.input), c.all);
    }
}

TEST(Text, eachItemOfAMenuGetsALetterNoItemAboveTook) {
    // Texts are served from the top down. Status takes s; Stop finds s taken, has no second word
    // and takes t; Set is then left with e. A letter is used up in both cases, so Anchor falls
    // back to n after archive.
    const struct {
        const char* name;
        QStringList texts;
        QStringList shown;
    } cases[] = {
        {"first letters while they are free",
         {u"Move to Top"_qs, u"Move Up"_qs, u"Move Down"_qs, u"Move to Bottom"_qs},
         {u"&Move to Top"_qs, u"Move &Up"_qs, u"Move &Down"_qs, u"Move &to Bottom"_qs}},
        {"then a first letter of a later word, then any letter",
         {u"Status"_qs, u"Stop"_qs, u"Set"_qs},
         {u"&Status"_qs, u"S&top"_qs, u"S&et"_qs}},
        {"letters compared ignoring case", {u"archive"_qs, u"Anchor"_qs}, {u"&archive"_qs, u"A&nchor"_qs}},
        {"an item's own & is doubled and never a mark",
         {u"Home & Garden"_qs, u"Hog"_qs},
         {u"&Home && Garden"_qs, u"H&og"_qs}},
        {"no free letter: no mark", {u"ab"_qs, u"ba"_qs, u"a b"_qs}, {u"&ab"_qs, u"&ba"_qs, u"a b"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::menuItemTextsWithMnemonics(c.texts), c.shown);
    }
}

TEST(Text, countsUserPerceivedCharacters) {
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one cluster
    const QString accented = QStringLiteral("e\u0301");                                  // one cluster
    // The string has 11 UTF-16 units, 8 for the family, 2 for the accented letter and 1 for x, yet
    // it counts as 3.
    EXPECT_EQ(text::graphemeCount(family + accented + QStringLiteral("x")), 3);
    EXPECT_EQ(text::graphemePrefix(family + accented + QStringLiteral("x"), 2), family + accented);
    EXPECT_EQ(text::graphemePrefix(QStringLiteral("ab"), 5), u"ab");
}

TEST(Text, splitsAtEveryKindOfLineBreak) {
    // The pair \r\n counts as one break, and the closing \n leaves an empty last line, so four
    // breaks give five items.
    EXPECT_EQ(text::splitLines(QStringLiteral("a\r\nb\rc\u2028d\n")), (QStringList{"a", "b", "c", "d", ""}));
}

TEST(Text, identifiersAreUpperCaseUuids) {
    const QString id = text::newIdentifier();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_NE(id, text::newIdentifier());
}

TEST(Text, reasonsBecomeSentences) {
    // The blanks and the line break at the ends go first, and a full stop is added where no
    // closing mark stands.
    EXPECT_EQ(text::asSentence(QStringLiteral(" disk full \n")), u"disk full.");
    EXPECT_EQ(text::asSentence(QStringLiteral("Stop!")), u"Stop!");
    EXPECT_EQ(text::quotedName(QStringLiteral("Plan")), u"\u201CPlan\u201D");
}

} // namespace
} // namespace tolvan
