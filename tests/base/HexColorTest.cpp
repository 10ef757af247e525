/*
 * Checks two readers of six-digit hex colours. The strict one takes the text exactly as it is, and
 * the other first trims blanks and line breaks from both ends. Both give red, green and blue as
 * fractions of 255, or an empty optional for text of another form.
 */
#include "base/HexColor.h"

#include <gtest/gtest.h>

#include <QString>

namespace tolvan {
namespace {

// Each pair of digits is one component: 1A is 26, so red is 26 / 255. FF gives exactly 1.0 and 00
// gives 0.0.
TEST(HexColorTest, sixDigitsWithOrWithoutTheHashInEitherCaseGiveTheSameComponents) {
    const RgbComponents expected{0x1A / 255.0, 0x19 / 255.0, 0x17 / 255.0};
    for (const char16_t* text : {u"#1A1917", u"1A1917", u"#1a1917", u"1a1917"}) {
        const auto parsed = parseStrictHexColor(QStringView(text));
        ASSERT_TRUE(parsed) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(*parsed, expected);
    }
    EXPECT_EQ(parseStrictHexColor(u"#FFFFFF"), (RgbComponents{1.0, 1.0, 1.0}));
    EXPECT_EQ(parseStrictHexColor(u"#000000"), (RgbComponents{0.0, 0.0, 0.0}));
}

// Several texts have six characters after the hash, such as 0x1A19, -1A191 and "1A 917", so a
// check of the length isn't enough and each character has to be a hex digit. U+FF11 is a
// full-width digit one, which counts as a digit in Unicode but not here.
TEST(HexColorTest, everyOtherTextGivesNothing) {
    // What a plain base-16 integer conversion would let through is refused here too.
    for (const char16_t* text :
         {u"", u"#", u"#FFF", u"#1A19170", u"##1A1917", u"#1A191G", u"0x1A1917", u"#0x1A19", u"+1A1917", u"#-1A191",
          u" 1A1917", u"#1A1917 ", u"#1A 917", u"#\uFF11A1917", u"#１A1917"}) {
        EXPECT_FALSE(parseStrictHexColor(QStringView(text))) << QString::fromUtf16(text).toStdString();
    }
}

// Trimming goes beyond ASCII: the last text has a no-break space in front and a line separator
// (U+2028) behind. The digits 1E, 8A and 5B are 30, 138 and 91.
TEST(ParseHexColorTest, trimsBlanksAndLineBreaksAroundTheTextThenReadsItStrictly) {
    const RgbComponents green{30 / 255.0, 138 / 255.0, 91 / 255.0};
    for (const QString& text : {u"#1E8A5B"_qs, u"1E8A5B"_qs, u"#1e8a5b"_qs, u" #1E8A5B\n"_qs, u"\t1E8A5B \r\n"_qs,
                                u"\u00A0#1E8A5B\u2028"_qs}) {
        EXPECT_EQ(parseHexColor(text), green) << text.toStdString();
    }
    EXPECT_EQ(parseHexColor(u"#008300"_qs), (RgbComponents{0, 131 / 255.0, 0}));
}

// A blank between the hash and the digits, or among the digits, isn't at an end and so survives
// the trimming. "#1E8A5" with the combining accent U+0301 has six characters after the hash, but
// the last one is no digit.
TEST(ParseHexColorTest, whatIsLeftAfterTrimmingMustBeOneOptionalHashAndSixDigits) {
    for (const QString& text : {u""_qs,
                                u"#"_qs,
                                u"  \n"_qs,
                                u"#1E8A5"_qs,
                                u"#1E8A5B00"_qs,
                                u"#1E8"_qs,
                                u"##1E8A5B"_qs,
                                u"#1E 8A5"_qs,
                                u"#1E 8A5B"_qs,
                                u"#0x1E8A"_qs,
                                u"0x1E8A5B"_qs,
                                u"# 1E8A5"_qs,
                                u"# 1E8A5B"_qs,
                                u"#1E8A5G"_qs,
                                u"+1E8A5"_qs,
                                u"#-1E8A5"_qs,
                                u"#\uFF11E8A5B"_qs,
                                u"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"_qs,
                                u"#1E8A5\u0301"_qs,
                                u" \uFEFF5BB8BB"_qs}) { // a U+FEFF is no blank: eight characters are left
        EXPECT_EQ(parseHexColor(text), std::nullopt) << text.toStdString();
    }
}

} // namespace
} // namespace tolvan
