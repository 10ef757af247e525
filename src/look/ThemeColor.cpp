/*
 * Holds the colour pairs for each card status and turns a pair into a drawable colour. A status
 * function hands out an unresolved pair; resolve then takes the look from the palette, chooses one
 * text and parses it, falling back to the palette's window text. Since the pair itself holds no
 * look, resolving it again with a changed palette is enough to follow a new look.
 */
#include "look/ThemeColor.h"

#include "base/HexColor.h"

#include <QPalette>

#include <array>

namespace tolvan {
namespace {

using StatusSet = std::array<DynamicColor, 4>;

// The status value is used as an unchecked index, so CardStatus must number its values 0 to 3 in
// the order of the rows below.
const DynamicColor& pick(const StatusSet& set, CardStatus status) {
    return set[std::size_t(status)];
}

constexpr StatusSet lamp{
    {{u"#7F7A70", u"#B3AEA4"}, {u"#E0A030", u"#D98A0B"}, {u"#5B9CE8", u"#2A6FD6"}, {u"#46B584", u"#1E8A5B"}}};
constexpr StatusSet column{
    {{u"#1C1B18", u"#EAE8E2"}, {u"#1F1D18", u"#EDE9E0"}, {u"#1A1C1E", u"#E7E8E6"}, {u"#1A1D1A", u"#E6E9E5"}}};
constexpr StatusSet tint{
    {{u"#2B2925", u"#E6E4DE"}, {u"#33290F", u"#F5E8D2"}, {u"#1C2A39", u"#DFE9F7"}, {u"#17291F", u"#DDEDE4"}}};
constexpr StatusSet ink{
    {{u"#ACA69C", u"#7A756C"}, {u"#E8B860", u"#8A5A08"}, {u"#86BAF5", u"#1F5AAF"}, {u"#62C89B", u"#166743"}}};
// Only the first row is its own; the others are copied from ink, so a change there changes the
// pill text too.
constexpr StatusSet pillText{{{u"#ACA69C", u"#66625A"}, ink[1], ink[2], ink[3]}};
// Mixes rows of pillText and lamp, which therefore have to be defined above it.
constexpr StatusSet icon{{pillText[0], {u"#E0A030", u"#8A5A08"}, lamp[2], lamp[3]}};

} // namespace

Appearance appearanceOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

std::optional<QColor> nsColorFromHex(QStringView text) {
    const auto rgb = parseStrictHexColor(text);
    if (!rgb)
        return std::nullopt;
    return QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue), 1.0f);
}

QColor appearanceColor(std::optional<Appearance> appearance, QStringView darkText, QStringView lightText,
                       const QPalette& palette) {
    // An empty optional compares unequal to dark and so takes the light text.
    const QStringView chosen = appearance == Appearance::dark ? darkText : lightText;
    return nsColorFromHex(chosen).value_or(palette.color(QPalette::WindowText));
}

QColor DynamicColor::resolve(Appearance appearance, const QPalette& palette) const {
    return appearanceColor(appearance, dark, light, palette);
}

QColor DynamicColor::resolve(const QPalette& palette) const {
    return resolve(appearanceOf(palette), palette);
}

DynamicColor lampColor(CardStatus status) {
    return pick(lamp, status);
}
DynamicColor columnFill(CardStatus status) {
    return pick(column, status);
}
DynamicColor tintFill(CardStatus status) {
    return pick(tint, status);
}
DynamicColor inkColor(CardStatus status) {
    return pick(ink, status);
}
DynamicColor pillTextColor(CardStatus status) {
    return pick(pillText, status);
}
DynamicColor iconColor(CardStatus status) {
    return pick(icon, status);
}

} // namespace tolvan
