#pragma once

#include <QStyledItemDelegate>

namespace tolvan {

// Paints a card of a column as a plain face: a raised rounded surface with the card's name on one line, shortened
// in its middle, outlined in the column's lamp colour while selected. Every row is as high as the others, so a
// column of thousands of cards lays out at once. The gap above each face belongs to the row.
class PlainCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int faceHeight = 44;
    static constexpr int gapAbove = 15;

    // The face's rectangle inside a row's rectangle.
    static QRect faceRect(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tolvan
