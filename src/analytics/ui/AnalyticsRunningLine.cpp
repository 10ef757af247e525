/*
 * Shows a text after a small mark, both worked out from the model's snapshot at each refresh. The
 * rules decide whether there is a text; without one the widget hides and keeps its old contents.
 * The mark is a pixmap in the colour of the moment, so a change of palette needs another refresh.
 */
#include "analytics/ui/AnalyticsRunningLine.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsSection.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsRunningLine::AnalyticsRunningLine(const AnalyticsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaledPixels(6));
    m_icon = new QLabel(this);
    m_text = analyticsSecondaryLines(this);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
}

void AnalyticsRunningLine::refresh() {
    const auto text = Rules::runningLineText(m_model.snapshot());
    setVisible(text.has_value());
    if (!text)
        return;
    m_text->setText(*text);
    setAccessibleName(*text);
    const int side = scaledPixels(12);
    const QColor secondary = resolved(Rules::secondaryText, *this);
    // Reads running with no check of its own, so runningLineText must give a text only while
    // running is set.
    if (m_model.snapshot().running->kind == AnalyticsSnapshot::RecordingKind::focus) {
        m_icon->setPixmap(symbolPixmap(QStringLiteral("record.circle"), side, secondary, devicePixelRatioF()));
    } else {
        // Sized in device pixels but painted in logical ones: a side of 12 at a ratio of 2 gives
        // 24 by 24 pixels, on which the square spans 0.5 to 11.5.
        QPixmap mark(side * devicePixelRatioF(), side * devicePixelRatioF());
        mark.setDevicePixelRatio(devicePixelRatioF());
        mark.fill(Qt::transparent);
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(secondary);
        painter.drawRoundedRect(QRectF(0.5, 0.5, side * 11.0 / 12.0, side * 11.0 / 12.0), 2.5, 2.5);
        painter.end();
        m_icon->setPixmap(mark);
    }
}

} // namespace tolvan
