/*
 * Builds the scrolling analytics page and keeps its sections up to date with the model. The
 * constructor creates every section, connects the model's signals to their refresh methods and
 * then refreshes them all once. After that a signal refreshes only the sections that depend on it.
 * Opening the page posts a reload of the model, whose signals then bring the new data to the
 * sections. A palette change refreshes everything, since some sections keep colours they resolved
 * earlier.
 */
#include "analytics/ui/AnalyticsView.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/ui/AnalyticsBannerSlot.h"
#include "analytics/ui/AnalyticsCompletionsSection.h"
#include "analytics/ui/AnalyticsDailySection.h"
#include "analytics/ui/AnalyticsEndingsSection.h"
#include "analytics/ui/AnalyticsFilterRow.h"
#include "analytics/ui/AnalyticsMoodSection.h"
#include "analytics/ui/AnalyticsProjectsSection.h"
#include "analytics/ui/AnalyticsRangeControl.h"
#include "analytics/ui/AnalyticsRecordingSection.h"
#include "analytics/ui/AnalyticsRunningLine.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "analytics/ui/AnalyticsStuckSection.h"
#include "analytics/ui/AnalyticsWeeklySection.h"
#include "base/PostedTask.h"
#include "platform/SizeScale.h"

#include <QEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

AnalyticsView::AnalyticsView(AnalyticsModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(&model) {
    setObjectName(QStringLiteral("analytics"));
    setMinimumSize(scaledPixels(700), scaledPixels(560));
    // The page follows the viewport's width and scrolls only when its contents need more room.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the page's width steady as sections show, hide or change
    // height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_page = new QWidget();
    m_page->setObjectName(QStringLiteral("analyticsPage"));
    m_column = new QVBoxLayout(m_page);
    m_column->setSpacing(scaledPixels(24));
    const int padding = scaledPixels(18);
    m_column->setContentsMargins(padding, padding, padding, padding);
    addControls();
    addSections();
    m_column->addStretch(1);
    // The page was made without a parent; the scroll area owns it from here. Its layout is already
    // in place, as QScrollArea requires.
    setWidget(m_page);
    connectToModel();
    // Comes last because it calls refresh on every section, so all of them must exist by now. It
    // also shows what the model already holds, without waiting for a signal.
    refreshAll();
}

AnalyticsView::~AnalyticsView() = default;

void AnalyticsView::addControls() {
    // The error banner while there is an error, the filters, the running line.
    m_banner = new AnalyticsBannerSlot(*m_model, m_page);
    m_column->addWidget(m_banner);
    m_filters = new AnalyticsFilterRow(*m_model, m_page);
    m_column->addWidget(m_filters);
    m_running = new AnalyticsRunningLine(*m_model, m_page);
    m_column->addWidget(m_running);
}

// The order of the addWidget calls is the order on the page. A divider follows each section but
// the last, and the range control has none, as it belongs to the sections under it.
void AnalyticsView::addSections() {
    m_stuck = new AnalyticsStuckSection(*m_model, m_page);
    m_column->addWidget(m_stuck);
    addDivider();
    m_weekly = new AnalyticsWeeklySection(*m_model, m_page);
    m_column->addWidget(m_weekly);
    addDivider();
    m_completions = new AnalyticsCompletionsSection(*m_model, m_page);
    m_column->addWidget(m_completions);
    addDivider();
    // The range over the sections it sets.
    m_range = new AnalyticsRangeControl(*m_model, m_page);
    m_column->addWidget(m_range);
    m_projects = new AnalyticsProjectsSection(*m_model, m_page);
    m_column->addWidget(m_projects);
    addDivider();
    m_daily = new AnalyticsDailySection(*m_model, m_page);
    m_column->addWidget(m_daily);
    addDivider();
    // Its divider comes and goes with the section.
    m_recording = new AnalyticsRecordingSection(*m_model, m_page);
    m_column->addWidget(m_recording);
    // Made by hand and not through addDivider, because the recording section needs the pointer to
    // hide it.
    QWidget* recordingDivider = makeDivider(m_page);
    m_column->addWidget(recordingDivider);
    // Has to happen before the first refreshAll, or a divider would stay on the page under a
    // hidden section.
    m_recording->setDivider(recordingDivider);
    m_mood = new AnalyticsMoodSection(*m_model, m_page);
    m_column->addWidget(m_mood);
    addDivider();
    m_endings = new AnalyticsEndingsSection(*m_model, m_page);
    m_column->addWidget(m_endings);
}

// For dividers that always show, as no pointer to them is kept.
void AnalyticsView::addDivider() {
    m_column->addWidget(makeDivider(m_page));
}

void AnalyticsView::connectToModel() {
    // Each section redraws when what it shows changes.
    AnalyticsModel& model = *m_model;
    connect(&model, &AnalyticsModel::errorMessageChanged, this, [this] { m_banner->refresh(); });
    // The loop takes the signals as one list, so all of them must have the same signature; one
    // with other arguments needs its own connect.
    for (auto signal : {&AnalyticsModel::projectOptionsChanged, &AnalyticsModel::projectFilterChanged,
                        &AnalyticsModel::tagOptionsChanged, &AnalyticsModel::tagFilterChanged,
                        &AnalyticsModel::cardOptionsChanged, &AnalyticsModel::cardFilterChanged})
        connect(&model, signal, this, [this] { m_filters->refresh(); });
    connect(&model, &AnalyticsModel::stuckInWaitingChanged, this, [this] { m_stuck->refresh(); });
    connect(&model, &AnalyticsModel::weeklyChanged, this, [this] { m_weekly->refresh(); });
    // The weekly section has three triggers: its own data, this flag, and the snapshot through
    // refreshSnapshotSections.
    connect(&model, &AnalyticsModel::hasAnyTrackedTimeChanged, this, [this] { m_weekly->refresh(); });
    connect(&model, &AnalyticsModel::completionsChanged, this, [this] { m_completions->refresh(); });
    connect(&model, &AnalyticsModel::rangeChanged, this, [this] { m_range->refresh(); });
    connect(&model, &AnalyticsModel::dailyChanged, this, [this] { m_daily->refresh(); });
    connect(&model, &AnalyticsModel::snapshotChanged, this, &AnalyticsView::refreshSnapshotSections);
}

void AnalyticsView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (event->spontaneous())
        return; // the window came back from being minimised, it was not opened
    // An event handler cannot await the reload, so it runs as a posted task. The time and the
    // calendar are read when the task runs, and the model is checked first.
    postTask(this, [model = m_model]() -> QCoro::Task<> {
        if (model)
            co_await model->resetAndReload(QDateTime::currentDateTimeUtc(), Calendar::current());
    });
}

void AnalyticsView::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // The children take the new palette after this page: redraw once they all have it.
    if (event->type() == QEvent::PaletteChange && m_model)
        QTimer::singleShot(0, this, [this] {
            // Checked again, because the model may be gone by the time the event loop gets here.
            // The timer's context object drops the call if the view itself is destroyed first.
            if (m_model)
                refreshAll();
        });
}

// Refreshes the sections that read the snapshot. The weekly and daily ones also have signals of
// their own, so they can be refreshed more than once for one reload; refresh must therefore be
// repeatable.
void AnalyticsView::refreshSnapshotSections() {
    m_running->refresh();
    m_weekly->refresh(); // its subtitle tells of on-desktop time
    m_projects->refresh();
    m_daily->refresh(); // its caption is the range's
    m_recording->refresh();
    m_mood->refresh();
    m_endings->refresh();
}

// Calls directly only the parts that refreshSnapshotSections leaves out, so that each part is
// refreshed once. A new section belongs in one of the two methods, or it would miss the first fill
// and palette changes.
void AnalyticsView::refreshAll() {
    m_banner->refresh();
    m_filters->refresh();
    m_stuck->refresh();
    m_completions->refresh();
    m_range->refresh();
    refreshSnapshotSections();
}

} // namespace tolvan
