/*
 * Follows a colour from its hex text to what is shown: parsing, choosing between the dark and
 * light text of a pair, and the pairs that belong to each card status. A pair keeps both texts and
 * becomes a QColor only when resolved against a palette, so the tests need no widgets. When a text
 * cannot be parsed, the palette's own label colour steps in.
 */
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"

#include <gtest/gtest.h>

#include <QPalette>

namespace tolvan {
namespace {

// QColor::name() writes lower-case digits, so they are raised to match the upper-case texts in the
// expectations.
QString hex(const QColor& color) {
    return color.name(QColor::HexRgb).toUpper();
}

TEST(ThemeColorTest, nsColorFromHexReadsSixDigitsAndRefusesEverythingElse) {
    const auto color = nsColorFromHex(u"#1A1917");
    ASSERT_TRUE(color);
    EXPECT_EQ(hex(*color), u"#1A1917"_qs);
    EXPECT_EQ(color->alphaF(), 1.0f);
    EXPECT_EQ(color->spec(), QColor::Rgb);
    // The # may be left out and the case of the digits does not matter.
    EXPECT_EQ(nsColorFromHex(u"1A1917"), color);
    EXPECT_EQ(nsColorFromHex(u"#1a1917"), color);
    // These are too short, too long, doubly marked, with a letter beyond F, with an x among six
    // characters, and with a leading blank.
    for (const char16_t* text : {u"#FFF", u"#1A19170", u"##1A1917", u"#1A191G", u"0x1A19", u" #1A1917"})
        EXPECT_FALSE(nsColorFromHex(QStringView(text))) << QString::fromUtf16(text).toStdString();
}

TEST(ThemeColorTest, aPairResolvesToTheTextOfTheLookAndAnUnparsableTextToTheLabelColour) {
    const QPalette dark = boardPalette(Appearance::dark);
    const QPalette light = boardPalette(Appearance::light);
    EXPECT_EQ(appearanceOf(dark), Appearance::dark);
    EXPECT_EQ(appearanceOf(light), Appearance::light);
    EXPECT_EQ(hex(ThemeColor::text.resolve(dark)), u"#EFECE6"_qs);
    EXPECT_EQ(hex(ThemeColor::text.resolve(light)), u"#1A1917"_qs);
    // No look matched: the light text.
    EXPECT_EQ(hex(appearanceColor(std::nullopt, u"#EFECE6", u"#1A1917", dark)), u"#1A1917"_qs);
    const QColor label = dark.color(QPalette::WindowText);
    // The dark text has only five digits. The label colour replaces it, and not the light text,
    // although that one could be parsed.
    EXPECT_EQ(appearanceColor(Appearance::dark, u"#EFECE", u"#1A1917", dark), label);
    EXPECT_EQ(dynamicColor(u"#EFECE6", u"#1A1917"), ThemeColor::text);
}

TEST(ThemeColorTest, statusSetsFollowTheirTables) {
    // The function pointer lets one loop check several colour sets.
    struct Row {
        DynamicColor (*set)(CardStatus);
        CardStatus status;
        const char16_t* dark;
        const char16_t* light;
    };
    // Sets can share one look and differ in the other: in progress, lamp and icon are both #E0A030
    // in dark, but #D98A0B and #8A5A08 in light.
    const Row rows[] = {
        {lampColor, CardStatus::notStarted, u"#7F7A70", u"#B3AEA4"},
        {lampColor, CardStatus::inProgress, u"#E0A030", u"#D98A0B"},
        {lampColor, CardStatus::complete, u"#46B584", u"#1E8A5B"},
        {columnFill, CardStatus::waiting, u"#1A1C1E", u"#E7E8E6"},
        {tintFill, CardStatus::inProgress, u"#33290F", u"#F5E8D2"},
        {inkColor, CardStatus::waiting, u"#86BAF5", u"#1F5AAF"},
        {pillTextColor, CardStatus::notStarted, u"#ACA69C", u"#66625A"},
        {pillTextColor, CardStatus::complete, u"#62C89B", u"#166743"},
        {iconColor, CardStatus::notStarted, u"#ACA69C", u"#66625A"},
        {iconColor, CardStatus::inProgress, u"#E0A030", u"#8A5A08"},
        {iconColor, CardStatus::waiting, u"#5B9CE8", u"#2A6FD6"},
    };
    for (const Row& row : rows) {
        const DynamicColor color = row.set(row.status);
        // The texts are compared unresolved, so the case of the digits counts here.
        EXPECT_EQ(color.dark, QStringView(row.dark)) << storedValue(row.status).toStdString();
        EXPECT_EQ(color.light, QStringView(row.light)) << storedValue(row.status).toStdString();
    }
}

} // namespace
} // namespace tolvan
