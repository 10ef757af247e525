#pragma once

#include <QPointer>
#include <QWidget>

class QButtonGroup;

namespace tolvan {

class AnalyticsModel;

// The range's segments (week, month, all time); a click sets the model's range, and the chosen one reads in bold.
class AnalyticsRangeControl : public QWidget {
    Q_OBJECT
public:
    AnalyticsRangeControl(AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    QPointer<AnalyticsModel> m_model;
    QButtonGroup* m_buttons = nullptr;
};

} // namespace tolvan
