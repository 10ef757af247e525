#pragma once

#include "look/ThemeColor.h"

#include <QColor>
#include <QPalette>

#include <initializer_list>
#include <optional>
#include <utility>

namespace tolvan {

// A palette made from a starting one: each role given set in every colour group, then, when given, the disabled
// colour of the texts (window text, text and button text).
QPalette buildPalette(QPalette start, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles,
                      std::optional<QColor> disabledText = std::nullopt);

// A palette for one look in the board's own colours, for a whole application or a window.
QPalette boardPalette(Appearance appearance);

// The application's palette for a look chosen in the settings: neutral greys with the platform's blue highlight.
QPalette applicationPalette(Appearance appearance);

// The palette's own window text at a lower alpha, for lines below the primary text that take the palette's colour
// rather than a pair of the look (a sheet's captions, footers, placeholders and hints): at half its alpha, at 0.26
// and at 0.1.
enum class TextFade { half, quarter, tenth };
QColor fadedText(const QPalette& palette, TextFade fade);

} // namespace tolvan
