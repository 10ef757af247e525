#pragma once

#include "look/TextStyle.h"
#include "look/ThemeColor.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// What the switcher's row painting and the view that lays its rename field over a row share: the rows' horizontal
// layout, their two faint text colours and the clock's font.
namespace tolvan::SwitcherRowMetrics {

// Horizontal layout of a desktop row, in points: inset, digit column, spacing, square, spacing.
inline constexpr qreal rowInset = 12;
inline constexpr qreal digitColumn = 16;
inline constexpr qreal spacing = 8;
inline constexpr qreal squareSide = 11;
inline constexpr qreal labelStart = rowInset + digitColumn + spacing + squareSide + spacing; // 55

inline QColor secondary(const QPalette& palette) {
    return ThemeColor::secondaryText.resolve(palette);
}

inline QColor tertiary(const QPalette& palette) {
    return ThemeColor::faintText.resolve(palette);
}

// The clock's font: the system fonts draw their digits at one width already (Qt 6.4 cannot ask for tabular
// figures), so a running clock does not jitter.
inline QFont monospacedDigits(qreal points) {
    return TextStyle::sized(points);
}

} // namespace tolvan::SwitcherRowMetrics
