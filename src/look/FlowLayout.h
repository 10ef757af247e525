#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tolvan {

// The wrapping row layout of the card face's chips (and of other short runs of small items): children left to
// right in rows, a new row whenever the next child would pass the width, like words in a paragraph. Children are
// measured only by their ideal sizes; nothing is cached, every call computes the rows afresh.
struct FlowLayout {
    // Between neighbours in a row and between rows.
    double spacing = 0;

    struct Row {
        QList<int> indices; // the children of the row, in order
        double width = 0;   // their widths and one spacing between each pair
        double height = 0;  // the tallest of them
        bool operator==(const Row&) const = default;
    };

    // The rows for a maximum width. A child joins the row while the row stays no wider than the maximum (exactly
    // as wide still joins); an empty row takes any child, so one wider than the maximum stands alone.
    QList<Row> rows(const QList<QSizeF>& children, double maxWidth) const;

    // The size the layout wants for a proposed width (none: unlimited): the proposed width whatever the rows'
    // widths, else the widest row (0 without children); the rows' heights with a spacing between rows.
    QSizeF sizeThatFits(const QList<QSizeF>& children, std::optional<double> proposedWidth) const;

    // The top-leading corner of every child, in order, for the rectangle the layout was given: rows from the top,
    // children top-aligned in their row and the rows leading-aligned; leftover width stays at the trailing end.
    QList<QPointF> place(const QList<QSizeF>& children, const QRectF& bounds) const;
};

} // namespace tolvan
