#include "switcher/WorkspaceSwitcherController.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "desktops/WorkCoordinator.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "desktops/WorkspaceTimingSettings.h"
#include "store/ProjectPalette.h"
#include "switcher/SwitcherContent.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace tolvan {

namespace {

const QString couldNotSwitch = QStringLiteral("Could not switch to that desktop.");
const QString couldNotAssignHere = QStringLiteral("Could not assign the card to this desktop.");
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

// The desktop-to-card map; should two cards name the same desktop, the first met wins.
QHash<QString, QString> cardBySpace(const QHash<QString, QString>& spaceByCard) {
    QHash<QString, QString> result;
    result.reserve(spaceByCard.size());
    for (auto it = spaceByCard.cbegin(); it != spaceByCard.cend(); ++it)
        if (!result.contains(it.value()))
            result.insert(it.value(), it.key());
    return result;
}

} // namespace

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
    close();
}

bool WorkspaceSwitcherController::showsNames() const {
    return m_board.timer().focus().showsCardNames();
}

void WorkspaceSwitcherController::post(const std::optional<QString>& text) {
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
    place(*panel, button);
    panel->makeKeyAndOrderFront();
    m_panel = panel;
    installDismissal(*panel);
}

std::shared_ptr<SwitcherState> WorkspaceSwitcherController::prepareState() {
    m_workspaces.refresh();
    if (m_coordinator && m_coordinator->needsCheck() && !m_coordinator->isCheckPending())
        m_coordinator->check();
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
    if (y + panel.height() >= areaBottom - 4)
        y = areaBottom - 4 - panel.height();
    return {x, y};
}

