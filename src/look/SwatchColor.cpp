/*
 * Resolves a stored colour text for display: the dark partner is looked up first, by text, and
 * only the result is parsed, with the placeholder colour as fallback.
 */
#include "look/SwatchColor.h"

#include "base/HexColor.h"
#include "store/ProjectPalette.h"

#include <QPalette>

namespace tolvan {

QColor swatchColor(const QString& hex, Appearance appearance, const QPalette& palette) {
    const QString shown = appearance == Appearance::dark ? ProjectPalette::darkVariant(hex) : hex;
    const std::optional<RgbComponents> rgb = parseHexColor(shown);
    if (!rgb)
        return palette.color(QPalette::PlaceholderText);
    return QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue), 1.0f);
}

} // namespace tolvan
