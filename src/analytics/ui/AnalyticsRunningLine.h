#pragma once

#include <QWidget>

class QLabel;

namespace tolvan {

class AnalyticsModel;

// The line that tells of the admitted session running now, after its recording's mark; hidden while none runs.
class AnalyticsRunningLine : public QWidget {
    Q_OBJECT
public:
    AnalyticsRunningLine(const AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    const AnalyticsModel& m_model;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace tolvan