void WorkspaceSwitcherController::place(SwitcherPanelWindow& panel, QObject* button) {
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
    const Self self(this);
    m_dismissObserver = panel.observeResignKey([self] {
        if (self)
            self->panelDidResignKey();
    });
    if (m_platform.monitorOutsideClicks) {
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
    if (!m_isSwitching && !isPressOnStatusButton())
        close();
}

void WorkspaceSwitcherController::handleOutsideClick(QPoint globalPosition) {
    if (!isEventOnStatusButton(globalPosition))
        close();
}

void WorkspaceSwitcherController::handleLocalClick(const SwitcherClick& click) {
    if (!click.isInPanel && !isEventOnStatusButton(click.globalPosition))
        close();
}

bool WorkspaceSwitcherController::handleKeyDown(const SwitcherKeyPress& press) {
    if (!m_state || !m_panel || !m_panel->isVisible())
        return false;
    if (press.hasCommandModifier)
        return false;
    const QList<uint> characters = press.text.toUcs4();
    if (characters.size() != 1 || QChar::category(characters[0]) != QChar::Number_DecimalDigit)
        return false;
    const std::optional<WorkspaceRow> row = m_state->rowForDigit(QChar::digitValue(characters[0]));
    if (!row)
        return false;
    choose(row->spaceUUID);
    return true;
}

std::optional<StatusButtonPlace> WorkspaceSwitcherController::statusButtonPlace() const {
    if (!m_statusButton || !m_platform.buttonPlace)
        return std::nullopt;
    return m_platform.buttonPlace(m_statusButton.data());
}

bool WorkspaceSwitcherController::isPressOnStatusButton() const {
    const std::optional<StatusButtonPlace> where = statusButtonPlace();
    if (!where || !m_platform.pointer)
        return false;
    const PointerState pointer = m_platform.pointer();
    return pointer.isPressed && where->rect.contains(pointer.position);
}

bool WorkspaceSwitcherController::isEventOnStatusButton(QPoint globalPosition) const {
    const std::optional<StatusButtonPlace> where = statusButtonPlace();
    return where && where->rect.contains(globalPosition);
}

// ---- Observation.

void WorkspaceSwitcherController::Watches::clear() {
    for (const QMetaObject::Connection& connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
}

template <typename Sender, typename Signal>
void WorkspaceSwitcherController::watch(Watches& watches, const Sender* sender, Signal signal, const Loop& loop,
                                        std::int64_t generation) {
    // A change handler runs while the changed value is being stored: it only posts the rebuild, once for the
    // whole burst, and the rebuild gives up when a newer pass (or a newer panel) exists by then.
    watches.connections.append(connect(sender, signal, this, [this, &watches, loop, generation] {
        watches.clear();
        postCall(this, [self = Self(this), loop, generation] {
            if (self && (*self).*loop.builds == generation)
                ((*self).*loop.rebuild)();
        });
    }));
}

void WorkspaceSwitcherController::watchRows(std::int64_t generation) {
    m_rowWatches.clear();
    const Loop rows{&WorkspaceSwitcherController::m_rowBuilds, &WorkspaceSwitcherController::rebuildRows};
    watch(m_rowWatches, &m_workspaces, &WorkspaceModel::displaysChanged, rows, generation);
    watch(m_rowWatches, &m_workspaces, &WorkspaceModel::currentSpaceUUIDChanged, rows, generation);
    watch(m_rowWatches, &m_workspaces, &WorkspaceModel::boundSpaceByCardChanged, rows, generation);
    watch(m_rowWatches, &m_board, &BoardModel::cardsChanged, rows, generation);
    watch(m_rowWatches, &m_board, &BoardModel::projectsChanged, rows, generation);
    watch(m_rowWatches, &m_board.timer(), &TimerModel::openSessionChanged, rows, generation);
    watch(m_rowWatches, &m_board.timer().focus(), &FocusSettings::showsCardNameInFocusPanelChanged, rows, generation);
}

void WorkspaceSwitcherController::watchStatus(std::int64_t generation) {
    m_statusWatches.clear();
    const Loop status{&WorkspaceSwitcherController::m_statusBuilds, &WorkspaceSwitcherController::rebuildStatus};
    const TimerModel& timer = m_board.timer();
    watch(m_statusWatches, &timer, &TimerModel::openSessionChanged, status, generation);
    watch(m_statusWatches, &timer, &TimerModel::elapsedChanged, status, generation);
    watch(m_statusWatches, &timer, &TimerModel::focusCardNameChanged, status, generation);
    watch(m_statusWatches, &m_board, &BoardModel::cardsChanged, status, generation);
    watch(m_statusWatches, &timer.focus(), &FocusSettings::showsCardNameInFocusPanelChanged, status, generation);
    watch(m_statusWatches, &m_workspaces, &WorkspaceModel::boundSpaceByCardChanged, status, generation);
    if (m_coordinator) {
        // What the timing status and the pause read of the coordinator (the open session is watched above).
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::hereChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::pendingCloseChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::isPausedChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::isOpenBlockedChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::isInputUnavailableChanged, status, generation);
    }
}

SwitcherActions WorkspaceSwitcherController::makeActions() {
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
    actions.dismiss = [self] {
        if (self)
            self->close();
    };
    return actions;
}

// ---- The builds.

void WorkspaceSwitcherController::rebuildRows() {
    if (!m_state)
        return;
    ++m_rowBuilds;
    watchRows(m_rowBuilds);
    const QStringList spaces = m_workspaces.allSpaceUUIDs();
    const QHash<QString, QString> bySpace = cardBySpace(m_workspaces.boundSpaceByCard());
    const QList<Card> active = m_board.activeCards();
    const std::optional<TimeSession> focus = m_board.timer().focusSession();
    const std::optional<QString> focusCardID = focus ? std::optional<QString>(focus->cardID) : std::nullopt;
    const bool shows = showsNames();
    QSet<QString> listedCards;
    for (const QString& space : spaces)
        if (const auto found = bySpace.constFind(space); found != bySpace.cend())
            listedCards.insert(found.value());
    QList<WorkspaceRow> rows = SwitcherContent::rows(spaces, m_workspaces.currentSpaceUUID(), bySpace, active,
                                                     m_board.projects(), focusCardID, shows);
    QList<ShortlistRow> shortlist = SwitcherContent::shortlist(active, listedCards, focusCardID, shows);

    const std::optional<bool> previous = m_lastShowsNames;
    m_lastShowsNames = shows;
    if (previous == true && !shows && !m_state->query().isEmpty()) {
        m_state->setQuery(QString());
        post(QStringLiteral("Search cleared: card names were hidden."));
    }
    const std::optional<qsizetype> selectedIndex = m_state->selectedRowIndex();
    m_state->setRows(std::move(rows));
    m_state->setCards(std::move(shortlist));
    m_state->reconcileSelection(selectedIndex);
    if (const std::optional<CardRenameDraft>& draft = m_state->renameDraft()) {
        if (const std::optional<QString> reason = renameCancelReason(*draft)) {
            m_state->setRenameDraft(std::nullopt);
            post(reason);
        }
    }
}

void WorkspaceSwitcherController::rebuildStatus() {
    if (!m_state)
        return;
    ++m_statusBuilds;
    watchStatus(m_statusBuilds);
    const TimerModel& timer = m_board.timer();
    const std::optional<TimeSession> focus = timer.focusSession();
    const bool shows = showsNames();
    m_state->setTimer(SwitcherContent::timerBlock(focus ? std::optional<QString>(focus->cardID) : std::nullopt,
                                                  m_board.cards(), timer.focusCardName(), timer.elapsed(), shows));
    const int status = m_coordinator ? m_coordinator->timingStatus() : 9;
    m_state->setFooter(SwitcherContent::footer(shows, status, m_coordinator && m_coordinator->isPaused()));
    const bool note = m_coordinator && status != 3 && !m_workspaces.boundSpaceByCard().isEmpty() && m_timingSettings &&
                      !m_timingSettings->defaults().boolValue(noteAcknowledgedKey).value_or(false);
    m_state->setShowsOnDesktopNote(note);
}

// ---- The lookups.

std::optional<Card> WorkspaceSwitcherController::boundCard(const QString& spaceUUID) const {
    const std::optional<QString> cardID = m_workspaces.cardBoundToSpace(spaceUUID);
    if (!cardID)
        return std::nullopt;
    return m_board.activeCard(*cardID);
}

std::optional<Card> WorkspaceSwitcherController::cardWithID(const QString& cardID) const {
    for (const Card& card : m_board.cards())
        if (card.id == cardID)
            return card;
    return std::nullopt;
}

// ---- Switching.

void WorkspaceSwitcherController::choose(const QString& spaceUUID) {
    if (m_panel) {
        const std::optional<QString> before = m_workspaces.currentSpaceUUID();
        m_isSwitching = true;
        m_panel->orderOut();
        postTask(this, [self = Self(this), spaceUUID, panel = m_panel, state = m_state, before] {
            return finishChoice(self, spaceUUID, panel, state, before);
        });
        return;
    }
    postTask(this, [self = Self(this), spaceUUID]() -> QCoro::Task<> {
        if (self)
            co_await self->switchTo(spaceUUID, nullptr);
    });
}

QCoro::Task<> WorkspaceSwitcherController::finishChoice(Self self, QString spaceUUID,
                                                        std::shared_ptr<SwitcherPanelWindow> panel,
                                                        std::shared_ptr<SwitcherState> state,
                                                        std::optional<QString> before) {
    if (!self)
        co_return;
    const bool arrived = co_await self->switchTo(spaceUUID, std::move(state));
    if (!self || self->m_panel != panel)
        co_return;
    self->m_isSwitching = false;
    const bool active = !self->m_platform.isApplicationActive || self->m_platform.isApplicationActive();
    const std::optional<QString> now = self->m_workspaces.currentSpaceUUID();
    if (!arrived && active && now == before)
        panel->makeKeyAndOrderFront();
    else
        self->close();
}

QCoro::Task<bool> WorkspaceSwitcherController::switchTo(QString spaceUUID, std::shared_ptr<SwitcherState> state) {
    const bool arrived = co_await m_workspaces.goToSpace(spaceUUID);
    if (!arrived && state)
        state->post(couldNotSwitch);
    co_return arrived;
}

// ---- Cards on desktops.

void WorkspaceSwitcherController::chooseCard(const QString& cardID) {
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

void WorkspaceSwitcherController::bindCard(const QString& spaceUUID, const QString& cardID) {
    const QSet<QString> active = idsOf(m_board.activeCards());
    if (!active.contains(cardID)) {
        post(couldNotAssignThere);
        return;
    }
    if (m_workspaces.bind(cardID, spaceUUID, active) == BindOutcome::bound) {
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
    if (started && self && self->m_panel == panel)
        self->close();
}

QCoro::Task<bool> WorkspaceSwitcherController::startFocus(Self self, QString cardID,
                                                          std::shared_ptr<SwitcherState> earlier) {
    bool closedForPrompt = false;
    if (self->m_board.budgetPrompt() && self->m_panel && self->m_panel->isVisible()) {
        self->close();
        closedForPrompt = true;
    }
    BoardModel& board = self->m_board;
    const std::optional<qint64> target = co_await board.chooseFocusTarget();
    if (!self || !target)
        co_return false;
    const std::optional<Card> card = board.activeCard(cardID);
    if (!card) {
        self->reportFocusFailure(earlier, closedForPrompt);
        co_return false;
    }
    TimerModel& timer = board.timer();
    co_await timer.start(*card, *target);
    if (!self)
        co_return false;
    const std::optional<TimeSession> focus = timer.focusSession();
    if (focus && focus->cardID == card->id)
        co_return true;
    self->reportFocusFailure(earlier, closedForPrompt);
    co_return false;
}

void WorkspaceSwitcherController::reportFocusFailure(const std::shared_ptr<SwitcherState>& earlier,
                                                     bool closedForPrompt) {
    if (closedForPrompt) {
        show(m_statusButton.data());
        post(couldNotStartFocus);
    } else if (earlier) {
        earlier->post(couldNotStartFocus);
    }
}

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
    return CardRenameDraft{spaceUUID, card->id, card->title.value_or(QString()), card->displayName};
}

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
    const CardRenameDraft draft = *m_state->renameDraft();
    m_state->setRenameDraft(std::nullopt);
    postTask(this, [self = Self(this), state = m_state, draft] { return commitRenameTask(self, state, draft); });
}

QCoro::Task<> WorkspaceSwitcherController::commitRenameTask(Self self, std::shared_ptr<SwitcherState> state,
                                                            CardRenameDraft draft) {
    if (!self)
        co_return;
    const std::optional<QString> outcome = co_await renameOutcome(self, draft);
    if (self)
        state->post(outcome);
}

QCoro::Task<std::optional<QString>> WorkspaceSwitcherController::renameOutcome(Self self, CardRenameDraft draft) {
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
    postTask(this, [self = Self(this), spaceUUID, color, state = m_state] {
        return recolorTask(self, spaceUUID, color, state);
    });
}

QCoro::Task<> WorkspaceSwitcherController::recolorTask(Self self, QString spaceUUID, QString color,
                                                       std::shared_ptr<SwitcherState> state) {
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
    if (std::none_of(projects.cbegin(), projects.cend(),
                     [&](const Project& project) { return project.id == projectID; }))
        co_return;
    const bool saved = co_await self->m_board.setProject(projectID, card->id);
    if (self && !saved && state)
        state->post(QStringLiteral("Could not add the card to that project."));
}

// ---- The footer and the rest.

void WorkspaceSwitcherController::setShowsNames(bool shows) {
    m_board.timer().focus().persistShowsCardNames(shows);
}

void WorkspaceSwitcherController::setPaused(bool paused) {
    postTask(this, [self = Self(this), paused]() -> QCoro::Task<> {
        if (self && self->m_coordinator)
            co_await self->m_coordinator->setPaused(paused);
    });
}

void WorkspaceSwitcherController::acknowledgeOnDesktopNote() {
    if (m_timingSettings)
        m_timingSettings->defaults().setBool(noteAcknowledgedKey, true);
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
