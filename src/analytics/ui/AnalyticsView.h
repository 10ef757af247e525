#pragma once

#include <QPointer>
#include <QScrollArea>

class QVBoxLayout;

namespace tolvan {

class AnalyticsBannerSlot;
class AnalyticsCompletionsSection;
class AnalyticsDailySection;
class AnalyticsEndingsSection;
class AnalyticsFilterRow;
class AnalyticsModel;
class AnalyticsMoodSection;
class AnalyticsProjectsSection;
class AnalyticsRangeControl;
class AnalyticsRecordingSection;
class AnalyticsRunningLine;
class AnalyticsStuckSection;
class AnalyticsWeeklySection;

// The analytics window's page: a scrolling column of the filter pickers, the running line and the sections, each
// redrawn from the model when the values it shows change. Each time the page is shown it resets the model to this
// week without filters and reloads it.
class AnalyticsView : public QScrollArea {
    Q_OBJECT
public:
    explicit AnalyticsView(AnalyticsModel& model, QWidget* parent = nullptr);
    ~AnalyticsView() override;

    AnalyticsModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The column's parts top to bottom: the banner, the filters and the running line, then the sections with a
    // divider between each two.
    void addControls();
    void addSections();
    void addDivider();
    void connectToModel();

    void refreshSnapshotSections();
    void refreshAll();

    QPointer<AnalyticsModel> m_model;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_column = nullptr;

    AnalyticsBannerSlot* m_banner = nullptr;
    AnalyticsFilterRow* m_filters = nullptr;
    AnalyticsRunningLine* m_running = nullptr;
    AnalyticsStuckSection* m_stuck = nullptr;
    AnalyticsWeeklySection* m_weekly = nullptr;
    AnalyticsCompletionsSection* m_completions = nullptr;
    AnalyticsRangeControl* m_range = nullptr;
    AnalyticsProjectsSection* m_projects = nullptr;
    AnalyticsDailySection* m_daily = nullptr;
    AnalyticsRecordingSection* m_recording = nullptr;
    AnalyticsMoodSection* m_mood = nullptr;
    AnalyticsEndingsSection* m_endings = nullptr;
};

} // namespace tolvan
