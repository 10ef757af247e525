#pragma once

#include <QPointer>
#include <QWidget>

namespace tolvan {

class AppModel;

// The content of the "analytics" window: the starting-up placeholder while start-up has not built the analytics
// model, then the analytics page over it (made again when a retried start-up builds a new one).
class AnalyticsWindowContent : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsWindowContent(AppModel& app, QWidget* parent = nullptr);

private:
    void showCurrent();

    QPointer<AppModel> m_app;
    QPointer<QWidget> m_content;
};

} // namespace tolvan
