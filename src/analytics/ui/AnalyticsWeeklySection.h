#pragma once

#include "analytics/ui/AnalyticsSection.h"

namespace tolvan {

class AnalyticsModel;
class AnalyticsBarChart;
class EmptyChartHint;

// Hours per project in the last eight weeks, stacked by project; the model's message in its place while there is
// nothing to chart.
class AnalyticsWeeklySection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsWeeklySection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    EmptyChartHint* m_empty = nullptr;
    AnalyticsBarChart* m_chart = nullptr;
};

} // namespace tolvan
