#pragma once

#include "store/CardStatus.h"

#include <QColor>
#include <QStringView>

#include <optional>

class QPalette;

namespace tolvan {

// The two looks the app's own colours come in.
enum class Appearance { light, dark };

// The look a palette stands for: dark when its window colour is darker than middle grey. Widgets resolve their
// colours with the palette they paint with, so a change of the look repaints them in the other colours without
// rebuilding anything.
Appearance appearanceOf(const QPalette& palette);

// A colour text made into a colour (sRGB, opaque), or nothing unless the text is one optional "#" and exactly six
// hexadecimal digits.
std::optional<QColor> nsColorFromHex(QStringView text);

// The colour of one of a pair's two texts for a look (none matched: the light one); a text that is no colour draws
// in the palette's text colour.
QColor appearanceColor(std::optional<Appearance> appearance, QStringView darkText, QStringView lightText,
                       const QPalette& palette);

// A fixed pair of colour texts, dark first, light second, resolved each time it is drawn.
struct DynamicColor {
    QStringView dark;
    QStringView light;

    QColor resolve(Appearance appearance, const QPalette& palette) const;
    QColor resolve(const QPalette& palette) const;
    bool operator==(const DynamicColor& other) const { return dark == other.dark && light == other.light; }
};

constexpr DynamicColor dynamicColor(QStringView dark, QStringView light) {
    return DynamicColor{dark, light};
}

// The pairs that several views share.
namespace ThemeColor {
inline constexpr DynamicColor background{u"#171613", u"#F4F3F0"};
inline constexpr DynamicColor text{u"#EFECE6", u"#1A1917"};
inline constexpr DynamicColor secondaryText{u"#B2ACA2", u"#6B675F"};
inline constexpr DynamicColor faintText{u"#9A948A", u"#726D65"};
inline constexpr DynamicColor fieldIcon{u"#8B857B", u"#7C776E"};
inline constexpr DynamicColor surface{u"#26241F", u"#FFFFFF"};
inline constexpr DynamicColor surfaceRule{u"#383530", u"#E3E0DA"};
inline constexpr DynamicColor mutedSurface{u"#211F1B", u"#FBFAF8"};
inline constexpr DynamicColor cardRule{u"#383530", u"#E6E3DD"};
inline constexpr DynamicColor mutedRule{u"#302E29", u"#E1E5DF"};
inline constexpr DynamicColor chip{u"#3F3B33", u"#E0DCD4"};
inline constexpr DynamicColor bannerFill{u"#201F1C", u"#EEEDE9"};
inline constexpr DynamicColor bannerRule{u"#2D2B27", u"#E1DED7"};
inline constexpr DynamicColor warningFill{u"#2B2418", u"#F7EFDD"};
inline constexpr DynamicColor warningRule{u"#4A3C22", u"#EFE2C6"};
inline constexpr DynamicColor warningText{u"#E5C07B", u"#7A5B12"};
} // namespace ThemeColor

// The colour sets of a card status.
DynamicColor lampColor(CardStatus status);
DynamicColor columnFill(CardStatus status);
DynamicColor tintFill(CardStatus status);
DynamicColor inkColor(CardStatus status);
DynamicColor pillTextColor(CardStatus status);
DynamicColor iconColor(CardStatus status);

} // namespace tolvan
