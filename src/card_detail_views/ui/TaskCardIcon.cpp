/*
 * Paints a square symbol button by hand, resolving its colours from the palette at each paint. The
 * symbol and the border are fixed at construction; only the fill can change later.
 */
#include "card_detail_views/ui/TaskCardIcon.h"

#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/TaskCardMetrics.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvan {

TaskCardIcon::TaskCardIcon(QString systemName, bool isFilled, bool isBordered, QWidget* parent)
    : QAbstractButton(parent)
    , m_systemName(std::move(systemName))
    , m_isFilled(isFilled)
    , m_isBordered(isBordered) {
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TaskCardIcon::setFilled(bool filled) {
    if (filled == m_isFilled)
        return;
    m_isFilled = filled;
    update();
}

QSize TaskCardIcon::sizeHint() const {
    const int side = scaledPixels(TaskCardMetrics::controlSidePoints);
    return {side, side};
}

void TaskCardIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for all drawing below, so a pressed button fades as a whole.
    if (isDown())
        painter.setOpacity(0.6);
    const QPalette& colours = palette();
    const qreal radius = scaledPoints(TaskCardMetrics::controlCornerPoints);
    QPainterPath path;
    // Half a pixel in on each side centres the 1-pixel border on whole pixels: a 24-pixel face has
    // its path from 0.5 to 23.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (m_isFilled)
        painter.fillPath(path, PaneColor::controlFill.resolve(colours));
    const int side = scaledPixels(12);
    painter.drawPixmap(
        (width() - side) / 2, (height() - side) / 2,
        symbolPixmap(m_systemName, side, PaneColor::secondaryText.resolve(colours), devicePixelRatioF()));
    if (m_isBordered) {
        painter.setPen(QPen(PaneColor::rule.resolve(colours), 1));
        painter.drawPath(path);
    }
}

} // namespace tolvan
