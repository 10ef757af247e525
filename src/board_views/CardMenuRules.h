#pragma once

#include "board/BoardGeometry.h"
#include "board/BoardModel.h"
#include "board/StartFocus.h"
#include "store/Card.h"
#include "store/CardStatus.h"
#include "store/Priority.h"
#include "store/Project.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace tolvan {

// The context menu of a card on the board, apart from any widget: its entries top to bottom with their texts,
// symbols and enabled states, and the command each one stands for. The menu is built afresh from the facts of the
// moment each time it opens, and it keeps nothing.

// What choosing an entry does. Every command acts on the card the menu was built for, except the two column moves,
// which select that card first and then move the selection.
namespace CardMenuCommands {
struct OpenInFinder {
    bool operator==(const OpenInFinder&) const = default;
};
struct CopyBriefing {
    bool operator==(const CopyBriefing&) const = default;
};
// Stops the timer when it runs on the card at the moment of choosing, else starts focus with no desktop step.
struct ToggleTimer {
    bool operator==(const ToggleTimer&) const = default;
};
struct Reorder {
    BoardModel::ReorderMove move = BoardModel::ReorderMove::top;
    bool operator==(const Reorder&) const = default;
};
struct StopSortingByPriority {
    bool operator==(const StopSortingByPriority&) const = default;
};
struct MoveToColumn {
    ArrowDirection direction = ArrowDirection::left;
    bool operator==(const MoveToColumn&) const = default;
};
struct StartFocusOnCard {
    StartFocus decision = StartFocus::start();
    bool operator==(const StartFocusOnCard&) const = default;
};
struct AssignToCurrentDesktop {
    bool operator==(const AssignToCurrentDesktop&) const = default;
};
struct GoToDesktop {
    bool operator==(const GoToDesktop&) const = default;
};
struct UnassignFromDesktop {
    bool operator==(const UnassignFromDesktop&) const = default;
};
struct SetStatus {
    CardStatus status = CardStatus::notStarted;
    bool operator==(const SetStatus&) const = default;
};
struct SetPriority {
    Priority priority = Priority::now;
    bool operator==(const SetPriority&) const = default;
};
// No project id clears the card's project.
struct SetProject {
    std::optional<QString> projectID;
    bool operator==(const SetProject&) const = default;
};
// Opens the projects-and-tags sheet.
struct NewProject {
    bool operator==(const NewProject&) const = default;
};
struct Archive {
    bool operator==(const Archive&) const = default;
};
struct Locate {
    bool operator==(const Locate&) const = default;
};
// Asks the column to confirm the removal; nothing is removed yet.
struct RequestRemoval {
    bool operator==(const RequestRemoval&) const = default;
};
} // namespace CardMenuCommands

using CardMenuCommand =
    std::variant<CardMenuCommands::OpenInFinder, CardMenuCommands::CopyBriefing, CardMenuCommands::ToggleTimer,
                 CardMenuCommands::Reorder, CardMenuCommands::StopSortingByPriority, CardMenuCommands::MoveToColumn,
                 CardMenuCommands::StartFocusOnCard, CardMenuCommands::AssignToCurrentDesktop,
                 CardMenuCommands::GoToDesktop, CardMenuCommands::UnassignFromDesktop, CardMenuCommands::SetStatus,
                 CardMenuCommands::SetPriority, CardMenuCommands::SetProject, CardMenuCommands::NewProject,
                 CardMenuCommands::Archive, CardMenuCommands::Locate, CardMenuCommands::RequestRemoval>;

// One entry of the menu or of one of its submenus.
struct CardMenuItem {
    enum class Kind {
        command,   // can be chosen (when enabled) and runs its command
        text,      // a plain line that cannot be chosen
        separator, // the platform's menu divider
        submenu,   // a titled submenu holding items
    };
    Kind kind = Kind::command;
    QString text;
    // The bundled symbol drawn beside the text; empty for none.
    QString symbol;
    bool enabled = true;
    // Shown in the destructive style.
    bool destructive = false;
    // Set exactly for command entries.
    std::optional<CardMenuCommand> command;
    // The entries of a submenu.
    QList<CardMenuItem> items;

    static CardMenuItem action(QString text, CardMenuCommand command, bool enabled = true);
    static CardMenuItem textLine(QString text);
    static CardMenuItem separator();
    static CardMenuItem submenu(QString text, QList<CardMenuItem> items);

    bool operator==(const CardMenuItem& other) const;
};

// What the menu is built from: the card as its column shows it and the state of the board, the timer and the
// desktops when the menu opens.
struct CardMenuFacts {
    Card card;
    // The timer runs on this card.
    bool timerRunsOnCard = false;
    bool sortByPriority = false;
    // Whether the card can move to the next shown column on either side (the board's canMove).
    bool canMoveLeft = false;
    bool canMoveRight = false;
    // Whether the card can move up or down within its column as shown (not the top or bottom card).
    bool canMoveUp = true;
    bool canMoveDown = true;
    WorkspaceState workspaceState = WorkspaceState::unavailable;
    // What starting focus does about the card's desktop; none while focus runs on the card.
    std::optional<StartFocus> startDecision;
    // The board's projects, in the board's order.
    QList<Project> projects;
    // The card's folder is missing or unreachable.
    bool needsLocating = false;

    // The facts of the card on the board now.
    static CardMenuFacts of(const BoardModel& board, const Card& card);
};

// The menu for the facts, top to bottom.
QList<CardMenuItem> cardMenuItems(const CardMenuFacts& facts);

// The rows about the card's desktop, which stand directly in the menu.
QList<CardMenuItem> cardMenuDesktopRows(WorkspaceState state, const std::optional<StartFocus>& startDecision);

// The symbol beside a status in the Status submenu: the mark of the card's own status, else the status's symbol.
QString cardMenuStatusSymbol(CardStatus status, CardStatus cardStatus);
// The Priority submenu puts beside each priority the fixed symbol the Filter menu shows too (prioritySymbol).

// Runs the command chosen in the menu of the card. An asynchronous board or timer operation starts as a task on the
// board's thread on a later turn of its event loop; nothing waits for it, its result is dropped, and the board and
// the timer report failures themselves. The rest happens at once. A removal is handed to requestRemoval, which
// asks for confirmation.
void performCardMenuCommand(BoardModel& board, const Card& card, const CardMenuCommand& command,
                            const std::function<void(const Card&)>& requestRemoval);

} // namespace tolvan
