/*
 * Paints a rounded, outlined surface behind whatever its users put into the row it offers.
 */
#include "board_views/ui/FilterBarFieldFrame.h"

#include "look/ThemeColor.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolvan {

FilterBarFieldFrame::FilterBarFieldFrame(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(6);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The cast holds as long as the constructor installs a QHBoxLayout.
QHBoxLayout* FilterBarFieldFrame::row() const {
    return static_cast<QHBoxLayout*>(layout());
}

void FilterBarFieldFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColor::surfaceRule.resolve(palette()), 1.0));
    painter.setBrush(ThemeColor::surface.resolve(palette()));
    // The half-unit inset keeps the 1-wide stroke inside: at width 100 its centre runs from 0.5 to
    // 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

} // namespace tolvan
