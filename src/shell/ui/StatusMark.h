#pragma once

#include "shell/StatusItemContent.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tolvan {

// The status item's mark as an image: the app's glyph ("MenuBarTemplate", drawn in the given colour, the way the
// system tints a template image) or a swatch of a colour. The swatch fills a 10 by 10 box inset by one point with
// corners of 2.5 points, in the colour's dark variant in a dark appearance; a colour that does not parse is grey.
namespace StatusMark {

QPixmap pixmap(const StatusItemContent::Mark& mark, int sidePoints, const QColor& glyphColor, bool dark,
               qreal devicePixelRatio = 1.0);
// The mark at the sizes a tray asks for.
QIcon icon(const StatusItemContent::Mark& mark, const QColor& glyphColor, bool dark);
// The colour a swatch is filled with.
QColor swatchColor(const QString& hex, bool dark);

} // namespace StatusMark

} // namespace tolvan
