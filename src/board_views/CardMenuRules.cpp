/*
 * Builds the context menu of a board card as plain data and carries out the entry chosen from it.
 * CardMenuFacts::of reads the board into a snapshot, cardMenuItems turns that snapshot into rows
 * without touching the board, and performCardMenuCommand applies the chosen row's command to the
 * live board. The board may change between building and choosing, so a command carries the values
 * it needs rather than a row position. Operations that return a task go through start and run on a
 * later event-loop turn, while the plain setters act before performCardMenuCommand returns.
 */
#include "board_views/CardMenuRules.h"

#include "base/PostedTask.h"
#include "board/WorkspaceProviding.h"
#include "board_views/FilterMenuItems.h"
#include "timing/TimerModel.h"

namespace tolvan {

using namespace CardMenuCommands;

// A disabled entry carries its command too. Whoever shows the menu has to honour enabled, because
// performCardMenuCommand receives only the command and cannot tell that its row was greyed out.
CardMenuItem CardMenuItem::action(QString text, CardMenuCommand command, bool enabled) {
    CardMenuItem item;
    item.kind = Kind::command;
    item.text = std::move(text);
    item.enabled = enabled;
    item.command = std::move(command);
    return item;
}

CardMenuItem CardMenuItem::textLine(QString text) {
    CardMenuItem item;
    item.kind = Kind::text;
    item.text = std::move(text);
    item.enabled = false;
    return item;
}

CardMenuItem CardMenuItem::separator() {
    CardMenuItem item;
    item.kind = Kind::separator;
    item.enabled = false;
    return item;
}

// The submenu itself stays enabled and has no command; only the entries inside it can be run.
CardMenuItem CardMenuItem::submenu(QString text, QList<CardMenuItem> items) {
    CardMenuItem item;
    item.kind = Kind::submenu;
    item.text = std::move(text);
    item.items = std::move(items);
    return item;
}

// The comparison goes down through items, so two whole menus compare by value at every depth.
// Commands are equal when they are of the same type with equal fields. A field added to
// CardMenuItem must be added here as well, or menus differing only in it will count as equal.
bool CardMenuItem::operator==(const CardMenuItem& other) const {
    return kind == other.kind && text == other.text && symbol == other.symbol && enabled == other.enabled &&
           destructive == other.destructive && command == other.command && items == other.items;
}

// Takes a copy of the card and of each answer, so the facts do not follow later changes of the
// board. Only the single steps up and down are asked for: canMoveUp also decides Move to Top, and
// canMoveDown also decides Move to Bottom.
CardMenuFacts CardMenuFacts::of(const BoardModel& board, const Card& card) {
    CardMenuFacts facts;
    facts.card = card;
    facts.timerRunsOnCard = board.timer().isRunning(card);
    facts.sortByPriority = board.sortByPriority();
    facts.canMoveLeft = board.canMove(card, ArrowDirection::left);
    facts.canMoveRight = board.canMove(card, ArrowDirection::right);
    facts.canMoveUp = board.canReorder(card, BoardModel::ReorderMove::up);
    facts.canMoveDown = board.canReorder(card, BoardModel::ReorderMove::down);
    facts.workspaceState = board.workspaces().workspaceState(card.id);
    facts.startDecision = board.startFocusDecision(card);
    facts.projects = board.projects();
    facts.needsLocating = board.needsLocating(card);
    return facts;
}

// Both parameters have the same type, so mind their order: status is the row's, cardStatus is the
// card's. For a complete card, the row for complete gets the filled circle and the row for
// notStarted gets its usual symbol.
QString cardMenuStatusSymbol(CardStatus status, CardStatus cardStatus) {
    if (status == cardStatus)
        return QStringLiteral("largecircle.fill.circle");
    return statusSymbol(status);
}

QList<CardMenuItem> cardMenuDesktopRows(WorkspaceState state, const std::optional<StartFocus>& startDecision) {
    QList<CardMenuItem> rows;
    // Start Focus offers the desktop-aware start only: not while focus runs on the card (no decision), and not
    // where desktops cannot be read (the plain start, which the timer item already offers).
    const bool offersFocus = startDecision && !startDecision->isStart();
    // Appends in place, so each case below decides where the row stands. The dereference relies on
    // offersFocus, which is true only when there is a decision. An unbound card with a
    // desktop-aware decision gets Start Focus and Assign to This Desktop; without a decision it
    // gets the second row alone.
    auto startFocus = [&] {
        if (offersFocus)
            rows.append(CardMenuItem::action(QStringLiteral("Start Focus"), StartFocusOnCard{*startDecision}));
    };
    // Shared by the three states below that have an assignment to remove; unbound and unavailable
    // do not offer it.
    const auto unassign = CardMenuItem::action(QStringLiteral("Unassign from Desktop"), UnassignFromDesktop{});
    // There is no default case, so a compiler can warn when a new state is not handled; such a
    // state would add no rows.
    switch (state) {
    case WorkspaceState::unavailable:
        rows.append(CardMenuItem::textLine(QStringLiteral("Desktops unavailable with this window manager")));
        break;
    case WorkspaceState::unbound:
        startFocus();
        // AssignToCurrentDesktop also stands behind the Reassign and Assign Instead rows. Only the
        // text depends on the earlier assignment, and the handler is the same for all three.
        rows.append(CardMenuItem::action(QStringLiteral("Assign to This Desktop"), AssignToCurrentDesktop{}));
        break;
    case WorkspaceState::onThisDesktop:
        rows.append(CardMenuItem::textLine(QStringLiteral("Assigned to this desktop")));
        startFocus();
        rows.append(unassign);
        break;
    case WorkspaceState::onAnotherDesktop:
        startFocus();
        rows.append(CardMenuItem::action(QStringLiteral("Go to This Card's Desktop"), GoToDesktop{}));
        rows.append(CardMenuItem::action(QStringLiteral("Reassign to This Desktop"), AssignToCurrentDesktop{}));
        rows.append(unassign);
        break;
    case WorkspaceState::desktopMissing:
        rows.append(CardMenuItem::textLine(QStringLiteral("Its desktop is gone")));
        startFocus();
        rows.append(CardMenuItem::action(QStringLiteral("Assign to This Desktop Instead"), AssignToCurrentDesktop{}));
        rows.append(unassign);
        break;
    }
    return rows;
}

namespace {

// The card's present status is marked by its symbol but stays enabled, so choosing it sends
// SetStatus with the status the card already has.
QList<CardMenuItem> statusItems(CardStatus cardStatus) {
    QList<CardMenuItem> items;
    for (CardStatus status : allCardStatuses()) {
        CardMenuItem item = CardMenuItem::action(title(status), SetStatus{status});
        item.symbol = cardMenuStatusSymbol(status, cardStatus);
        items.append(std::move(item));
    }
    return items;
}

// Takes no card, so the present priority is not marked: the symbols belong to the priorities
// themselves.
QList<CardMenuItem> priorityItems() {
    QList<CardMenuItem> items;
    for (Priority priority : allPriorities()) {
        CardMenuItem item = CardMenuItem::action(title(priority), SetPriority{priority});
        item.symbol = prioritySymbol(priority);
        items.append(std::move(item));
    }
    return items;
}

// None carries an empty id, which clears the project. Two projects A and B give six entries: None,
// separator, A, B, separator, New Project. Projects are told apart by id, so two with the same
// name still lead to different commands.
QList<CardMenuItem> projectItems(const QList<Project>& projects) {
    QList<CardMenuItem> items{CardMenuItem::action(QStringLiteral("None"), SetProject{std::nullopt}),
                              CardMenuItem::separator()};
    for (const Project& project : projects)
        items.append(CardMenuItem::action(project.name, SetProject{project.id}));
    items.append(CardMenuItem::separator());
    items.append(CardMenuItem::action(QStringLiteral("New Project\u2026"), NewProject{}));
    return items;
}

} // namespace

QList<CardMenuItem> cardMenuItems(const CardMenuFacts& facts) {
    QList<CardMenuItem> items{
        CardMenuItem::action(QStringLiteral("Open in File Manager"), OpenInFinder{}),
        CardMenuItem::action(QStringLiteral("Copy Briefing"), CopyBriefing{}),
        CardMenuItem::action(facts.timerRunsOnCard ? QStringLiteral("Stop Timer") : QStringLiteral("Start Timer"),
                             ToggleTimer{}),
        CardMenuItem::separator(),
    };
    // While the board sorts by priority, one row that turns the sorting off takes the place of the
    // four reorder rows. The column moves below are offered either way.
    if (facts.sortByPriority) {
        items.append(CardMenuItem::action(QStringLiteral("Sorting by Priority \u2014 turn off to reorder by hand"),
                                          StopSortingByPriority{}));
    } else {
        using Move = BoardModel::ReorderMove;
        // A move that would leave the card where it is (up from the top, down from the bottom) is disabled.
        items.append(CardMenuItem::action(QStringLiteral("Move to Top"), Reorder{Move::top}, facts.canMoveUp));
        items.append(CardMenuItem::action(QStringLiteral("Move Up"), Reorder{Move::up}, facts.canMoveUp));
        items.append(CardMenuItem::action(QStringLiteral("Move Down"), Reorder{Move::down}, facts.canMoveDown));
        items.append(
            CardMenuItem::action(QStringLiteral("Move to Bottom"), Reorder{Move::bottom}, facts.canMoveDown));
    }
    // A column move that is not possible is disabled rather than left out, so the rows below keep
    // their places.
    items.append(CardMenuItem::action(QStringLiteral("Move to Column Left"), MoveToColumn{ArrowDirection::left},
                                      facts.canMoveLeft));
    items.append(CardMenuItem::action(QStringLiteral("Move to Column Right"), MoveToColumn{ArrowDirection::right},
                                      facts.canMoveRight));
    items.append(CardMenuItem::separator());
    // Appending a list to a QList adds its elements one by one, so these rows join the menu itself
    // instead of forming a submenu.
    items.append(cardMenuDesktopRows(facts.workspaceState, facts.startDecision));
    items.append(CardMenuItem::submenu(QStringLiteral("Status"), statusItems(facts.card.status)));
    items.append(CardMenuItem::submenu(QStringLiteral("Priority"), priorityItems()));
    items.append(CardMenuItem::submenu(QStringLiteral("Project"), projectItems(facts.projects)));
    items.append(CardMenuItem::separator());
    // Each optional row brings its own separator, so leaving it out does not leave two dividers
    // together. A complete, unarchived card that needs no locating ends with separator, Archive,
    // separator, Remove from Board.
    if (facts.card.status == CardStatus::complete && !facts.card.isArchived()) {
        items.append(CardMenuItem::action(QStringLiteral("Archive"), Archive{}));
        items.append(CardMenuItem::separator());
    }
    if (facts.needsLocating) {
        items.append(CardMenuItem::action(QStringLiteral("Locate\u2026"), Locate{}));
        items.append(CardMenuItem::separator());
    }
    CardMenuItem remove = CardMenuItem::action(QStringLiteral("Remove from Board\u2026"), RequestRemoval{});
    // The factory has no parameter for the destructive style, so it is set before the item is
    // moved into the list.
    remove.destructive = true;
    items.append(std::move(remove));
    return items;
}

namespace {

// Inherits the call operator of every handler, so std::visit picks the lambda matching the
// command's type. A command type added to the variant without a handler does not compile.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Lets the handler types be deduced from the braces, since lambda types have no names to write
// out.
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Starts the board operation on a later turn of the board's event loop; dropped when the board is gone by then.
void start(BoardModel& board, std::function<QCoro::Task<>(BoardModel&)> operation) {
    // The operation is moved into the posted closure because start returns before it runs. For the
    // same reason the callers capture the card and other values by copy, never by reference.
    postTask(&board, [board = &board, operation = std::move(operation)]() -> QCoro::Task<> {
        auto running = operation(*board);
        co_await std::move(running);
    });
}

} // namespace

void performCardMenuCommand(BoardModel& board, const Card& card, const CardMenuCommand& command,
                            const std::function<void(const Card&)>& requestRemoval) {
    // The outer lambdas may capture by reference because std::visit calls the matching one before
    // it returns. The closures they hand to start run later, when card and command may no longer
    // exist, so those hold copies.
    std::visit(
        Overloaded{
            [&](const OpenInFinder&) { start(board, [card](BoardModel& b) { return b.openInFinder(card); }); },
            [&](const CopyBriefing&) { start(board, [card](BoardModel& b) { return b.copyBriefing(card); }); },
            [&](const ToggleTimer&) {
                // Follows the timer as it is now, which may differ from the label the menu was built with.
                if (board.timer().isRunning(card)) {
                    // The stop call takes no card; the isRunning test above is what ties it to
                    // this one.
                    start(board, [](BoardModel& b) -> QCoro::Task<> {
                        auto stopping = b.timer().stop();
                        co_await std::move(stopping);
                    });
                } else {
                    // Passes the plain start, whereas StartFocusOnCard passes on the decision
                    // stored in its command.
                    start(board, [card](BoardModel& b) { return b.startFocus(StartFocus::start(), card); });
                }
            },
            [&](const Reorder& reorder) {
                start(board, [card, move = reorder.move](BoardModel& b) { return b.reorder(card, move); });
            },
            [&](const StopSortingByPriority&) { board.setSortByPriority(false); },
            [&](const MoveToColumn& move) {
                // The column move takes the selected card, so the card is selected first.
                board.setSelectedCardID(card.id);
                start(board, [direction = move.direction](BoardModel& b) { return b.moveToAdjacentColumn(direction); });
            },
            [&](const StartFocusOnCard& focus) {
                // The decision is the one taken when the facts were read; it is not worked out
                // again here.
                start(board, [card, decision = focus.decision](BoardModel& b) { return b.startFocus(decision, card); });
            },
            [&](const AssignToCurrentDesktop&) { board.assignToCurrentDesktop(card); },
            [&](const GoToDesktop&) { start(board, [card](BoardModel& b) { return b.goToDesktop(card); }); },
            [&](const UnassignFromDesktop&) {
                // The reload comes second so that it follows the change made by unbind.
                board.workspaces().unbind(card.id);
                board.workspaces().reloadBindings();
            },
            [&](const SetStatus& set) {
                start(board, [card, status = set.status](BoardModel& b) { return b.setStatus(card, status); });
            },
            [&](const SetPriority& set) {
                // The arguments run the other way round from setStatus: the priority first, then
                // the card.
                start(board, [card, priority = set.priority](BoardModel& b) { return b.setPriority(priority, card); });
            },
            [&](const SetProject& set) {
                // Only the card's id is needed here, so the card itself is not copied into the
                // task.
                start(board, [id = card.id, projectID = set.projectID](BoardModel& b) -> QCoro::Task<> {
                    auto setting = b.setProject(projectID, id);
                    co_await std::move(setting);
                });
            },
            [&](const NewProject&) { board.setManagingTaxonomy(true); },
            [&](const Archive&) { start(board, [card](BoardModel& b) { return b.archive(card); }); },
            [&](const Locate&) { start(board, [card](BoardModel& b) { return b.locate(card); }); },
            [&](const RequestRemoval&) {
                // Calling an empty std::function throws, so without a callback the command does
                // nothing.
                if (requestRemoval)
                    requestRemoval(card);
            },
        },
        command);
}

} // namespace tolvan
