#pragma once

#include <QPointer>
#include <QWidget>

namespace tolvan {

class AnalyticsModel;

// The error banner at the top of the analytics page, shown while the model has an error; its dismissal clears it.
class AnalyticsBannerSlot : public QWidget {
    Q_OBJECT
public:
    AnalyticsBannerSlot(AnalyticsModel& model, QWidget* parent);
    void refresh();

private:
    QPointer<AnalyticsModel> m_model;
};

} // namespace tolvan
