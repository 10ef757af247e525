/*
 * Lays a rounded outline in the highlight colour over the widget last given to follow, letting
 * clicks and focus pass to what lies beneath.
 */
#include "board_views/ui/FilterBarFocusRing.h"

#include <QPainter>

namespace tolvan {

FilterBarFocusRing::FilterBarFocusRing(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FilterBarFocusRing::follow(QWidget* focused) {
    if (!focused) {
        hide();
        return;
    }
    // The focused widget must lie somewhere below the ring's parent, as mapTo needs an ancestor.
    // An 80 by 24 button gets an 84 by 28 ring.
    setGeometry(QRect(focused->mapTo(parentWidget(), QPoint(0, 0)), focused->size()).adjusted(-2, -2, 2, 2));
    raise();
    show();
}

void FilterBarFocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace tolvan
