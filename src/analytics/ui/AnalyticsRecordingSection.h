#pragma once

#include "analytics/ui/AnalyticsSection.h"

class QLabel;

namespace tolvan {

class AnalyticsModel;
class RowsView;

// How the time of the range was recorded, timed or on the desktop, with the total; shown, with the divider after
// it, while there is on-desktop time.
class AnalyticsRecordingSection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsRecordingSection(const AnalyticsModel& model, QWidget* parent);
    void refresh();
    // The divider after the section, shown and hidden with it.
    void setDivider(QWidget* divider) { m_divider = divider; }

private:
    const AnalyticsModel& m_model;
    QWidget* m_divider = nullptr;
    RowsView* m_rows = nullptr;
    QLabel* m_total = nullptr;
};

} // namespace tolvan
