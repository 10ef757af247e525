/*
 * Works out from the board and timer models what each menu item shows, and starts the matching
 * operation when an item is chosen. The rules are free functions over model pointers that may be
 * null; state() combines them and trigger() asks state() again before perform() acts. Model
 * signals pass through subscribe() to scheduleStatesChanged(), which folds a burst of them into
 * one statesChanged(). Board and timer operations that take time are posted to a later turn, so
 * they look at the selection and at the models' existence when they start, not when the item was
 * chosen.
 */
#include "shell/MenuCommands.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "folders/FolderChooser.h"
#include "shell/AppModel.h"
#include "timing/TimerModel.h"

namespace tolvan {

using Command = MenuCommand;

namespace {

// The active preset is not stored; it is inferred by comparing the filter's priorities with those
// of each preset, and the first match wins. A filter set by hand to the same priorities therefore
// counts as the preset, and one that fits none gives nullopt.
std::optional<BoardPreset> activePreset(const BoardModel& board) {
    for (BoardPreset preset : allBoardPresets()) {
        if (presetPriorities(preset) == board.filter().priorities)
            return preset;
    }
    return std::nullopt;
}

// Like the three mappings after it, this returns nullopt for a command outside its group, so
// isChecked() and perform() can use the result both as the test for the group and as the value.
std::optional<BoardMode> modeOf(MenuCommand command) {
    switch (command) {
    case Command::boardMode:
        return BoardMode::board;
    case Command::dueSoonMode:
        return BoardMode::dueSoon;
    case Command::archivedMode:
        return BoardMode::archived;
    default:
        return std::nullopt;
    }
}

std::optional<BoardPreset> presetOf(MenuCommand command) {
    switch (command) {
    case Command::thisWeekPreset:
        return BoardPreset::thisWeek;
    case Command::laterPreset:
        return BoardPreset::later;
    default:
        return std::nullopt;
    }
}

std::optional<CardStatus> statusOf(MenuCommand command) {
    switch (command) {
    case Command::statusNotStarted:
        return CardStatus::notStarted;
    case Command::statusInProgress:
        return CardStatus::inProgress;
    case Command::statusWaiting:
        return CardStatus::waiting;
    case Command::statusComplete:
        return CardStatus::complete;
    default:
        return std::nullopt;
    }
}

// isEnabled() dereferences this result without a test for the four reorder commands, so all four
// must stay mapped here.
std::optional<BoardModel::ReorderMove> reorderOf(MenuCommand command) {
    switch (command) {
    case Command::moveToTop:
        return BoardModel::ReorderMove::top;
    case Command::moveUp:
        return BoardModel::ReorderMove::up;
    case Command::moveDown:
        return BoardModel::ReorderMove::down;
    case Command::moveToBottom:
        return BoardModel::ReorderMove::bottom;
    default:
        return std::nullopt;
    }
}

// Needs the visible selected card, not just a selected one, as the reorder moves do. The status
// items ask only for selectedCard(), so they can be enabled while the moves are not.
bool canMoveToColumn(const BoardModel& board, ArrowDirection direction) {
    const std::optional<Card> visible = board.visibleSelectedCard();
    return visible && board.canMove(*visible, direction);
}

// Decides in two stages. The first switch settles the commands that need no board, so Settings and
// Quit work even when the models are absent, and Stop Timer depends on the timer alone.
bool isEnabled(MenuCommand command, const BoardModel* board, const TimerModel* timer) {
    switch (command) {
    case Command::analytics:
    case Command::diagnostics:
    case Command::settings:
    case Command::quit:
        return true;
    case Command::stopTimer:
        return timer && timer->focusSession().has_value();
    default:
        break;
    }
    // From here on a board is required, and the cases below use it without testing it again.
    if (!board)
        return false;
    switch (command) {
    case Command::newCard:
        return board->canStartNewCard();
    case Command::addFolder:
    case Command::boardMode:
    case Command::dueSoonMode:
    case Command::archivedMode:
    case Command::refresh:
        return true;
    case Command::openInFinder:
    case Command::status:
    case Command::statusNotStarted:
    case Command::statusInProgress:
    case Command::statusWaiting:
    case Command::statusComplete:
        return board->selectedCard().has_value();
    case Command::thisWeekPreset:
    case Command::laterPreset:
    case Command::sortByPriority:
        return board->mode() != BoardMode::archived;
    case Command::projectsAndTags:
        return board->newCard() == nullptr;
    case Command::moveToTop:
    case Command::moveUp:
    case Command::moveDown:
    case Command::moveToBottom: {
        const std::optional<Card> visible = board->visibleSelectedCard();
        return visible && board->canReorder(*visible, *reorderOf(command));
    }
    case Command::moveToColumnLeft:
        return canMoveToColumn(*board, ArrowDirection::left);
    case Command::moveToColumnRight:
        return canMoveToColumn(*board, ArrowDirection::right);
    case Command::archiveCard:
        return board->canArchiveSelection() || board->canUnarchiveSelection();
    case Command::archiveCompletedCards:
        return board->mode() == BoardMode::board && board->newCard() == nullptr && !board->hasAttachedSheet() &&
               !board->archivableCompletedCards().isEmpty();
    // The notice is tested before it is read, and one that lists no undoable cards leaves the item
    // disabled.
    case Command::undoArchive:
        return board->notice() && !board->notice()->undoableCardIDs.isEmpty();
    case Command::startTimer: {
        const std::optional<Card> selected = board->selectedCard();
        return selected && !selected->isArchived();
    }
    // A command without a case is disabled, and since trigger() refuses disabled items it cannot
    // be run either.
    default:
        return false;
    }
}

// Every group of check marks comes from one board value, so at most one mode, one preset and one
// status is checked. With no matching preset activePreset() gives nullopt, which equals neither
// preset, and both stay unchecked.
bool isChecked(MenuCommand command, const BoardModel* board) {
    if (!board)
        return false;
    if (const auto mode = modeOf(command))
        return board->mode() == *mode;
    if (const auto preset = presetOf(command))
        return activePreset(*board) == *preset;
    if (command == Command::sortByPriority)
        return board->sortByPriority();
    if (const auto status = statusOf(command)) {
        const std::optional<Card> selected = board->selectedCard();
        return selected && selected->status == *status;
    }
    return false;
}

// Only the archive item's text varies. Without a board, or without an archived selection, it falls
// back to the text in its definition.
QString textOf(MenuCommand command, const BoardModel* board) {
    if (command == Command::archiveCard && board) {
        const std::optional<Card> selected = board->selectedCard();
        if (selected && selected->isArchived())
            return QStringLiteral("Unarchive Card");
    }
    return menuItemDefinition(command).text;
}

} // namespace

// Subscribes at once, so changes in models that already exist are reported without a first call to
// modelsChanged().
MenuCommands::MenuCommands(ModelsSource models, QObject* parent)
    : QObject(parent)
    , m_models(std::move(models)) {
    subscribe();
}

// Delegates with a source that looks the graph up at each call and holds the app weakly: with the
// app gone or no graph built it answers with two null models, which the rules accept.
MenuCommands::MenuCommands(AppModel& app, QObject* parent)
    : MenuCommands(
          [app = QPointer<AppModel>(&app)]() -> MenuModels {
              ModelGraph* graph = app ? app->graph() : nullptr;
              if (!graph)
                  return {};
              return {&graph->board(), &graph->timer()};
          },
          parent) {
    connect(&app, &AppModel::servicesChanged, this, &MenuCommands::modelsChanged);
    // The graph is released right after this signal: let go of its models first.
    connect(&app, &AppModel::graphReleasing, this, [this] {
        for (const QMetaObject::Connection& c : std::as_const(m_subscriptions))
            disconnect(c);
        // Emptying the list also defeats the early return in subscribe(), so the next
        // servicesChanged connects afresh to whatever models exist then.
        m_subscriptions.clear();
        m_subscribedBoard = nullptr;
        m_subscribedTimer = nullptr;
    });
}

MenuCommands::~MenuCommands() = default;

MenuItemState MenuCommands::state(MenuCommand command) const {
    return state(command, m_models ? m_models() : MenuModels{});
}

MenuItemState MenuCommands::state(MenuCommand command, const MenuModels& models) {
    MenuItemState state;
    state.text = textOf(command, models.board);
    state.enabled = isEnabled(command, models.board, models.timer);
    // The checkable flag comes first: an item defined without a check mark is never reported as
    // checked, whatever the models say.
    state.checked = menuItemDefinition(command).checkable && isChecked(command, models.board);
    return state;
}

void MenuCommands::modelsChanged() {
    subscribe();
    scheduleStatesChanged();
}

void MenuCommands::subscribe() {
    const MenuModels models = m_models ? m_models() : MenuModels{};
    // Connecting again to the same models would only repeat work, so that case ends here. The test
    // for an empty list matters after a release, and when both models are null it lets the rest
    // run with nothing to disconnect or connect.
    if (models.board == m_subscribedBoard && models.timer == m_subscribedTimer && !m_subscriptions.isEmpty())
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    m_subscribedBoard = models.board;
    m_subscribedTimer = models.timer;
    const auto changed = [this] { scheduleStatesChanged(); };
    if (BoardModel* board = models.board) {
        // Everything the rules read: the cards and their visibility, the selection, the view state, the sheets
        // and the notice.
        for (auto signal :
             {&BoardModel::cardsChanged, &BoardModel::tagIDsByCardChanged, &BoardModel::filterChanged,
              &BoardModel::groupByProjectChanged, &BoardModel::sortByPriorityChanged,
              &BoardModel::selectedCardIDChanged, &BoardModel::pendingFileDropsChanged, &BoardModel::modeChanged,
              &BoardModel::isManagingTaxonomyChanged, &BoardModel::newCardChanged,
              &BoardModel::isCreatingNewCardChanged, &BoardModel::hasAttachedSheetChanged, &BoardModel::noticeChanged})
            m_subscriptions.append(connect(board, signal, this, changed));
    }
    // One signal is enough here, because the focus session is the only thing the rules read from
    // the timer.
    if (TimerModel* timer = models.timer)
        m_subscriptions.append(connect(timer, &TimerModel::openSessionChanged, this, changed));
}

// The flag merges changes: if five signals arrive before the posted call runs, the first posts it,
// the other four return here, and listeners get one statesChanged().
void MenuCommands::scheduleStatesChanged() {
    if (m_changePosted)
        return;
    m_changePosted = true;
    postCall(this, [this] {
        // Cleared before the signal goes out, so that a change made by a listener during the emit
        // posts a new round instead of being swallowed.
        m_changePosted = false;
        emit statesChanged();
    });
}

// The enabled state is computed again here because the menu may show an older one. Listeners are
// told afterwards even if the model did not change: choosing Board in board mode still leads to
// statesChanged(), so a check mark the menu toggled can be put back.
void MenuCommands::trigger(MenuCommand command, std::optional<bool> checked) {
    if (!state(command).enabled)
        return;
    perform(command, checked);
    // Posted starts run in order: the states are told after the operation has begun (a move's pending column is
    // already set by then).
    scheduleStatesChanged();
}

namespace {

// Starts the board's operation on the card selected when it starts (a later turn); nothing without a selection.
template <typename Operation> void startOnSelectedCard(const QPointer<BoardModel>& board, Operation operation) {
    // Holds the board weakly and reads the selection inside the posted operation, so a selection
    // changed in between is the one acted on.
    startOn(board, [operation](BoardModel& model) -> QCoro::Task<> {
        const std::optional<Card> card = model.selectedCard();
        if (!card)
            co_return;
        auto running = operation(model, *card);
        co_await std::move(running);
    });
}

// The card menu's Archive item: an archived selection returns to the board, a completed one is archived.
QCoro::Task<> archiveOrReturn(BoardModel& board, Card card) {
    // Asks the board again at the moment it runs, since the selection may have changed after
    // trigger() found the item enabled. If it can be neither returned nor archived, nothing
    // happens.
    if (board.canUnarchiveSelection()) {
        auto running = board.unarchive(card);
        co_await std::move(running);
    } else if (board.canArchiveSelection()) {
        auto running = board.archive(card);
        co_await std::move(running);
    }
}

} // namespace

// The grouped commands are handled first through their mappings, and the switch takes the rest.
// Modes, presets and the other plain setters act immediately, while the operations given to
// startOn() or startOnSelectedCard() are posted.
void MenuCommands::perform(MenuCommand command, std::optional<bool> checked) {
    const MenuModels models = m_models ? m_models() : MenuModels{};
    // A weak pointer, because posted operations may run after the graph and its board are gone.
    const QPointer<BoardModel> board(models.board);
    if (const auto mode = modeOf(command)) {
        if (board)
            board->setMode(*mode);
        return;
    }
    if (const auto preset = presetOf(command)) {
        if (board)
            board->applyPreset(*preset);
        return;
    }
    if (const auto status = statusOf(command)) {
        startOnSelectedCard(board, [status = *status](BoardModel& b, Card card) { return b.setStatus(card, status); });
        return;
    }
    if (const auto move = reorderOf(command)) {
        startOnSelectedCard(board, [move = *move](BoardModel& b, Card card) { return b.reorder(card, move); });
        return;
    }

    switch (command) {
    case Command::newCard:
        // The window is asked for before the new card is started, as the start is posted and this
        // call is not.
        openWindow(QStringLiteral("board"));
        startOn(board, [](BoardModel& b) { return b.startNewCard(); });
        return;
    case Command::addFolder:
        chooseFoldersToAdd(board);
        return;
    case Command::openInFinder:
        startOnSelectedCard(board, [](BoardModel& b, Card card) { return b.openInFinder(card); });
        return;
    case Command::quit:
        if (m_quit)
            m_quit();
        return;
    case Command::refresh:
        startOn(board, [](BoardModel& b) { return b.reload(); });
        return;
    case Command::projectsAndTags:
        if (board)
            board->setManagingTaxonomy(true);
        return;
    case Command::analytics:
        openWindow(QStringLiteral("analytics"));
        return;
    case Command::diagnostics:
        openWindow(QStringLiteral("diagnostics"));
        return;
    case Command::settings:
        openWindow(QStringLiteral("settings"));
        return;
    case Command::moveToColumnLeft:
        startOn(board, [](BoardModel& b) { return b.moveToAdjacentColumn(ArrowDirection::left); });
        return;
    case Command::moveToColumnRight:
        startOn(board, [](BoardModel& b) { return b.moveToAdjacentColumn(ArrowDirection::right); });
        return;
    case Command::archiveCard:
        startOnSelectedCard(board, &archiveOrReturn);
        return;
    case Command::archiveCompletedCards:
        openWindow(QStringLiteral("board"));
        if (board)
            board->requestArchiveCompleted();
        return;
    case Command::undoArchive:
        startOn(board, [](BoardModel& b) { return b.undoArchive(); });
        return;
    case Command::sortByPriority:
        // The menu's own state wins when given. Without it the setting is flipped: with sorting
        // on, value_or() yields false and turns it off, whereas a passed true keeps it on.
        if (board)
            board->setSortByPriority(checked.value_or(!board->sortByPriority()));
        return;
    case Command::startTimer:
        startOnSelectedCard(board, [](BoardModel& b, Card card) { return b.startFocus(StartFocus::start(), card); });
        return;
    case Command::stopTimer:
        startOn(models.timer, [](TimerModel& timer) { return timer.stop(); });
        return;
    // Command::status ends up here: it is enabled with a selection so that its submenu can open,
    // but choosing it does nothing itself.
    default:
        return;
    }
}

void MenuCommands::openWindow(const QString& identifier) const {
    if (m_openWindow)
        m_openWindow(identifier);
}

// Runs as a posted task that reads the chooser when it starts, so without a chooser, or with the
// board or this object gone by then, no panel is opened.
void MenuCommands::chooseFoldersToAdd(const QPointer<BoardModel>& board) {
    postTask(this, [self = QPointer<MenuCommands>(this), board]() -> QCoro::Task<> {
        if (!board || !self || !self->m_chooser)
            co_return;
        auto choosing = self->m_chooser->chooseFolders(FolderChooser::addPrompt(), FolderChooser::addMessage());
        const QList<QUrl> folders = co_await std::move(choosing);
        // The board may have been released while the panel was open, so it is tested again after
        // the wait. This object is not used from here on and may be gone too.
        if (folders.isEmpty() || !board)
            co_return;
        auto running = board->addFolders(folders);
        co_await std::move(running);
    });
}

} // namespace tolvan
