#include "base/HexColor.h"

#include <gtest/gtest.h>

#include <QString>

namespace tolvan {
namespace {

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

TEST(HexColorTest, everyOtherTextGivesNothing) {
    // What a plain base-16 integer conversion would let through is refused here too.
    for (const char16_t* text :
         {u"", u"#", u"#FFF", u"#1A19170", u"##1A1917", u"#1A191G", u"0x1A1917", u"#0x1A19", u"+1A1917", u"#-1A191",
          u" 1A1917", u"#1A1917 ", u"#1A 917", u"#\uFF11A1917", u"#１A1917"}) {
        EXPECT_FALSE(parseStrictHexColor(QStringView(text))) << QString::fromUtf16(text).toStdString();
    }
}

} // namespace
} // namespace tolvan
