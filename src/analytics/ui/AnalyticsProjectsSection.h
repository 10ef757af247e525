#pragma once

#include "analytics/ui/AnalyticsSection.h"

class QLabel;

namespace tolvan {

class AnalyticsModel;
class RowsView;

// Where the time of the range went: a row per project with its share and time, the total, and the caption.
class AnalyticsProjectsSection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsProjectsSection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    QLabel* m_empty = nullptr;
    RowsView* m_rows = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_caption = nullptr;
};

} // namespace tolvan
