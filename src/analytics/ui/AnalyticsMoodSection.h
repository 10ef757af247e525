#pragma once

#include "analytics/ui/AnalyticsSection.h"

class QLabel;

namespace tolvan {

class AnalyticsModel;
class RowsView;

// How the work of the range felt: a rung per mood with its share and time, the unrated rung last, the footer line
// and the caption.
class AnalyticsMoodSection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsMoodSection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    QLabel* m_empty = nullptr;
    RowsView* m_rows = nullptr;
    RowsView* m_footer = nullptr;
    QLabel* m_caption = nullptr;
};

} // namespace tolvan
