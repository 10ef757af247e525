/*
 * Shows a centred, wrapping text in a column without cards and takes drops there. The drag events
 * switch one flag through setTargeted, and paintEvent draws nothing unless that flag is set. A
 * drop that is taken is only reported through the dropped signal, so changing the board is left to
 * whoever is connected.
 */
#include "board_views/ui/EmptyColumnHint.h"

#include "board_views/BoardViewRules.h"
#include "board_views/CardDragging.h"
#include "board_views/ui/ColumnDrops.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvan {

EmptyColumnHint::EmptyColumnHint(CardStatus status, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_label(new ThemedLabel(emptyColumnHint(status), ThemeColor::faintText, this)) {
    setObjectName(QStringLiteral("emptyColumnHint"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 24);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    QFont font = m_label->font();
    font = scaledFont(font, 11.5);
    m_label->setFont(font);
    layout->addWidget(m_label);
    setAcceptDrops(true);
    layout->addStretch(1);
}

QString EmptyColumnHint::text() const {
    return m_label->text();
}

QSize EmptyColumnHint::sizeHint() const {
    return QWidget::sizeHint();
}

void EmptyColumnHint::setTargeted(bool targeted) {
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    QWidget::update();
}

void EmptyColumnHint::dragEnterEvent(QDragEnterEvent* event) {
    if (takeDrop(event, proposedDropAction(*event->mimeData(), boardOfColumn(this))))
        setTargeted(true);
}

void EmptyColumnHint::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(false);
    event->accept();
}

// The outline goes first, so it does not stay behind when the drop is refused. The action is
// worked out again from this event's data, not remembered from the drag's entry.
void EmptyColumnHint::dropEvent(QDropEvent* event) {
    setTargeted(false);
    const Qt::DropAction action = proposedDropAction(*event->mimeData(), boardOfColumn(this));
    if (takeDrop(event, action))
        emit dropped(readDroppedItems(*event->mimeData()), action, 0);
}

void EmptyColumnHint::paintEvent(QPaintEvent*) {
    if (!m_targeted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(lampColor(m_status).resolve(palette()), 2.0);
    pen.setDashPattern({2.0, 2.0}); // in pen widths: 4 points drawn, 4 left out
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The outline ends 24 below the label, like the layout's bottom margin, and not at the
    // widget's bottom, which the stretch may push far lower. A label whose bottom() is 53 gives a
    // height of 77.
    const QRect hintRect(rect().left(), rect().top(), rect().width(), m_label->geometry().bottom() + 24);
    // Pulled in by 1, half the pen's width, so that the stroke is not cut off at the widget's
    // edge.
    painter.drawRoundedRect(QRectF(hintRect).adjusted(1, 1, -1, -1), 8, 8);
}

} // namespace tolvan
