/*
 * Builds a segment's shape by pushing each inner side out two radii, so its curves fall outside
 * the bounds: with radius 6, a middle segment 100 wide spans -12 to 112 and is straight from -6 to
 * 106.
 */
#include "look/SegmentOutline.h"

namespace tolvan {

QPainterPath segmentOutline(const QRectF& bounds, SegmentPosition position, qreal radius) {
    QRectF shape = bounds;
    if (position != SegmentPosition::first)
        shape.setLeft(shape.left() - radius * 2);
    if (position != SegmentPosition::last)
        shape.setRight(shape.right() + radius * 2);
    QPainterPath outline;
    outline.addRoundedRect(shape, radius, radius);
    return outline;
}

} // namespace tolvan
