/*
 * Draws a task's number in a column whose width comes from another text, the widest number given
 * to show(). Cards that get the same widest text therefore start their titles at the same place,
 * whatever their own number is.
 */
#include "card_detail_views/ui/TaskNumberColumn.h"

#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"

#include <QFontDatabase>
#include <QPainter>

namespace tolvan {
namespace {

// Takes the family from the system's fixed font and the size from the caption font. A QFont is
// sized either in points or in pixels, and pixelSize() is -1 for points, hence the check.
QFont monospacedCaption() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(PaneFont::caption().pointSizeF());
    if (PaneFont::caption().pixelSize() > 0)
        font.setPixelSize(PaneFont::caption().pixelSize());
    return font;
}

} // namespace

TaskNumberColumn::TaskNumberColumn(QWidget* parent)
    : QWidget(parent) {
    setFont(monospacedCaption());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The size hint depends on the widest text, so the layout must be told as well as the painting.
void TaskNumberColumn::show(const QString& text, const QString& widest) {
    m_text = text;
    m_widest = widest;
    updateGeometry();
    update();
}

QSize TaskNumberColumn::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_widest), metrics.height()};
}

void TaskNumberColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(PaneColor::secondaryText.resolve(palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, m_text);
}

} // namespace tolvan
