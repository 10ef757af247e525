#pragma once

#include "analytics/ui/AnalyticsSection.h"

namespace tolvan {

class AnalyticsModel;
class AnalyticsBarChart;
class EmptyChartHint;

// Time per day of the range, stacked by card; the model's message in its place while there is nothing to chart.
class AnalyticsDailySection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsDailySection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    EmptyChartHint* m_empty = nullptr;
    AnalyticsBarChart* m_chart = nullptr;
};

} // namespace tolvan
