#pragma once

#include <QtGlobal>

namespace tolvan {

// The one size scale of every view. Sizes in the views are written in points at the platform's standard text size
// of 13 (a point being a logical pixel); the user's font setting scales them all alike: the application font's
// size in pixels (its point size converted at the screen's logical resolution when it was set in points) divided
// by 13. 1 where there is no graphical application or its font has no usable size.
double sizeScale();

// A size in points at the standard text size, in logical pixels at the user's font size.
qreal scaledPoints(qreal points);

} // namespace tolvan
