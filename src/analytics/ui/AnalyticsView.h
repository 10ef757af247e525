#pragma once

#include <QPointer>
#include <QScrollArea>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace tolvan {

class AnalyticsBarChart;
class AnalyticsModel;
class EmptyChartHint;
class RowsView;
class SectionHeading;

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
    QWidget* section(const QString& title, SectionHeading*& heading);
    void buildFilters();
    void buildRange();

    void refreshBanner();
    void refreshFilters();
    void refreshRunning();
    void refreshStuck();
    void refreshWeekly();
    void refreshCompletions();
    void refreshRange();
    void refreshProjects();
    void refreshDaily();
    void refreshRecording();
    void refreshMood();
    void refreshEndings();
    void refreshSnapshotSections();
    void refreshAll();

    QPointer<AnalyticsModel> m_model;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_column = nullptr;

    QWidget* m_bannerSlot = nullptr;
    QComboBox* m_projectPicker = nullptr;
    QComboBox* m_tagPicker = nullptr;
    QComboBox* m_cardPicker = nullptr;
    QWidget* m_running = nullptr;
    QLabel* m_runningIcon = nullptr;
    QLabel* m_runningText = nullptr;

    SectionHeading* m_stuckHeading = nullptr;
    QLabel* m_stuckEmpty = nullptr;
    RowsView* m_stuckRows = nullptr;

    SectionHeading* m_weeklyHeading = nullptr;
    EmptyChartHint* m_weeklyEmpty = nullptr;
    AnalyticsBarChart* m_weeklyChart = nullptr;

    SectionHeading* m_completionsHeading = nullptr;
    AnalyticsBarChart* m_completionsChart = nullptr;

    QWidget* m_rangeControl = nullptr;
    QButtonGroup* m_rangeButtons = nullptr;

    SectionHeading* m_projectsHeading = nullptr;
    QLabel* m_projectsEmpty = nullptr;
    RowsView* m_projectRows = nullptr;
    QLabel* m_projectsTotal = nullptr;
    QLabel* m_projectsCaption = nullptr;

    SectionHeading* m_dailyHeading = nullptr;
    EmptyChartHint* m_dailyEmpty = nullptr;
    AnalyticsBarChart* m_dailyChart = nullptr;

    QWidget* m_recordingSection = nullptr;
    QWidget* m_recordingDivider = nullptr;
    SectionHeading* m_recordingHeading = nullptr;
    RowsView* m_recordingRows = nullptr;
    QLabel* m_recordingTotal = nullptr;

    SectionHeading* m_moodHeading = nullptr;
    QLabel* m_moodEmpty = nullptr;
    RowsView* m_moodRows = nullptr;
    RowsView* m_moodFooter = nullptr;
    QLabel* m_moodCaption = nullptr;

    SectionHeading* m_endingsHeading = nullptr;
    QLabel* m_endingsNotice = nullptr;
    RowsView* m_endingRows = nullptr;
    QLabel* m_endingsCheck = nullptr;
    QWidget* m_unrated = nullptr;
    QList<QLabel*> m_unratedLines;
};

} // namespace tolvan
