#pragma once

#include "analytics/ui/AnalyticsSection.h"

#include <QColor>

#include <optional>

namespace tolvan {

class AnalyticsBarChart;
class EmptyChartHint;

// A section that shows a bar chart of hours, or the model's message in its place while there is nothing to chart.
class AnalyticsChartSection : public AnalyticsSection {
    Q_OBJECT
protected:
    AnalyticsChartSection(const QString& title, int chartHeight, const QString& chartName, QWidget* parent);

    // Shows the message when there is one and the chart otherwise; true when the chart shows.
    bool showsChart(const std::optional<QString>& emptyMessage);
    // A series' colour in the section's look, from the colour text the rules gave it (the secondary text colour
    // when it names none).
    QColor seriesColor(const QString& colorText) const;

    AnalyticsBarChart* chart() const { return m_chart; }

private:
    EmptyChartHint* m_empty;
    AnalyticsBarChart* m_chart;
};

} // namespace tolvan
