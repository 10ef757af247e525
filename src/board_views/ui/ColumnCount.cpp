/*
 * Shows a number on a rounded capsule in the colours of one status. The text is kept ready made,
 * and sizeHint measures it in the same countFont that paintEvent draws with, so the capsule fits
 * its digits.
 */
#include "board_views/ui/ColumnCount.h"

#include "look/ThemeColor.h"
#include "platform/SizeScale.h"

#include <QPainter>

namespace tolvan {

ColumnCount::ColumnCount(CardStatus status, QWidget* parent)
    : QWidget(parent)
    , m_status(status) {
    setObjectName(QStringLiteral("columnCount"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ColumnCount::countFont() const {
    QFont font = this->font();
    font = scaledFont(font, 11.5);
    font.setWeight(QFont::DemiBold);
    return font;
}

void ColumnCount::setCount(qsizetype count) {
    const QString text = QString::number(count);
    if (text == m_text)
        return;
    m_text = text;
    // The size policy is fixed, so the layout must ask for the size hint again: going from 9 to 10
    // needs a wider capsule.
    updateGeometry();
    QWidget::update();
}

QSize ColumnCount::sizeHint() const {
    const QFontMetrics metrics(countFont());
    return QSize(metrics.horizontalAdvance(m_text) + 14, metrics.height() + 2);
}

void ColumnCount::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tintFill(m_status).resolve(palette()));
    const QRectF capsule = QRectF(rect());
    // A radius of half the height makes both ends full half circles.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(inkColor(m_status).resolve(palette()));
    painter.setFont(countFont());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace tolvan
