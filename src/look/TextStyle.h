#pragma once

#include <QFont>

namespace tolvan::TextStyle {

// A font of the base font's family at a size in points, where a point is a logical pixel at the standard text
// size, scaled with the user's font, in the weight.
QFont sized(const QFont& base, qreal points, QFont::Weight weight = QFont::Normal);
// The application font so sized.
QFont sized(qreal points, QFont::Weight weight = QFont::Normal);

} // namespace tolvan::TextStyle
