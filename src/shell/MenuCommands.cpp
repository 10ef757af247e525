#include "shell/MenuCommands.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "folders/FolderChooser.h"
#include "shell/AppModel.h"
#include "timing/TimerModel.h"

namespace tolvan {

using C = MenuCommand;

namespace {

std::optional<BoardPreset> activePreset(const BoardModel& board) {
    for (BoardPreset preset : allBoardPresets()) {
        if (presetPriorities(preset) == board.filter().priorities)
            return preset;
    }
    return std::nullopt;
}

std::optional<BoardMode> modeOf(MenuCommand command) {
    switch (command) {
    case C::boardMode:
        return BoardMode::board;
    case C::dueSoonMode:
        return BoardMode::dueSoon;
    case C::archivedMode:
        return BoardMode::archived;
    default:
        return std::nullopt;
    }
}

std::optional<BoardPreset> presetOf(MenuCommand command) {
    switch (command) {
    case C::thisWeekPreset:
        return BoardPreset::thisWeek;
    case C::laterPreset:
        return BoardPreset::later;
    default:
        return std::nullopt;
    }
}

std::optional<CardStatus> statusOf(MenuCommand command) {
    switch (command) {
    case C::statusNotStarted:
        return CardStatus::notStarted;
    case C::statusInProgress:
        return CardStatus::inProgress;
    case C::statusWaiting:
        return CardStatus::waiting;
    case C::statusComplete:
        return CardStatus::complete;
    default:
        return std::nullopt;
    }
}

std::optional<BoardModel::ReorderMove> reorderOf(MenuCommand command) {
    switch (command) {
    case C::moveToTop:
        return BoardModel::ReorderMove::top;
    case C::moveUp:
        return BoardModel::ReorderMove::up;
    case C::moveDown:
        return BoardModel::ReorderMove::down;
    case C::moveToBottom:
        return BoardModel::ReorderMove::bottom;
    default:
        return std::nullopt;
    }
}

bool canMoveToColumn(const BoardModel& board, ArrowDirection direction) {
    const std::optional<Card> visible = board.visibleSelectedCard();
    return visible && board.canMove(*visible, direction);
}

bool isEnabled(MenuCommand command, const BoardModel* board, const TimerModel* timer) {
    switch (command) {
    case C::analytics:
    case C::diagnostics:
    case C::settings:
    case C::quit:
        return true;
    case C::stopTimer:
        return timer && timer->focusSession().has_value();
    default:
        break;
    }
    if (!board)
        return false;
    switch (command) {
    case C::newCard:
        return board->canStartNewCard();
    case C::addFolder:
    case C::boardMode:
    case C::dueSoonMode:
    case C::archivedMode:
    case C::refresh:
        return true;
    case C::openInFinder:
    case C::status:
    case C::statusNotStarted:
    case C::statusInProgress:
    case C::statusWaiting:
    case C::statusComplete:
        return board->selectedCard().has_value();
    case C::thisWeekPreset:
    case C::laterPreset:
    case C::sortByPriority:
        return board->mode() != BoardMode::archived;
    case C::projectsAndTags:
        return board->newCard() == nullptr;
    case C::moveToTop:
    case C::moveUp:
    case C::moveDown:
    case C::moveToBottom: {
        const std::optional<Card> visible = board->visibleSelectedCard();
        return visible && board->canReorder(*visible, *reorderOf(command));
    }
    case C::moveToColumnLeft:
        return canMoveToColumn(*board, ArrowDirection::left);
    case C::moveToColumnRight:
        return canMoveToColumn(*board, ArrowDirection::right);
    case C::archiveCard:
        return board->canArchiveSelection() || board->canUnarchiveSelection();
    case C::archiveCompletedCards:
        return board->mode() == BoardMode::board && board->newCard() == nullptr && !board->hasAttachedSheet() &&
               !board->archivableCompletedCards().isEmpty();
    case C::undoArchive:
        return board->notice() && !board->notice()->undoableCardIDs.isEmpty();
    case C::startTimer: {
        const std::optional<Card> selected = board->selectedCard();
        return selected && !selected->isArchived();
    }
    default:
        return false;
    }
}

bool isChecked(MenuCommand command, const BoardModel* board) {
    if (!board)
        return false;
    if (const auto mode = modeOf(command))
        return board->mode() == *mode;
    if (const auto preset = presetOf(command))
        return activePreset(*board) == *preset;
    if (command == C::sortByPriority)
        return board->sortByPriority();
    if (const auto status = statusOf(command)) {
        const std::optional<Card> selected = board->selectedCard();
        return selected && selected->status == *status;
    }
    return false;
}

QString textOf(MenuCommand command, const BoardModel* board) {
    if (command == C::archiveCard && board) {
        const std::optional<Card> selected = board->selectedCard();
        if (selected && selected->isArchived())
            return QStringLiteral("Unarchive Card");
    }
    return menuItemDefinition(command).text;
}

} // namespace

MenuCommands::MenuCommands(ModelsSource models, QObject* parent)
    : QObject(parent)
    , m_models(std::move(models)) {
    subscribe();
}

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
    state.checked = menuItemDefinition(command).checkable && isChecked(command, models.board);
    return state;
}

void MenuCommands::modelsChanged() {
    subscribe();
    scheduleStatesChanged();
}

