/*
 * Draws a filled circle centred in a fixed-size square widget. The widget's paint event goes
 * through the static paint(), which can put the same dot in a rectangle of another painter. The
 * colour is worked out at each painting from the palette passed in, so none is cached here.
 */
#include "look/ui/Swatch.h"

#include "look/SwatchColor.h"

#include <QPainter>

#include <cmath>

namespace tolvan {

Swatch::Swatch(QString hex, qreal size, bool bordered, QWidget* parent)
    : QWidget(parent)
    , m_hex(std::move(hex))
    , m_size(size)
    , m_bordered(bordered) {
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void Swatch::setHex(const QString& hex) {
    if (hex == m_hex)
        return;
    m_hex = hex;
    update();
}

QSize Swatch::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void Swatch::paint(QPainter& painter, const QString& hex, const QRectF& rect, bool bordered, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(swatchColor(hex, appearanceOf(palette), palette));
    painter.drawEllipse(rect);
    if (bordered) {
        // The border lies wholly inside the dot: a 0.5-point line centred 0.25 points in from the edge.
        QColor separator = palette.color(QPalette::WindowText);
        separator.setAlphaF(0.25f);
        painter.setPen(QPen(separator, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(rect.adjusted(0.25, 0.25, -0.25, -0.25));
    }
    painter.restore();
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget's side is m_size rounded up, so a fractional dot is centred in it: a size of 8.5
    // gives a side of 9 and an offset of 0.25.
    const QRectF dot((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    paint(painter, m_hex, dot, m_bordered, palette());
}

} // namespace tolvan
