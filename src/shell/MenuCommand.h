#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

// Every item of the app's menus: the File, View, Card and Timer menus of the board window, in menu order.
enum class MenuCommand {
    // File
    newCard,
    addFolder,
    openInFinder,
    settings,
    quit,
    // View
    boardMode,
    dueSoonMode,
    archivedMode,
    thisWeekPreset,
    laterPreset,
    refresh,
    projectsAndTags,
    analytics,
    diagnostics,
    // Card
    moveToTop,
    moveUp,
    moveDown,
    moveToBottom,
    moveToColumnLeft,
    moveToColumnRight,
    status, // the submenu
    statusNotStarted,
    statusInProgress,
    statusWaiting,
    statusComplete,
    archiveCard,
    archiveCompletedCards,
    undoArchive,
    sortByPriority,
    // Timer
    startTimer,
    stopTimer,
};

// The fixed facts of one item: its text (the archive item's text before start-up, it changes with the selection),
// its shortcut as portable key-sequence text (empty: none) and whether it carries a check mark.
struct MenuItemDefinition {
    MenuCommand command;
    QString text;
    QString shortcut; // the one the menu shows
    bool checkable = false;
    // A second shortcut that runs the item too, shown nowhere.
    QString secondShortcut = {};
};

// One entry of a menu: an item, a divider, or a submenu of items.
struct MenuEntry {
    enum class Kind { item, divider, submenu };
    Kind kind = Kind::item;
    MenuCommand command = MenuCommand::newCard; // the item, or the submenu's own item
    QList<MenuCommand> children;                // the submenu's items

    static MenuEntry item(MenuCommand command) { return {Kind::item, command, {}}; }
    static MenuEntry divider() { return {Kind::divider, MenuCommand::newCard, {}}; }
    static MenuEntry submenu(MenuCommand command, QList<MenuCommand> children) {
        return {Kind::submenu, command, std::move(children)};
    }
};

struct MenuDefinition {
    QString title;
    QList<MenuEntry> entries;
};

// The menus in menu-bar order.
const QList<MenuDefinition>& menuDefinitions();
// Every item, submenus and their items included, in menu order.
const QList<MenuItemDefinition>& menuItemDefinitions();
const MenuItemDefinition& menuItemDefinition(MenuCommand command);

// What one item shows now.
struct MenuItemState {
    QString text;
    bool enabled = false;
    bool checked = false;
    bool operator==(const MenuItemState&) const = default;
};

} // namespace tolvan
