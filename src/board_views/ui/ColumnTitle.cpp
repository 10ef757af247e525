/*
 * Lets a label shrink to the width of a single ellipsis and shortens its text only while painting,
 * to the room it has then, so text() keeps the full wording.
 */
#include "board_views/ui/ColumnTitle.h"

#include <QPainter>

namespace tolvan {

QSize ColumnTitle::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")), QLabel::minimumSizeHint().height()};
}

void ColumnTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

} // namespace tolvan
