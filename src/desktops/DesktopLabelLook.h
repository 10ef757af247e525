#pragma once

#include <QString>

#include <functional>

namespace tolvan {

// How a desktop label draws its card: the colour, the text colour that reads best on it and the text's size.
struct DesktopLabelLook {
    static inline const QString fallbackColorHex = QStringLiteral("#8E8E93");
    // The label in points: its size, the card's corner radius, the text's frame inside it, and its distance from
    // the lower left corner of the screen's available area.
    static constexpr double width = 360;
    static constexpr double height = 120;
    static constexpr double cornerRadius = 22;
    static constexpr double textInsetX = 24;
    static constexpr double textInsetY = 30;
    static constexpr double textWidth = 312;
    static constexpr double screenMargin = 64;

    struct Rgb {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool operator==(const Rgb&) const = default;
    };

    // The card's colour: the colour text as parseHexColor reads it, else the fallback.
    static Rgb cardColor(const QString& colorHex);
    // WCAG 2 relative luminance of an sRGB colour.
    static double relativeLuminance(const Rgb& color);
    // White when white contrasts more with the card than black does; black otherwise (ties included).
    static bool textIsWhite(const Rgb& card);

    // The width of the text drawn in the bold system font of a size in points.
    using Measure = std::function<double(const QString& text, double points)>;
    // The first of 46, 44, … 32 points at which the text fits the width; 30 (not measured) when none does.
    static double fittingFontSize(const QString& text, double width, const Measure& measure);
};

} // namespace tolvan
