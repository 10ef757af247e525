// The switcher's operations on desktops and cards: switching, binding and unbinding, Focus, renames, the project's
// colour and the footer's toggles.
#include "switcher/WorkspaceSwitcherController.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "desktops/WorkCoordinator.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "desktops/WorkspaceTimingSettings.h"
#include "store/ProjectPalette.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include <QSet>

#include <algorithm>

namespace tolvan {

namespace {

const QString couldNotSwitch = QStringLiteral("Could not switch to that desktop.");
const QString couldNotAssignHere = QStringLiteral("Could not assign the card to this desktop.");
// bindCard also compares this text with the posted message to recognise its own earlier failure,
// so both uses must share the constant.
const QString couldNotAssignThere = QStringLiteral("Could not assign the card to that desktop.");
const QString couldNotStartFocus = QStringLiteral("Could not start Focus.");
const QString cardChanged = QStringLiteral("Rename cancelled: this desktop's card changed.");

QSet<QString> idsOf(const QList<Card>& cards) {
    QSet<QString> ids;
    ids.reserve(cards.size());
    for (const Card& card : cards)
        ids.insert(card.id);
    return ids;
}

} // namespace

// ---- The lookups.

std::optional<Card> WorkspaceSwitcherController::boundCard(const QString& spaceUUID) const {
    // The result is empty both for a desktop without a binding and for one whose bound card is not
    // active. Callers can't tell the two apart.
    const std::optional<QString> cardID = m_workspaces.cardBoundToSpace(spaceUUID);
    if (!cardID)
        return std::nullopt;
    return m_board.activeCard(*cardID);
}

// Unlike boundCard, this searches the board's whole card list, active or not, and returns a copy.
std::optional<Card> WorkspaceSwitcherController::cardWithID(const QString& cardID) const {
    for (const Card& card : m_board.cards())
        if (card.id == cardID)
            return card;
    return std::nullopt;
}

// ---- Switching.

void WorkspaceSwitcherController::choose(const QString& spaceUUID) {
    if (m_panel) {
        // The desktop is noted before the switch starts, so that finishChoice can tell whether it
        // changed.
        const std::optional<QString> before = m_workspaces.currentSpaceUUID();
        // The flag goes up before the panel is hidden, so code run by the hiding already sees it.
        // finishChoice takes it down.
        m_isSwitching = true;
        m_panel->orderOut();
        // The task holds its own shared pointers to the panel and state, which keeps both alive
        // while the switch is awaited.
        postTask(this, [self = Self(this), spaceUUID, panel = m_panel, state = m_state, before] {
            return finishChoice(self, spaceUUID, panel, state, before);
        });
        return;
    }
    // With no panel there is nothing to bring back and nowhere to post a failure, hence the null
    // state.
    postTask(this, [self = Self(this), spaceUUID]() -> QCoro::Task<> {
        if (self)
            co_await self->switchTo(spaceUUID, nullptr);
    });
}

// It runs without an object and takes its arguments by value, because the controller may be
// destroyed while it waits.
QCoro::Task<> WorkspaceSwitcherController::finishChoice(Self self, QString spaceUUID,
                                                        std::shared_ptr<SwitcherPanelWindow> panel,
                                                        std::shared_ptr<SwitcherState> state,
                                                        std::optional<QString> before) {
    if (!self)
        co_return;
    const bool arrived = co_await self->switchTo(spaceUUID, std::move(state));
    // If another panel has taken over meanwhile, the flag and the window are no longer this task's
    // to change.
    if (!self || self->m_panel != panel)
        co_return;
    self->m_isSwitching = false;
    const bool active = !self->m_platform.isApplicationActive || self->m_platform.isApplicationActive();
    const std::optional<QString> now = self->m_workspaces.currentSpaceUUID();
    // The panel returns only when the switch failed, the application is active and the desktop is
    // the same. From s1, a failed switch that still reads s1 shows it again with the message; if
    // s2 is now current, the switcher closes despite the failure. A platform without the activity
    // callback counts as active.
    if (!arrived && active && now == before)
        panel->makeKeyAndOrderFront();
    else
        self->close();
}

QCoro::Task<bool> WorkspaceSwitcherController::switchTo(QString spaceUUID, std::shared_ptr<SwitcherState> state) {
    // After this wait only the coroutine's own parameters and a file constant are used, so the
    // controller need not exist any more.
    const bool arrived = co_await m_workspaces.goToSpace(spaceUUID);
    if (!arrived && state)
        state->post(couldNotSwitch);
    co_return arrived;
}

// ---- Cards on desktops.

void WorkspaceSwitcherController::chooseCard(const QString& cardID) {
    // The refresh comes before the current desktop is read, since the card is bound to whichever
    // one the model then reports.
    m_workspaces.refresh();
    const QSet<QString> active = idsOf(m_board.activeCards());
    const std::optional<QString> current = m_workspaces.currentSpaceUUID();
    if (!current || !active.contains(cardID)) {
        post(couldNotAssignHere);
        return;
    }
    switch (m_workspaces.bind(cardID, *current, active)) {
    case BindOutcome::bound:
        post(QStringLiteral("Assigned to this desktop."));
        // After binding, the selection moves from the card to the desktop that now holds it. The
        // other outcomes leave the selection alone.
        if (m_state) {
            m_state->setSelectedSpaceUUID(current);
            m_state->setSelectedCardID(std::nullopt);
        }
        break;
    case BindOutcome::occupied:
        post(QStringLiteral("This desktop already has a card. Unassign it first."));
        break;
    case BindOutcome::refused:
        post(couldNotAssignHere);
        break;
    }
}

// Unlike chooseCard, this binds to a given desktop without a refresh, and an occupied desktop gets
// the same message as a refusal.
void WorkspaceSwitcherController::bindCard(const QString& spaceUUID, const QString& cardID) {
    const QSet<QString> active = idsOf(m_board.activeCards());
    if (!active.contains(cardID)) {
        post(couldNotAssignThere);
        return;
    }
    if (m_workspaces.bind(cardID, spaceUUID, active) == BindOutcome::bound) {
        // Success is silent, but it removes this method's own earlier failure. Other messages
        // stay.
        if (m_state && m_state->posted().text == couldNotAssignThere)
            post(std::nullopt);
        return;
    }
    post(couldNotAssignThere);
}

void WorkspaceSwitcherController::unbindCard(const QString& spaceUUID) {
    const std::optional<Card> card = boundCard(spaceUUID);
    if (!card)
        return;
    // The store is changed directly, so the model must reload to take up the removed binding. A
    // desktop whose bound card is not active never gets this far.
    m_workspaces.store().unbind(card->id);
    m_workspaces.reloadBindings();
}

void WorkspaceSwitcherController::openFolder(const QString& spaceUUID) {
    const std::optional<Card> card = boundCard(spaceUUID);
    if (!card)
        return;
    postTask(this, [self = Self(this), card = *card]() -> QCoro::Task<> {
        if (self)
            co_await self->m_board.openInFinder(card);
    });
}

// ---- Focus.

void WorkspaceSwitcherController::startCard(const QString& cardID) {
    // The panel and state are those present at the request, so the task can later tell whether the
    // same panel is still up.
    postTask(this, [self = Self(this), cardID, panel = m_panel, state = m_state] {
        return startCardTask(self, cardID, panel, state);
    });
}

void WorkspaceSwitcherController::startTimer(const QString& spaceUUID) {
    const std::optional<Card> card = boundCard(spaceUUID);
    if (!card) {
        post(couldNotStartFocus);
        return;
    }
    startCard(card->id);
}

QCoro::Task<> WorkspaceSwitcherController::startCardTask(Self self, QString cardID,
                                                         std::shared_ptr<SwitcherPanelWindow> panel,
                                                         std::shared_ptr<SwitcherState> earlier) {
    if (!self)
        co_return;
    const bool started = co_await startFocus(self, cardID, std::move(earlier));
    // A panel opened while the start was awaited is left open.
    if (started && self && self->m_panel == panel)
        self->close();
}

// The caller must have tested self, as it is used here before any check. An empty target ends the
// attempt without a message; the later failures are reported.
QCoro::Task<bool> WorkspaceSwitcherController::startFocus(Self self, QString cardID,
                                                          std::shared_ptr<SwitcherState> earlier) {
    bool closedForPrompt = false;
    // A visible panel is closed before the target is awaited when the board has a budget prompt.
    // The flag remembers this for reportFocusFailure.
    if (self->m_board.budgetPrompt() && self->m_panel && self->m_panel->isVisible()) {
        self->close();
        closedForPrompt = true;
    }
    BoardModel& board = self->m_board;
    const std::optional<qint64> target = co_await board.chooseFocusTarget();
    if (!self || !target)
        co_return false;
    // The card is looked up after the wait, because it may have left the active list while the
    // target was being chosen.
    const std::optional<Card> card = board.activeCard(cardID);
    if (!card) {
        self->reportFocusFailure(earlier, closedForPrompt);
        co_return false;
    }
    TimerModel& timer = board.timer();
    co_await timer.start(*card, *target);
    if (!self)
        co_return false;
    // Success is judged by the session that is now in Focus, not by the call having returned. If A
    // was asked for and the session belongs to B, the start counts as failed.
    const std::optional<TimeSession> focus = timer.focusSession();
    if (focus && focus->cardID == card->id)
        co_return true;
    self->reportFocusFailure(earlier, closedForPrompt);
    co_return false;
}

void WorkspaceSwitcherController::reportFocusFailure(const std::shared_ptr<SwitcherState>& earlier,
                                                     bool closedForPrompt) {
    // The earlier state belongs to the panel that was closed, so a message there would not be
    // seen; the switcher is shown again first. With no prompt and no earlier state, nothing is
    // reported.
    if (closedForPrompt) {
        show(m_statusButton.data());
        post(couldNotStartFocus);
    } else if (earlier) {
        earlier->post(couldNotStartFocus);
    }
}

// The task is posted on the timer and captures nothing of the controller, so it depends on the
// timer's life alone.
void WorkspaceSwitcherController::stopTimer() {
    close();
    // The stop runs to its end whatever becomes of the switcher.
    postTask(&m_board.timer(), [timer = QPointer<TimerModel>(&m_board.timer())]() -> QCoro::Task<> {
        if (timer)
            co_await timer->stop();
    });
}

// ---- Renames.

void WorkspaceSwitcherController::beginRename(const QString& spaceUUID) {
    if (!m_state)
        return;
    std::optional<CardRenameDraft> draft = makeRenameDraft(spaceUUID);
    const bool opened = draft.has_value();
    // The draft is set even when empty, so a failed attempt also ends a rename that was open on
    // another desktop.
    m_state->setRenameDraft(std::move(draft));
    if (opened)
        post(std::nullopt);
    else if (showsNames())
        post(QStringLiteral("This desktop has no card to rename."));
    else
        post(QStringLiteral("Card names are hidden, so there is nothing to rename."));
}

std::optional<CardRenameDraft> WorkspaceSwitcherController::makeRenameDraft(const QString& spaceUUID) const {
    if (!showsNames())
        return std::nullopt;
    const std::optional<Card> card = boundCard(spaceUUID);
    if (!card)
        return std::nullopt;
    // A card without a title starts with empty text; its display name is carried separately.
    return CardRenameDraft{spaceUUID, card->id, card->title.value_or(QString()), card->displayName};
}

// The order decides the message: when a desktop disappears together with its binding, the reason
// given is the desktop, not a changed card. Both rebuildRows and renameOutcome use this check.
std::optional<QString> WorkspaceSwitcherController::renameCancelReason(const CardRenameDraft& draft) const {
    if (!showsNames())
        return QStringLiteral("Rename cancelled: card names were hidden.");
    if (!m_workspaces.allSpaceUUIDs().contains(draft.spaceUUID))
        return QStringLiteral("Rename cancelled: this desktop is no longer listed.");
    const std::optional<Card> card = boundCard(draft.spaceUUID);
    if (!card || card->id != draft.cardID)
        return cardChanged;
    return std::nullopt;
}

void WorkspaceSwitcherController::commitRename() {
    if (!m_state || !m_state->renameDraft())
        return;
    // The draft is copied and cleared before the task is posted, so a second commit finds none and
    // a rebuild in between cannot cancel it.
    const CardRenameDraft draft = *m_state->renameDraft();
    m_state->setRenameDraft(std::nullopt);
    postTask(this, [self = Self(this), state = m_state, draft] { return commitRenameTask(self, state, draft); });
}

QCoro::Task<> WorkspaceSwitcherController::commitRenameTask(Self self, std::shared_ptr<SwitcherState> state,
                                                            CardRenameDraft draft) {
    if (!self)
        co_return;
    const std::optional<QString> outcome = co_await renameOutcome(self, draft);
    // A successful rename has an empty outcome, which is posted too and replaces the earlier
    // message.
    if (self)
        state->post(outcome);
}

QCoro::Task<std::optional<QString>> WorkspaceSwitcherController::renameOutcome(Self self, CardRenameDraft draft) {
    // The reasons are tested again because names, desktops or bindings may have changed between
    // the commit and this task.
    if (std::optional<QString> reason = self->renameCancelReason(draft))
        co_return reason;
    const std::optional<Card> card = self->m_board.activeCard(draft.cardID);
    if (!card)
        co_return cardChanged;
    const bool saved = co_await self->m_board.setTitle(draft.text, *card);
    if (saved)
        co_return std::nullopt;
    co_return QStringLiteral("Could not rename the card.");
}

// ---- Projects.

void WorkspaceSwitcherController::recolor(const QString& spaceUUID, const QString& color) {
    // The desktop is resolved to a card when the task runs, so the card bound at that moment
    // decides which project is changed.
    postTask(this, [self = Self(this), spaceUUID, color, state = m_state] {
        return recolorTask(self, spaceUUID, color, state);
    });
}

QCoro::Task<> WorkspaceSwitcherController::recolorTask(Self self, QString spaceUUID, QString color,
                                                       std::shared_ptr<SwitcherState> state) {
    // A malformed colour, an unbound desktop or a card without a project ends the task silently;
    // only a failed save is reported.
    if (!self || !ProjectPalette::isValidHex(color))
        co_return;
    const std::optional<Card> card = self->boundCard(spaceUUID);
    if (!card || !card->projectID)
        co_return;
    const QList<Project>& projects = self->m_board.projects();
    const auto found = std::find_if(projects.cbegin(), projects.cend(),
                                    [&](const Project& project) { return project.id == *card->projectID; });
    if (found == projects.cend())
        co_return;
    // The project is copied before the wait, so nothing refers into the board's list while that
    // list may change. The colour is the project's, so its other cards share the change.
    Project changed = *found;
    changed.color = color;
    const bool saved = co_await self->m_board.updateProject(changed);
    if (self && !saved && state)
        state->post(QStringLiteral("Could not change the project color."));
}

void WorkspaceSwitcherController::assign(const QString& spaceUUID, const QString& projectID) {
    postTask(this, [self = Self(this), spaceUUID, projectID, state = m_state] {
        return assignTask(self, spaceUUID, projectID, state);
    });
}

QCoro::Task<> WorkspaceSwitcherController::assignTask(Self self, QString spaceUUID, QString projectID,
                                                      std::shared_ptr<SwitcherState> state) {
    if (!self)
        co_return;
    const std::optional<Card> card = self->boundCard(spaceUUID);
    if (!card)
        co_return;
    const QList<Project>& projects = self->m_board.projects();
    // An unknown project must not reach setProject, so the id is checked against the current list
    // first.
    if (std::none_of(projects.cbegin(), projects.cend(),
                     [&](const Project& project) { return project.id == projectID; }))
        co_return;
    const bool saved = co_await self->m_board.setProject(projectID, card->id);
    if (self && !saved && state)
        state->post(QStringLiteral("Could not add the card to that project."));
}

// ---- The footer and the rest.

void WorkspaceSwitcherController::setShowsNames(bool shows) {
    // No rebuild is requested here: both passes watch the settings' change signal.
    m_board.timer().focus().persistShowsCardNames(shows);
}

void WorkspaceSwitcherController::setPaused(bool paused) {
    postTask(this, [self = Self(this), paused]() -> QCoro::Task<> {
        // The coordinator is tested when the task runs, not when it is posted, since it may be
        // absent.
        if (self && self->m_coordinator)
            co_await self->m_coordinator->setPaused(paused);
    });
}

void WorkspaceSwitcherController::acknowledgeOnDesktopNote() {
    if (m_timingSettings)
        m_timingSettings->defaults().setBool(noteAcknowledgedKey, true);
    // This direct call hides the note at once; without a state there is nothing to update.
    if (m_state)
        rebuildStatus();
}

void WorkspaceSwitcherController::showTolvan() {
    close();
    if (m_showBoard)
        m_showBoard();
}

void WorkspaceSwitcherController::quit() {
    if (m_platform.quit)
        m_platform.quit();
}

} // namespace tolvan
