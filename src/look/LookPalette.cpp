/*
 * Turns a look into a full QPalette and derives fainter text colours from one. boardPalette and
 * applicationPalette each pick a starting palette and a list of roles, and buildPalette overlays
 * the list. The window colours set here decide what appearanceOf reads back later: lightness is
 * about 21 and 44 for the dark ones, 242 and 236 for the light ones, on either side of its limit
 * of 128.
 */
#include "look/LookPalette.h"

namespace tolvan {

QPalette buildPalette(QPalette start, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles,
                      std::optional<QColor> disabledText) {
    for (const auto& [role, color] : roles)
        start.setColor(role, color);
    // This must follow the loop: setting a role without a group also writes the disabled group, so
    // the other order would lose this colour.
    if (disabledText) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            start.setColor(QPalette::Disabled, role, *disabledText);
    }
    return start;
}

QPalette boardPalette(Appearance appearance) {
    // value() throws when a text is not a strict six-digit colour, so every pair picked here must
    // be well formed; there is no fallback as in DynamicColor::resolve.
    auto pick = [appearance](DynamicColor color) {
        return nsColorFromHex(appearance == Appearance::dark ? color.dark : color.light).value();
    };
    const QColor background = pick(ThemeColor::background);
    const QColor text = pick(ThemeColor::text);
    const QColor secondary = pick(ThemeColor::secondaryText);
    const QColor surface = pick(ThemeColor::surface);
    const QColor accent = pick(lampColor(CardStatus::waiting));
    return buildPalette(QPalette(text, background),
                        {{QPalette::Window, background},
                         {QPalette::WindowText, text},
                         {QPalette::Base, surface},
                         {QPalette::AlternateBase, background},
                         {QPalette::Text, text},
                         {QPalette::Button, surface},
                         {QPalette::ButtonText, text},
                         {QPalette::PlaceholderText, secondary},
                         {QPalette::ToolTipBase, surface},
                         {QPalette::ToolTipText, text},
                         {QPalette::Highlight, accent},
                         {QPalette::HighlightedText, background},
                         {QPalette::Link, accent}},
                        secondary);
}

QPalette applicationPalette(Appearance appearance) {
    // From one grey QPalette sets button and window and works out the remaining roles, so the list
    // names just those that must differ.
    if (appearance == Appearance::light) {
        const QColor text(0x1d, 0x1d, 0x1f);
        return buildPalette(QPalette(QColor(0xec, 0xec, 0xec)), {{QPalette::Base, Qt::white},
                                                                 {QPalette::Text, text},
                                                                 {QPalette::WindowText, text},
                                                                 {QPalette::ButtonText, text},
                                                                 {QPalette::Highlight, QColor(0x00, 0x7a, 0xff)},
                                                                 {QPalette::HighlightedText, Qt::white}});
    }
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xea, 0xea, 0xec);
    const QColor disabled(0x80, 0x80, 0x86);
    // The default palette does not depend on the look asked for, so the roles are named one by
    // one; one left out, such as LinkVisited, keeps its default. The bevel shades step down around
    // the button's 0x3a: Light 0x4a, Midlight 0x40, Mid 0x30, Dark 0x18, Shadow black.
    return buildPalette(QPalette(),
                        {{QPalette::Window, window},
                         {QPalette::WindowText, text},
                         {QPalette::Base, base},
                         {QPalette::AlternateBase, window},
                         {QPalette::ToolTipBase, base},
                         {QPalette::ToolTipText, text},
                         {QPalette::PlaceholderText, disabled},
                         {QPalette::Text, text},
                         {QPalette::Button, QColor(0x3a, 0x3a, 0x3e)},
                         {QPalette::ButtonText, text},
                         {QPalette::BrightText, Qt::white},
                         {QPalette::Light, QColor(0x4a, 0x4a, 0x4e)},
                         {QPalette::Midlight, QColor(0x40, 0x40, 0x44)},
                         {QPalette::Mid, QColor(0x30, 0x30, 0x34)},
                         {QPalette::Dark, QColor(0x18, 0x18, 0x1a)},
                         {QPalette::Shadow, Qt::black},
                         {QPalette::Highlight, QColor(0x0a, 0x84, 0xff)},
                         {QPalette::HighlightedText, Qt::white},
                         {QPalette::Link, QColor(0x40, 0x9c, 0xff)}},
                        disabled);
}

// The alpha replaces the one the text colour had, and the result blends with what lies beneath:
// 0xea text at half over the dark 0x2b window comes out near 0x8a.
QColor fadedText(const QPalette& palette, TextFade fade) {
    QColor colour = palette.color(QPalette::WindowText);
    switch (fade) {
    case TextFade::half:
        colour.setAlphaF(0.5F);
        break;
    case TextFade::quarter:
        colour.setAlphaF(0.26F);
        break;
    case TextFade::tenth:
        colour.setAlphaF(0.1F);
        break;
    }
    return colour;
}

} // namespace tolvan
