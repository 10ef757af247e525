/*
 * Draws the status lamp and the project dot, two fixed-size indicators. The painting sits in
 * static functions that take a painter, a geometry and a palette, so other widgets can draw the
 * same marks without creating a child; the paintEvent methods only pass in their own rectangle.
 * Colours are resolved from the palette on each paint, so nothing has to be refreshed when the
 * look changes.
 */
#include "board_views/ui/StatusLamp.h"

#include "look/SwatchColor.h"
#include "look/ThemeColor.h"

#include <QPainter>

namespace tolvan {

StatusLamp::StatusLamp(CardStatus status, QWidget* parent)
    : QWidget(parent)
    , m_status(status) {
    setFixedSize(8, 8);
    setToolTip(title(status));
    setAccessibleName(title(status));
}

// Has to be called before the lamp is painted, or the translucent disc would tint it. For a lamp
// at (3, 3) the centre is (7, 7) and the radius of 7 covers 0 to 14, which is 3 points past the
// lamp on each side.
void StatusLamp::paintHalo(QPainter& painter, CardStatus status, const QRectF& lampGeometry, const QPalette& palette) {
    if (status != CardStatus::inProgress)
        return;
    QColor halo = lampColor(status).resolve(palette);
    halo.setAlphaF(0.22f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    const QPointF centre = lampGeometry.center();
    painter.drawEllipse(centre, 7.0, 7.0);
    painter.restore();
}

void StatusLamp::paintLamp(QPainter& painter, CardStatus status, const QRectF& lampGeometry, const QPalette& palette) {
    const QColor color = lampColor(status).resolve(palette);
    // The painter may belong to another widget, so pen, brush and render hint are put back
    // afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (status == CardStatus::notStarted) {
        // A ring stroked inside the bounds, hollow in the middle.
        painter.setPen(QPen(color, 2.0));
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path. Insetting by 1 turns the 8-point box into a 6-point
        // path, and the 2-point pen then covers 8 points outside and leaves a 4-point hole.
        painter.drawEllipse(lampGeometry.adjusted(1.0, 1.0, -1.0, -1.0));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(lampGeometry);
    }
    painter.restore();
}

void StatusLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLamp(painter, m_status, QRectF(rect()), palette());
}

ProjectDot::ProjectDot(QString colorText, QWidget* parent)
    : QWidget(parent)
    , m_colorText(std::move(colorText)) {
    setFixedSize(7, 7);
}

void ProjectDot::paintDot(QPainter& painter, const QString& colorText, const QRectF& rect, const QPalette& palette) {
    // The dot is a swatch: a palette colour shows its dark partner in the dark look, a damaged text a grey dot.
    const QColor color = swatchColor(colorText, appearanceOf(palette), palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(rect);
    painter.restore();
}

void ProjectDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDot(painter, m_colorText, QRectF(rect()), palette());
}

} // namespace tolvan
