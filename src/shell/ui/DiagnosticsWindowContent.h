#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace tolvan {

class AppModel;
class DiagnosticsView;

// The content of the window "diagnostics": the start-up placeholder until start-up has built the diagnostics
// model, then the diagnostics view for it, which loads each time the window shows it.
class DiagnosticsWindowContent final : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticsWindowContent(AppModel& app, QWidget* parent = nullptr);

    DiagnosticsView* view() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    AppModel& m_app;
    QStackedLayout* m_pages;
    QWidget* m_placeholder;
    QPointer<DiagnosticsView> m_view;
};

} // namespace tolvan
