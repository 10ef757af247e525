#pragma once

#include <QtGlobal>

class QFont;

namespace tolvan {

// The one size scale of every view. Sizes in the views are written in points at the platform's standard text size
// of 13 (a point being a logical pixel); the user's font setting scales them all alike: the application font's
// size in pixels (its point size converted at the screen's logical resolution when it was set in points) divided
// by 13. 1 where there is no graphical application or its font has no usable size.
double sizeScale();

// A size in points at the standard text size, in logical pixels at the user's font size.
qreal scaledPoints(qreal points);

// The same in whole logical pixels, for the sizes of icons and controls.
int scaledPixels(qreal points);

// The base font at a size in points at the standard text size, scaled as above; fractional sizes are kept (the
// font is given in points at the screen's logical resolution).
QFont scaledFont(const QFont& base, qreal points);

} // namespace tolvan
