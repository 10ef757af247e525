/*
 * Keeps a stack of three pages (empty, running, rating) and an error row in step with the timer.
 * Each watched signal runs refresh(), which recomputes m_content, renders the page for its stage
 * and then adjusts the rating's time-out. Clicks go the other way, from a stage through stop(),
 * pick() or skip() into the timer. Work that has to wait is posted as a coroutine holding guarded
 * pointers and its own copies, because m_content may have moved on before it runs.
 */
#include "timing/ui/FocusPanelView.h"

#include "base/PostedTask.h"
#include "timing/TimerModel.h"
#include "timing/ui/PanelError.h"
#include "timing/ui/RatingStage.h"
#include "timing/ui/RunningStage.h"

#include <QGuiApplication>
#include <QStackedLayout>
#include <QStyleHints>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace tolvan {

using Stage = FocusPresentation::Stage;

FocusPanelView::FocusPanelView(TimerModel& timer, QWidget* parent)
    : QWidget(parent)
    , m_timer(timer)
    , m_empty(new QWidget(this))
    , m_running(new RunningStage(this))
    , m_rating(new RatingStage(this))
    , m_error(new PanelError(this)) {
    setObjectName(QStringLiteral("focusPanel.view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto* stages = new QWidget(this);
    m_stages = new QStackedLayout(stages);
    m_stages->addWidget(m_empty);
    m_stages->addWidget(m_running);
    m_stages->addWidget(m_rating);
    layout->addWidget(stages);
    layout->addWidget(m_error, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_running, &RunningStage::stopClicked, this, &FocusPanelView::stop);
    connect(m_rating, &RatingStage::moodPicked, this, &FocusPanelView::pick);
    connect(m_rating, &RatingStage::skipClicked, this, &FocusPanelView::skip);
    connect(m_error, &PanelError::dismissed, this, [this] { m_timer.dismissError(); });

    // The braced list compiles because the five signals share one member-pointer type. A signal
    // with other parameters, or of another object such as the settings below, needs its own
    // connect.
    for (auto signal : {&TimerModel::presentationChanged, &TimerModel::elapsedChanged, &TimerModel::errorMessageChanged,
                        &TimerModel::focusCardNameChanged, &TimerModel::nameOfRatedSessionChanged})
        connect(&m_timer, signal, this, &FocusPanelView::refresh);
    connect(&m_timer.focus(), &FocusSettings::showsCardNameInFocusPanelChanged, this, &FocusPanelView::refresh);
    // Signals report changes only, so the state the timer already has is drawn here, once the
    // stages exist.
    refresh();
}

FocusPanelView::~FocusPanelView() {
    if (m_dismissal)
        m_dismissal->cancel();
}

void FocusPanelView::refresh() {
    m_content = FocusPanelRules::contentOf(m_timer);
    switch (m_content.stage) {
    case Stage::running:
        m_running->render(m_content);
        m_stages->setCurrentWidget(m_running);
        break;
    case Stage::rating:
        m_rating->render(m_content);
        m_stages->setCurrentWidget(m_rating);
        break;
    case Stage::hidden:
        m_stages->setCurrentWidget(m_empty);
        break;
    }
    // Independent of the stage: an error can show under the empty page too.
    m_error->setVisible(m_content.errorMessage.has_value());
    if (m_content.errorMessage)
        m_error->setMessage(*m_content.errorMessage);
    restartDismissal();
}

void FocusPanelView::focusRating() {
    if (m_stages->currentWidget() == m_rating)
        m_rating->setFocus(Qt::ActiveWindowFocusReason);
}

// The double-click interval is read at each call, so a changed desktop setting counts from the
// next click on.
bool FocusPanelView::acceptsInput() const {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return FocusPanelRules::acceptsInput(m_timer.ratingRaisedAt(), m_timer.now(), std::chrono::milliseconds(interval));
}

void FocusPanelView::stop() {
    QPointer<TimerModel> timer(&m_timer);
    postTask(this, [timer]() -> QCoro::Task<> {
        if (timer)
            co_await timer->stop();
    });
}

void FocusPanelView::pick(Mood mood) {
    if (m_content.stage != Stage::rating || !acceptsInput())
        return;
    QPointer<TimerModel> timer(&m_timer);
    // Taken at the click, so the mood goes to the session that was on screen even if m_content
    // shows another when the task runs.
    const QString sessionID = m_content.sessionID;
    postTask(this, [timer, mood, sessionID]() -> QCoro::Task<> {
        if (timer)
            co_await timer->rate(mood, sessionID);
    });
}

void FocusPanelView::skip() {
    if (m_content.stage != Stage::rating || !acceptsInput())
        return;
    m_timer.resolveRating(m_content.sessionID);
}

// Runs at every refresh but acts only when the key changes. With S1 up for rating the first call
// starts the wait; later ones, such as those from elapsedChanged, find S1 again and return, so the
// countdown isn't prolonged. Leaving the rating stage empties the key, which cancels the wait and
// starts none.
void FocusPanelView::restartDismissal() {
    const QString key = m_content.stage == Stage::rating ? m_content.sessionID : QString();
    if (key == m_dismissalSessionID)
        return;
    if (m_dismissal)
        m_dismissal->cancel();
    m_dismissal.reset();
    m_dismissalSessionID = key;
    if (key.isEmpty())
        return;
    const CancelToken token;
    m_dismissal = token;
    QPointer<TimerModel> timer(&m_timer);
    Clock* clock = &m_timer.clock();
    QPointer<FocusPanelView> panel(this);
    postTask(this, [panel, timer, clock, token, key]() -> QCoro::Task<> {
        // A second at a time, so a cancelled wait (a rating given) ends within a second instead of staying asleep
        // for the rest of the minute; the panel's going (which cancels too) ends it at once.
        constexpr std::chrono::milliseconds step{1000};
        // The last step is cut to what is left: 2500 ms would be slept as 1000, 1000 and 500.
        for (std::chrono::milliseconds left = FocusPanelRules::ratingTimeout; left.count() > 0; left -= step) {
            co_await clock->sleep(std::min(step, left), *panel);
            if (token.isCancelled())
                co_return;
        }
        // A mood for this session that is already on its way wins over the time-out.
        if (!timer || timer->ratingInFlight() == key)
            co_return;
        timer->resolveRating(key);
    });
}

} // namespace tolvan
