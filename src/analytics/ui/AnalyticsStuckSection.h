#pragma once

#include "analytics/ui/AnalyticsSection.h"

class QLabel;

namespace tolvan {

class AnalyticsModel;
class RowsView;

// The cards waiting on others for more than a week, longest first; a line saying so when there are none.
class AnalyticsStuckSection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsStuckSection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    QLabel* m_empty = nullptr;
    RowsView* m_rows = nullptr;
};

} // namespace tolvan
