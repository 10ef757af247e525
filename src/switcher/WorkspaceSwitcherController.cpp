// The switcher panel's life: opening it with a fresh state, placing it under the status button, the dismissal
// (the resign-key observer, the event monitors and their hit tests on the status button) and closing it.
#include "switcher/WorkspaceSwitcherController.h"

#include "board/BoardModel.h"
#include "desktops/WorkCoordinator.h"
#include "desktops/WorkspaceModel.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include <utility>

namespace tolvan {

// The models, coordinator and timing settings are borrowed and must outlive the controller. The
// status button is held weakly and reads as null once destroyed.
WorkspaceSwitcherController::WorkspaceSwitcherController(WorkspaceModel& workspaces, BoardModel& board,
                                                         WorkCoordinator* coordinator,
                                                         WorkspaceTimingSettings* timingSettings,
                                                         std::function<void()> showBoard, QObject* statusButton,
                                                         Platform platform, QObject* parent)
    : QObject(parent)
    , m_workspaces(workspaces)
    , m_board(board)
    , m_coordinator(coordinator)
    , m_timingSettings(timingSettings)
    , m_showBoard(std::move(showBoard))
    , m_statusButton(statusButton)
    , m_platform(std::move(platform)) {}

WorkspaceSwitcherController::~WorkspaceSwitcherController() {
    // Runs the removals, so no observer or monitor stays registered for a controller that is gone.
    close();
}

bool WorkspaceSwitcherController::showsNames() const {
    return m_board.timer().focus().showsCardNames();
}

void WorkspaceSwitcherController::post(const std::optional<QString>& text) {
    // With no panel state present the message is dropped, not kept for the next opening.
    if (m_state)
        m_state->post(text);
}

// ---- Opening and closing.

void WorkspaceSwitcherController::show(QObject* button) {
    std::shared_ptr<SwitcherState> state = prepareState();
    const SwitcherActions actions = makeActions();
    std::shared_ptr<SwitcherPanelWindow> panel = m_platform.makePanel ? m_platform.makePanel(state, actions) : nullptr;
    if (!panel)
        return;
    // The panel is placed before it is shown, so it doesn't appear elsewhere and jump.
    place(*panel, button);
    panel->makeKeyAndOrderFront();
    m_panel = panel;
    // Dismissal is installed last, when the panel has already been made key and is stored in
    // m_panel, where close can find it.
    installDismissal(*panel);
}

std::shared_ptr<SwitcherState> WorkspaceSwitcherController::prepareState() {
    m_workspaces.refresh();
    // The coordinator is optional, and a check that is already pending isn't started twice.
    if (m_coordinator && m_coordinator->needsCheck() && !m_coordinator->isCheckPending())
        m_coordinator->check();
    // Closing must come before the new state is made, because close resets m_state and would
    // discard it.
    close();
    m_state = std::make_shared<SwitcherState>();
    m_lastShowsNames.reset();
    rebuildRows();
    rebuildStatus();
    // The current desktop's row starts selected.
    m_state->selectCurrentDesktop();
    return m_state;
}

void WorkspaceSwitcherController::close() {
    // Each member is emptied before its removal is called, so a nested call to close finds nothing
    // left to remove. The observer goes before orderOut, as hiding the panel can itself take away
    // its key status.
    if (const SwitcherRemoval remove = std::exchange(m_dismissObserver, nullptr))
        remove();
    const QList<SwitcherRemoval> monitors = std::exchange(m_dismissMonitors, {});
    for (const SwitcherRemoval& remove : monitors)
        remove();
    m_isSwitching = false;
    if (const std::shared_ptr<SwitcherPanelWindow> panel = std::exchange(m_panel, nullptr))
        panel->orderOut();
    // Nothing of the closed panel is watched any more; a rebuild already posted finds no state.
    m_rowWatches.clear();
    m_statusWatches.clear();
    m_state.reset();
}

// ---- Placement.

QPoint WorkspaceSwitcherController::placement(QSize panel, const StatusButtonPlace& button) {
    int x = button.rect.left();
    // Adds y and height because QRect::bottom() is one less than that sum; the area's right and
    // bottom edges are worked out the same way for the same reason.
    int y = button.rect.y() + button.rect.height() + 4;
    if (!button.screenArea)
        return {x, y};
    const QRect& area = *button.screenArea;
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    if (x <= area.x() + 4)
        x = area.x() + 4;
    // The right-hand limit last: it wins when the panel is wider than the area less 8 points.
    if (areaRight - panel.width() - 4 < x)
        x = areaRight - panel.width() - 4;
    // With the area ending at 900 and a panel 500 high, y = 420 would reach 920, past 896, so y
    // becomes 396.
    if (y + panel.height() >= areaBottom - 4)
        y = areaBottom - 4 - panel.height();
    return {x, y};
}

void WorkspaceSwitcherController::place(SwitcherPanelWindow& panel, QObject* button) {
    // No button, no lookup function and no known position all lead to the same result, a centred
    // panel.
    const std::optional<StatusButtonPlace> where =
        button && m_platform.buttonPlace ? m_platform.buttonPlace(button) : std::nullopt;
    if (!where) {
        panel.center();
        return;
    }
    panel.setFrameOrigin(placement(panel.frameSize(), *where));
}

// ---- Dismissal.

void WorkspaceSwitcherController::installDismissal(SwitcherPanelWindow& panel) {
    // The handlers hold a QPointer, not this, so a late call after the controller is destroyed
    // does nothing.
    const Self self(this);
    m_dismissObserver = panel.observeResignKey([self] {
        if (self)
            self->panelDidResignKey();
    });
    if (m_platform.monitorOutsideClicks) {
        // An empty removal means that no monitor was installed, so nothing is added to the list
        // that close runs through.
        if (SwitcherRemoval remove = m_platform.monitorOutsideClicks([self](QPoint at) {
                if (self)
                    self->handleOutsideClick(at);
            }))
            m_dismissMonitors.append(std::move(remove));
    }
    if (m_platform.monitorLocalEvents) {
        // The local key-down and mouse-down monitors are one filter of the app's events.
        if (SwitcherRemoval remove = m_platform.monitorLocalEvents(
                panel, [self](const SwitcherKeyPress& press) { return self && self->handleKeyDown(press); },
                [self](const SwitcherClick& click) {
                    if (self)
                        self->handleLocalClick(click);
                }))
            m_dismissMonitors.append(std::move(remove));
    }
}

void WorkspaceSwitcherController::panelDidResignKey() {
    // During a desktop switch the panel may lose key status without being dismissed. The notice
    // carries no position, so the pointer is read at this moment to exempt a press on the status
    // button.
    if (!m_isSwitching && !isPressOnStatusButton())
        close();
}

void WorkspaceSwitcherController::handleOutsideClick(QPoint globalPosition) {
    // A press on the status button is exempt here too, this time judged by the position that came
    // with the event.
    if (!isEventOnStatusButton(globalPosition))
        close();
}

void WorkspaceSwitcherController::handleLocalClick(const SwitcherClick& click) {
    // This monitor also sees presses inside the panel, which must not close it.
    if (!click.isInPanel && !isEventOnStatusButton(click.globalPosition))
        close();
}

bool WorkspaceSwitcherController::handleKeyDown(const SwitcherKeyPress& press) {
    if (!m_state || !m_panel || !m_panel->isVisible())
        return false;
    // Digits held with Ctrl, Alt or Meta are left for other shortcuts.
    if (press.hasCommandModifier)
        return false;
    // Counting code points, not UTF-16 units, lets a digit stored as a surrogate pair count as one
    // character. The category covers decimal digits of other scripts as well, so an Arabic-Indic
    // three also gives 3.
    const QList<uint> characters = press.text.toUcs4();
    if (characters.size() != 1 || QChar::category(characters[0]) != QChar::Number_DecimalDigit)
        return false;
    const std::optional<WorkspaceRow> row = m_state->rowForDigit(QChar::digitValue(characters[0]));
    // A digit with no matching row isn't consumed, so it can still be typed into the focused
    // field.
    if (!row)
        return false;
    choose(row->spaceUUID);
    return true;
}

std::optional<StatusButtonPlace> WorkspaceSwitcherController::statusButtonPlace() const {
    // The place is asked for afresh at each call, so a button that has moved is tested where it is
    // now.
    if (!m_statusButton || !m_platform.buttonPlace)
        return std::nullopt;
    return m_platform.buttonPlace(m_statusButton.data());
}

bool WorkspaceSwitcherController::isPressOnStatusButton() const {
    const std::optional<StatusButtonPlace> where = statusButtonPlace();
    // Without a known button place or pointer source the answer is no, so losing key status then
    // closes the panel.
    if (!where || !m_platform.pointer)
        return false;
    const PointerState pointer = m_platform.pointer();
    return pointer.isPressed && where->rect.contains(pointer.position);
}

bool WorkspaceSwitcherController::isEventOnStatusButton(QPoint globalPosition) const {
    const std::optional<StatusButtonPlace> where = statusButtonPlace();
    return where && where->rect.contains(globalPosition);
}

SwitcherActions WorkspaceSwitcherController::makeActions() {
    // The views may keep these closures longer than the controller lives, so each one that needs
    // it tests the weak pointer first.
    const Self self(this);
    SwitcherActions actions;
    actions.choose = [self](const QString& space) {
        if (self)
            self->choose(space);
    };
    actions.chooseCard = [self](const QString& card) {
        if (self)
            self->chooseCard(card);
    };
    actions.startCard = [self](const QString& card) {
        if (self)
            self->startCard(card);
    };
    actions.beginRename = [self](const QString& space) {
        if (self)
            self->beginRename(space);
    };
    actions.commitRename = [self] {
        if (self)
            self->commitRename();
    };
    actions.recolor = [self](const QString& space, const QString& color) {
        if (self)
            self->recolor(space, color);
    };
    actions.assign = [self](const QString& space, const QString& project) {
        if (self)
            self->assign(space, project);
    };
    actions.bindCard = [self](const QString& space, const QString& card) {
        if (self)
            self->bindCard(space, card);
    };
    actions.startTimer = [self](const QString& space) {
        if (self)
            self->startTimer(space);
    };
    actions.openFolder = [self](const QString& space) {
        if (self)
            self->openFolder(space);
    };
    actions.unbindCard = [self](const QString& space) {
        if (self)
            self->unbindCard(space);
    };
    actions.stopTimer = [self] {
        if (self)
            self->stopTimer();
    };
    actions.setShowsNames = [self](bool shows) {
        if (self)
            self->setShowsNames(shows);
    };
    actions.setPaused = [self](bool paused) {
        if (self)
            self->setPaused(paused);
    };
    actions.acknowledgeOnDesktopNote = [self] {
        if (self)
            self->acknowledgeOnDesktopNote();
    };
    actions.showTolvan = [self] {
        if (self)
            self->showTolvan();
    };
    // Quitting needs no controller.
    actions.quit = [quit = m_platform.quit] {
        if (quit)
            quit();
    };
    // This one is named differently from its operation: dismiss runs close.
    actions.dismiss = [self] {
        if (self)
            self->close();
    };
    return actions;
}

} // namespace tolvan
