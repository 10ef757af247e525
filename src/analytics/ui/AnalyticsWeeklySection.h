#pragma once

#include "analytics/ui/AnalyticsChartSection.h"

namespace tolvan {

class AnalyticsModel;

// Hours per project in the last eight weeks, stacked by project; the model's message in its place while there is
// nothing to chart.
class AnalyticsWeeklySection : public AnalyticsChartSection {
    Q_OBJECT
public:
    AnalyticsWeeklySection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
};

} // namespace tolvan
