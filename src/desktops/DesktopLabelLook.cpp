/*
 * Works out a label's look from plain values and keeps no state: a usable card colour, black or
 * white text by contrast, and a font size that fits.
 */
#include "desktops/DesktopLabelLook.h"

#include "base/HexColor.h"

#include <cmath>

namespace tolvan {

DesktopLabelLook::Rgb DesktopLabelLook::cardColor(const QString& colorHex) {
    std::optional<RgbComponents> parsed = parseHexColor(colorHex);
    if (!parsed)
        parsed = parseHexColor(fallbackColorHex);
    // Read without a check, so the fallback text must itself be a colour that parseHexColor
    // accepts.
    return {parsed->red, parsed->green, parsed->blue};
}

double DesktopLabelLook::relativeLuminance(const Rgb& color) {
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

bool DesktopLabelLook::textIsWhite(const Rgb& card) {
    const auto contrast = [](double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); };
    const double background = relativeLuminance(card);
    const double white = relativeLuminance({1, 1, 1});
    const double black = relativeLuminance({0, 0, 0});
    // At a background luminance of 0.5 white gives 1.05 / 0.55, about 1.9, and black 0.55 / 0.05 =
    // 11, so the text is black.
    return contrast(white, background) > contrast(black, background);
}

double DesktopLabelLook::fittingFontSize(const QString& text, double width, const Measure& measure) {
    // With a width of 312, a text measuring 320 at 42 points and 305 at 40 gets 40.
    for (double points = 46; points >= 32; points -= 2) {
        if (measure(text, points) <= width)
            return points;
    }
    return 30;
}

} // namespace tolvan
