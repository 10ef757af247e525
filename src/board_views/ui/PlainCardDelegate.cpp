/*
 * Draws one card per row from the index's data and the status of its column model. One pair of
 * constants feeds both the row height and the face rectangle, so what is measured and what is
 * painted agree. A view asks for the size first and then paints into the row it laid out from it.
 */
#include "board_views/ui/PlainCardDelegate.h"

#include "board_views/BoardColumnModel.h"
#include "board_views/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvan {

// A row is 15 + 44 = 59 high, so a row whose top is 118 has its face from 133 down to the row's
// lower edge.
QRect PlainCardDelegate::faceRect(const QRect& rowRect) {
    return QRect(rowRect.left(), rowRect.top() + gapAbove, rowRect.width(), faceHeight);
}

void PlainCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPalette& palette = option.palette;
    // The status belongs to the column, not the card. Under another model type, such as a proxy,
    // the cast gives null and the card is drawn as not started.
    const auto* column = qobject_cast<const BoardColumnModel*>(index.model());
    const CardStatus status = column ? column->status() : CardStatus::notStarted;
    const bool complete = status == CardStatus::complete;
    const bool selected = index.data(BoardColumnModel::selectedRole).toBool();

    // The half-pixel inset puts a one-pixel pen on pixel centres; on whole coordinates
    // antialiasing would smear it over two pixels.
    const QRectF face = QRectF(faceRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(face, 9, 9);
    painter->fillPath(path, (complete ? ThemeColor::mutedSurface : ThemeColor::surface).resolve(palette));
    const QColor rule = selected ? lampColor(status).resolve(palette)
                                 : (complete ? ThemeColor::mutedRule : ThemeColor::cardRule).resolve(palette);
    painter->setPen(QPen(rule, selected ? 2.0 : 1.0));
    painter->drawPath(path);

    QFont font = option.font;
    font.setPointSizeF(12.5);
    font.setWeight(QFont::Medium);
    painter->setFont(font);
    painter->setPen((complete ? ThemeColor::secondaryText : ThemeColor::text).resolve(palette));
    const QRect textRect = faceRect(option.rect).adjusted(12, 0, -12, 0);
    const QString name =
        QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
    painter->restore();
}

QSize PlainCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width() > 0 ? option.rect.width() : 200, gapAbove + faceHeight);
}

} // namespace tolvan
