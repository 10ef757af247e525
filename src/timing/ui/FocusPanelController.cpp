/*
 * Mirrors the timer's presentation into one panel window. Presentation changes are gathered into a
 * posted sync, which hides the panel or has show create it, place it, set its keyboard flag and
 * stacking, and give it the keyboard for a new rating. Control runs back the other way when the
 * window is closed: that stops the session or ends the rating in the timer. Moves and resizes save
 * the frame to the defaults, which are read once, before the first show.
 */
#include "timing/ui/FocusPanelController.h"

#include "base/PostedTask.h"
#include "platform/X11Connection.h"
#include "timing/FocusPanelRules.h"
#include "timing/TimerModel.h"
#include "timing/ui/FocusPanel.h"
#include "timing/ui/FocusPanelView.h"

#include <QGuiApplication>
#include <QScreen>

namespace tolvan {

using Stage = FocusPresentation::Stage;

FocusPanelController::FocusPanelController(TimerModel& timer, Defaults defaults, X11Connection* x11, QObject* parent)
    : QObject(parent)
    , m_timer(timer)
    , m_defaults(std::move(defaults))
    , m_x11(x11) {
    connect(&m_timer, &TimerModel::presentationChanged, this, &FocusPanelController::scheduleSync);
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &FocusPanelController::screensChanged);
        connect(screen, &QScreen::geometryChanged, this, &FocusPanelController::screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    // A removed screen is still listed while the signal is delivered.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { postCall(this, [this] { screensChanged(); }); });
    sync();
}

FocusPanelController::~FocusPanelController() = default;

void FocusPanelController::scheduleSync() {
    // One sync on a later turn covers every change before it: it reads the latest presentation.
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    postCall(this, [this] {
        m_syncScheduled = false;
        sync();
    });
}

void FocusPanelController::sync() {
    if (m_timer.presentation().isHidden()) {
        if (m_panel)
            m_panel->hide();
        return;
    }
    show();
}

void FocusPanelController::makePanel() {
    if (m_panel)
        return;
    m_panel = std::make_unique<FocusPanel>(m_timer);
    m_panel->setOnClose([this] { handleClose(); });
    m_panel->setOnFrameChange([this] { saveFrame(); });
}

// Does its work once; later shows leave the panel where it was, apart from what keepOnScreen
// corrects.
void FocusPanelController::placeFirstTime() {
    if (m_hasPositioned)
        return;
    m_hasPositioned = true;
    if (const std::optional<QRectF> saved = FocusPanelRules::savedFrame(m_defaults)) {
        const QRect frame = saved->toRect();
        m_panel->resize(frame.size());
        m_panel->move(frame.topLeft());
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), m_panel->frameGeometry().size());
        // On an available area of 1920 by 1080 at the origin, an 820 by 600 panel gets its corner
        // at 550, 240.
        frame.moveCenter(screen->availableGeometry().center());
        m_panel->move(frame.topLeft());
    }
}

void FocusPanelController::show() {
    makePanel();
    placeFirstTime();
    keepOnScreen();
    const Stage stage = m_timer.presentation().stage();
    const bool above = FocusPanelRules::floats(stage);
    const bool rating = stage == Stage::rating;
    // Set before the show, so the window already appears with the right focus behaviour.
    m_panel->setTakesKeyboard(rating);
    if (FocusPanelRules::ordersFront(stage, m_panel->isVisible())) {
        m_panel->show();
        m_panel->raise();
    }
    applyWindowStates(above);
    const std::optional<TimeSession>& session = m_timer.presentation().session();
    // Empty outside the rating stage. Syncs that see rating A, A again and then B activate at the
    // first and the last, so a repeated sync does not pull the keyboard back.
    const QString rated = rating && session ? session->id : QString();
    if (!rated.isEmpty() && rated != m_activatedRating)
        activate();
    m_activatedRating = rated;
}

void FocusPanelController::activate() {
    m_panel->view()->focusRating();
    m_panel->activateWindow();
    // A stop by the global hot key reached the app through its key grab, so the toolkit's own time of the last
    // input is older than the user's action and focus-stealing prevention would keep the keyboard where it was.
    if (m_x11 && m_x11->isUsable() && m_x11->newestInputTime() != 0)
        m_x11->requestActivation(static_cast<xcb_window_t>(m_panel->winId()), m_x11->newestInputTime());
}

void FocusPanelController::applyWindowStates(bool above) {
    if (!m_x11 || !m_x11->isUsable() || !m_panel)
        return;
    const auto window = static_cast<xcb_window_t>(m_panel->winId());
    m_x11->setWindowStates(window, WindowState::sticky | WindowState::skipTaskbar | WindowState::skipPager, true);
    m_x11->setWindowStates(window, WindowState::above, above);
}

void FocusPanelController::keepOnScreen() {
    if (!m_panel)
        return;
    QList<QRectF> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.append(QRectF(screen->availableGeometry()));
    // This frame includes the title bar, and move also places the outer corner, so the corner of
    // the result can be used as it is.
    const QRectF frame(m_panel->frameGeometry());
    const QRectF reachable = FocusPanelRules::reachableFrame(frame, areas);
    if (reachable != frame)
        m_panel->move(reachable.topLeft().toPoint());
}

void FocusPanelController::screensChanged() {
    // A hidden panel can wait, as show calls keepOnScreen itself.
    if (m_panel && m_panel->isVisible())
        keepOnScreen();
}

void FocusPanelController::handleClose() {
    switch (m_timer.presentation().stage()) {
    case Stage::running: {
        // The stop suspends, so both objects are watched in case they go away meanwhile. Closing
        // has hidden the window, and the sync afterwards brings it back for the rating, or for the
        // running stage if the session did not end.
        QPointer<FocusPanelController> self(this);
        QPointer<TimerModel> timer(&m_timer);
        postTask(this, [self, timer]() -> QCoro::Task<> {
            if (!timer)
                co_return;
            co_await timer->stop();
            if (self)
                self->sync();
        });
        break;
    }
    case Stage::rating:
        if (const std::optional<TimeSession>& session = m_timer.presentation().session())
            m_timer.resolveRating(session->id);
        break;
    case Stage::hidden:
        break;
    }
}

// Position counts the window frame and size does not, which matches how move and resize read the
// two values when placeFirstTime restores them.
void FocusPanelController::saveFrame() {
    if (m_panel)
        FocusPanelRules::saveFrame(m_defaults, QRectF(QRect(m_panel->pos(), m_panel->size())));
}

} // namespace tolvan
