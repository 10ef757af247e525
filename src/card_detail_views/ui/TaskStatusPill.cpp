/*
 * Paints a status as a button without any child widgets: tinted background, symbol, name and, if
 * it opens a menu, a chevron. The size hint and the painting add up the same paddings and gaps
 * separately, so a change to one needs the same change in the other. The width allows for every
 * status name, which lets the status change without a new layout.
 */
#include "card_detail_views/ui/TaskStatusPill.h"

#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/TaskCardMetrics.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvan {

TaskStatusPill::TaskStatusPill(CardStatus status, bool opens, QWidget* parent)
    : QAbstractButton(parent)
    , m_status(status)
    , m_opens(opens) {
    QFont font = PaneFont::control();
    font.setWeight(QFont::Medium);
    setFont(font);
    // Only a pill that opens something is a stop for the Tab key; a click does not move the focus
    // to it.
    setFocusPolicy(opens ? Qt::TabFocus : Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(shortName(status));
}

// The accessible name changes along with the painted one. No updateGeometry() is needed, as the
// size hint does not depend on the current status.
void TaskStatusPill::setStatus(CardStatus status) {
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(shortName(status));
    update();
}

QString TaskStatusPill::shortName(CardStatus status) {
    return status == CardStatus::waiting ? QStringLiteral("Waiting") : title(status);
}

// With scaledPixels leaving values as they are and a widest name of 60, the width is 16 + 14 + 6 +
// 60 = 96, and 6 + 9 more for the chevron makes 111.
QSize TaskStatusPill::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const CardStatus status : allCardStatuses())
        widest = std::max(widest, metrics.horizontalAdvance(shortName(status)));
    const int gap = scaledPixels(6);
    int width = scaledPixels(8) * 2 + scaledPixels(14) + gap + widest;
    if (m_opens)
        width += gap + scaledPixels(9);
    return {width, scaledPixels(TaskCardMetrics::controlSidePoints)};
}

void TaskStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    const QPalette& colours = palette();
    const qreal radius = scaledPoints(TaskCardMetrics::controlCornerPoints);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, tintFill(m_status).resolve(colours));
    const int gap = scaledPixels(6);
    int x = scaledPixels(8);
    const int symbol = scaledPixels(14);
    painter.drawPixmap(
        x, (height() - symbol) / 2,
        symbolPixmap(statusSymbol(m_status), symbol, iconColor(m_status).resolve(colours), devicePixelRatioF()));
    x += symbol + gap;
    const QColor ink = pillTextColor(m_status).resolve(colours);
    painter.setPen(ink);
    painter.setFont(font());
    const int chevron = m_opens ? scaledPixels(9) : 0;
    // Continues the example: the name starts at 8 + 14 + 6 = 28 and ends at 111 - 8 - 15 = 88,
    // which leaves the 60 the widest name needs. The chevron then stands from 94 to 103, with the
    // padding of 8 after it.
    const int textRight = width() - scaledPixels(8) - (m_opens ? chevron + gap : 0);
    painter.drawText(QRect(x, 0, std::max(0, textRight - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shortName(m_status));
    if (m_opens)
        painter.drawPixmap(textRight + gap, (height() - chevron) / 2,
                           symbolPixmap(QStringLiteral("chevron.up.chevron.down"), chevron, ink, devicePixelRatioF()));
}

} // namespace tolvan
