#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tolvan {

// Where a segment sits in a row of segmented buttons.
enum class SegmentPosition { first, middle, last };

// The outline of one segment drawn inside `bounds`: only the outer ends of the row are rounded, so the inner sides
// reach past the segment and the painter clips them at its edge.
QPainterPath segmentOutline(const QRectF& bounds, SegmentPosition position, qreal radius);

} // namespace tolvan
