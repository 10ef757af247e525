#pragma once

#include "analytics/ui/AnalyticsSection.h"

#include <QList>

class QLabel;

namespace tolvan {

class AnalyticsModel;
class RowsView;

// How the range's focus sessions ended, with the check line, or the notice in their place; and the lines about
// unrated time.
class AnalyticsEndingsSection : public AnalyticsSection {
    Q_OBJECT
public:
    AnalyticsEndingsSection(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    QLabel* m_notice = nullptr;
    RowsView* m_rows = nullptr;
    QLabel* m_check = nullptr;
    QWidget* m_unrated = nullptr;
    QList<QLabel*> m_unratedLines;
};

} // namespace tolvan
