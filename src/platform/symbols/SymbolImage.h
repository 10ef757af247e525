#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tolvan {

// The app's symbols: small SVG drawings bundled with the program (resources/symbols/<name>.svg), keyed by the
// names the views use ("folder", "timer", "chevron.right", …). A symbol is drawn in one colour: its shapes give
// the coverage, the colour comes from the caller, so the same file serves light and dark appearances.
bool hasSymbol(const QString& name);

// The symbol drawn at sidePoints × sidePoints logical pixels in the colour, for a device pixel ratio. An unknown
// name gives a null pixmap.
QPixmap symbolPixmap(const QString& name, int sidePoints, const QColor& color, qreal devicePixelRatio = 1.0);

// An icon of the symbol in the colour (drawn again at each requested size); an unknown name gives a null icon.
QIcon symbolIcon(const QString& name, const QColor& color);

} // namespace tolvan
