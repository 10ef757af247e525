/*
 * Paints the halo on the header itself, around the lamp's geometry; the lamp, a child, draws over
 * it, and without a lamp nothing is painted.
 */
#include "board_views/ui/ColumnHeader.h"

#include "board_views/ui/StatusLamp.h"

#include <QPainter>

namespace tolvan {

ColumnHeader::ColumnHeader(CardStatus status, QWidget* parent)
    : QWidget(parent)
    , m_status(status) {}

void ColumnHeader::paintEvent(QPaintEvent*) {
    if (!lamp)
        return;
    QPainter painter(this);
    StatusLamp::paintHalo(painter, m_status, QRectF(lamp->geometry()), palette());
}

} // namespace tolvan
