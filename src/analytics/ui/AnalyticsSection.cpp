/*
 * Stacks a heading and the parts added later in one column, and makes the labels that sections put
 * there. Parts appear in the order of their addPart calls, so a subclass sets its layout by that
 * order. The trailing line is a secondary line with its wrapping turned off again.
 */
#include "analytics/ui/AnalyticsSection.h"

#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

AnalyticsSection::AnalyticsSection(const QString& title, QWidget* parent)
    : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(scaledPixels(10));
    m_heading = new SectionHeading(title, this);
    m_column->addWidget(m_heading);
}

// The layout makes this section the part's parent, whatever parent it was created with.
void AnalyticsSection::addPart(QWidget* part) {
    m_column->addWidget(part);
}

QLabel* analyticsSecondaryLines(QWidget* parent, qreal points) {
    auto* label = secondaryTextLabel(QString(), points, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* analyticsTrailingLine(QWidget* parent) {
    auto* label = analyticsSecondaryLines(parent);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setContentsMargins(0, scaledPixels(4), 0, 0);
    return label;
}

} // namespace tolvan
