#pragma once

#include "look/ThemeColor.h"

#include <QColor>
#include <QString>

class QPalette;

namespace tolvan {

// How a view shows a project's or tag's colour text: in the dark look a palette colour becomes its dark partner
// (the text compared with the palette's light colours ignoring case, untrimmed); then the text is read with
// parseHexColor; a text that does not read shows the palette's secondary colour, so a damaged colour still gives a
// grey dot.
QColor swatchColor(const QString& hex, Appearance appearance, const QPalette& palette);

} // namespace tolvan
