#pragma once

#include <QIcon>
#include <QString>

namespace tolvan {

// The app's icon, the same drawing the installed .desktop file names: the icon theme's when one is installed under
// that name, else the drawing bundled with the program.
QIcon appIcon();
// The name of the icon and of the .desktop file ("io.quorvast.Tolvan").
QString appIconName();

} // namespace tolvan
