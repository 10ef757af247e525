/*
 * Puts a chart of hours and an empty hint in the same section and switches between them. A derived
 * section calls showsChart first in its refresh, and goes on to fill the chart only if that
 * returns true.
 */
#include "analytics/ui/AnalyticsChartSection.h"

#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsChartSection::AnalyticsChartSection(const QString& title, int chartHeight, const QString& chartName,
                                             QWidget* parent)
    : AnalyticsSection(title, parent) {
    m_empty = new EmptyChartHint(this);
    m_chart = new AnalyticsBarChart(chartHeight, AnalyticsBarChart::ValueAxis::hours, this);
    m_chart->setObjectName(chartName);
    addPart(m_empty);
    addPart(m_chart);
}

// Exactly one of the two parts is visible afterwards. What counts is whether there is a message at
// all: an empty string still hides the chart.
bool AnalyticsChartSection::showsChart(const std::optional<QString>& emptyMessage) {
    m_empty->setVisible(emptyMessage.has_value());
    m_chart->setVisible(!emptyMessage.has_value());
    if (emptyMessage)
        m_empty->setMessage(*emptyMessage);
    return !emptyMessage.has_value();
}

// The colour depends on whether the section is dark at the time of the call, so callers have to
// ask again at each refresh.
QColor AnalyticsChartSection::seriesColor(const QString& colorText) const {
    const auto hex = Rules::seriesColorHex(colorText, isDark(*this));
    return hex ? QColor(*hex) : resolved(Rules::secondaryText, *this);
}

} // namespace tolvan
