#pragma once

#include "analytics/ui/AnalyticsSection.h"

namespace tolvan {

class AnalyticsModel;
class AnalyticsBarChart;

// The cards completed in each of the last eight weeks.
class AnalyticsCompletionsSection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsCompletionsSection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    AnalyticsBarChart* m_chart = nullptr;
};

} // namespace tolvan
