#pragma once

namespace tolvan {

// Installs the application-wide applier of the appearance setting: light and dark set a palette of that lightness
// on the application (every widget reads it when it paints), system puts back the palette the platform gave.
// Call once the QApplication exists.
void installAppearanceApplier();

} // namespace tolvan
