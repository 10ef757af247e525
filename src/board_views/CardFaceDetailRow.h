#pragma once

#include "board_views/CardFaceLayout.h"

namespace tolvan {

// The detail row of a card face, the layout's own: layoutCardFace and cardFaceHeight use it, nothing else.

// The row's height: the detail line, or the Start Focus button's line where that is taller.
double detailRowHeight(DetailTrailing trailing, const CardFaceFonts& fonts);

// Lays the row out between left and right with its top at top, at the height above: the folder name and the
// project when they say something, the location, and the trailing element at the right edge; pieces shortened, or
// parts left out whole, where the row is narrow.
void layOutDetailRow(CardFaceLayout& layout, const CardFaceInputs& inputs, const CardFaceFonts& fonts,
                     const QString& homePath, double left, double right, double top);

} // namespace tolvan
