/*
 * Breaks children into rows greedily, then measures or places them from those rows. Measuring and
 * placing share the same row builder, so they agree on the breaks when given the same width.
 */
#include "look/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace tolvan {

QList<FlowLayout::Row> FlowLayout::rows(const QList<QSizeF>& children, double maxWidth) const {
    QList<Row> result;
    Row current;
    for (int i = 0; i < children.size(); ++i) {
        const QSizeF& child = children[i];
        // With spacing 4 and a maximum of 100, a row 60 wide takes a child of 36 (60 + 4 + 36 =
        // 100) but not one of 37. Without the first test, a too wide first child would leave an
        // empty row before it.
        if (!current.indices.isEmpty() && current.width + spacing + child.width() > maxWidth) {
            result.append(std::move(current));
            current = Row{{i}, child.width(), child.height()};
            continue;
        }
        current.width = current.indices.isEmpty() ? child.width() : current.width + spacing + child.width();
        current.height = std::max(current.height, child.height());
        current.indices.append(i);
    }
    // The loop stores a row only when the next one begins, so the last is still open here.
    if (!current.indices.isEmpty())
        result.append(std::move(current));
    return result;
}

QSizeF FlowLayout::sizeThatFits(const QList<QSizeF>& children, std::optional<double> proposedWidth) const {
    // No finite width passes infinity, so without a proposal all children share one row.
    const QList<Row> built = rows(children, proposedWidth.value_or(std::numeric_limits<double>::infinity()));
    double height = 0;
    double widest = 0;
    for (const Row& row : built) {
        if (height > 0)
            height += spacing;
        height += row.height;
        widest = std::max(widest, row.width);
    }
    return QSizeF(proposedWidth.value_or(widest), height);
}

QList<QPointF> FlowLayout::place(const QList<QSizeF>& children, const QRectF& bounds) const {
    QList<QPointF> corners(children.size());
    double y = bounds.top();
    for (const Row& row : rows(children, bounds.width())) {
        double x = bounds.left();
        for (int index : row.indices) {
            corners[index] = QPointF(x, y);
            x += spacing + children[index].width();
        }
        // Rows 20 and 30 high with spacing 4 start at 0 and 24 below the top.
        y += spacing + row.height;
    }
    return corners;
}

} // namespace tolvan