void MenuCommands::subscribe() {
    const MenuModels models = m_models ? m_models() : MenuModels{};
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
    if (TimerModel* timer = models.timer)
        m_subscriptions.append(connect(timer, &TimerModel::openSessionChanged, this, changed));
}

void MenuCommands::scheduleStatesChanged() {
    if (m_changePosted)
        return;
    m_changePosted = true;
    postCall(this, [this] {
        m_changePosted = false;
        emit statesChanged();
    });
}

void MenuCommands::trigger(MenuCommand command, std::optional<bool> checked) {
    if (!state(command).enabled)
        return;
    perform(command, checked);
    // Posted starts run in order: the states are told after the operation has begun (a move's pending column is
    // already set by then).
    scheduleStatesChanged();
}

void MenuCommands::perform(MenuCommand command, std::optional<bool> checked) {
    const MenuModels models = m_models ? m_models() : MenuModels{};
    QPointer<BoardModel> board(models.board);
    QPointer<TimerModel> timer(models.timer);
    const auto openWindow = [this](const QString& identifier) {
        if (m_openWindow)
            m_openWindow(identifier);
    };
    // The operations take the card selected when the command runs.
    const auto selected = [board]() -> std::optional<Card> { return board ? board->selectedCard() : std::nullopt; };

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
        postTask(this, [board, selected, status = *status]() -> QCoro::Task<> {
            const std::optional<Card> card = selected();
            if (board && card) {
                auto running = board->setStatus(*card, status);
                co_await std::move(running);
            }
        });
        return;
    }
    if (const auto move = reorderOf(command)) {
        postTask(this, [board, selected, move = *move]() -> QCoro::Task<> {
            const std::optional<Card> card = selected();
            if (board && card) {
                auto running = board->reorder(*card, move);
                co_await std::move(running);
            }
        });
        return;
    }

    switch (command) {
    case C::newCard:
        openWindow(QStringLiteral("board"));
        postTask(this, [board]() -> QCoro::Task<> {
            if (board) {
                auto running = board->startNewCard();
                co_await std::move(running);
            }
        });
        return;
    case C::addFolder: {
        QPointer<MenuCommands> self(this);
        postTask(this, [self, board]() -> QCoro::Task<> {
            if (!board || !self || !self->m_chooser)
                co_return;
            auto choosing = self->m_chooser->chooseFolders(FolderChooser::addPrompt(), FolderChooser::addMessage());
            const QList<QUrl> folders = co_await std::move(choosing);
            if (folders.isEmpty() || !board)
                co_return;
            {
                auto running = board->addFolders(folders);
                co_await std::move(running);
            }
        });
        return;
    }
    case C::openInFinder:
        postTask(this, [board, selected]() -> QCoro::Task<> {
            const std::optional<Card> card = selected();
            if (board && card) {
                auto running = board->openInFinder(*card);
                co_await std::move(running);
            }
        });
        return;
    case C::quit:
        if (m_quit)
            m_quit();
        return;
    case C::refresh:
        postTask(this, [board]() -> QCoro::Task<> {
            if (board) {
                auto running = board->reload();
                co_await std::move(running);
            }
        });
        return;
    case C::projectsAndTags:
        if (board)
            board->setManagingTaxonomy(true);
        return;
    case C::analytics:
        openWindow(QStringLiteral("analytics"));
        return;
    case C::diagnostics:
        openWindow(QStringLiteral("diagnostics"));
        return;
    case C::settings:
        openWindow(QStringLiteral("settings"));
        return;
    case C::moveToColumnLeft:
    case C::moveToColumnRight: {
        const ArrowDirection direction = command == C::moveToColumnLeft ? ArrowDirection::left : ArrowDirection::right;
        postTask(this, [board, direction]() -> QCoro::Task<> {
            if (board) {
                auto running = board->moveToAdjacentColumn(direction);
                co_await std::move(running);
            }
        });
        return;
    }
    case C::archiveCard:
        postTask(this, [board, selected]() -> QCoro::Task<> {
            const std::optional<Card> card = selected();
            if (!board || !card)
                co_return;
            if (board->canUnarchiveSelection()) {
                auto running = board->unarchive(*card);
                co_await std::move(running);
            } else if (board->canArchiveSelection()) {
                auto running = board->archive(*card);
                co_await std::move(running);
            }
        });
        return;
    case C::archiveCompletedCards:
        openWindow(QStringLiteral("board"));
        if (board)
            board->requestArchiveCompleted();
        return;
    case C::undoArchive:
        postTask(this, [board]() -> QCoro::Task<> {
            if (board) {
                auto running = board->undoArchive();
                co_await std::move(running);
            }
        });
        return;
    case C::sortByPriority:
        if (board)
            board->setSortByPriority(checked.value_or(!board->sortByPriority()));
        return;
    case C::startTimer:
        postTask(this, [board, selected]() -> QCoro::Task<> {
            const std::optional<Card> card = selected();
            if (board && card) {
                auto running = board->startFocus(StartFocus::start(), *card);
                co_await std::move(running);
            }
        });
        return;
    case C::stopTimer:
        postTask(this, [timer]() -> QCoro::Task<> {
            if (timer) {
                auto running = timer->stop();
                co_await std::move(running);
            }
        });
        return;
    default:
        return;
    }
}

} // namespace tolvan
