#pragma once

#include "analytics/ui/AnalyticsChartSection.h"

namespace tolvan {

class AnalyticsModel;

// Time per day of the range, stacked by card; the model's message in its place while there is nothing to chart.
class AnalyticsDailySection : public AnalyticsChartSection {
    Q_OBJECT
public:
    AnalyticsDailySection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
};

} // namespace tolvan
