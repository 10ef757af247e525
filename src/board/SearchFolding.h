#pragma once

#include <QString>

namespace tolvan {

// The form in which board search compares texts, without regard to case or diacritical marks and without a locale:
// the text decomposed (NFD), its non-spacing and enclosing combining marks dropped, then case-folded. "Café" and
// "CAFE" fold to the same text.
QString foldedForSearch(const QString& text);

} // namespace tolvan
