/*
 * Holds the menus' fixed content in two tables: one gives a command its text, shortcuts and
 * checkability, the other arranges the same commands into titled menus with dividers and a
 * submenu. The enum value is the only link between them, so the layout carries no item text and a
 * text is changed in one place. Both tables are built on the first call and are read-only
 * afterwards. What varies while the app runs, such as an item's enabled state or check mark, is
 * not kept here.
 */
#include "shell/MenuCommand.h"

#include <algorithm>

namespace tolvan {

using Command = MenuCommand;

// The list is a function-local static, so it is built once and the returned reference stays valid
// while the program runs. Fields are given by position: command, text, shortcut, checkable, second
// shortcut. An entry with a second shortcut must therefore spell out the checkable flag before it,
// as Move Up does with false, while Quit leaves both at their defaults.
const QList<MenuItemDefinition>& menuItemDefinitions() {
    // ⌘ is Ctrl, ⌥ is Alt and ⌃ is Meta here. The four card moves are the exception: desktops take Ctrl+Alt+arrows
    // to switch desktops (GNOME, Xfce, Cinnamon, MATE, openbox), so the menus show Ctrl+Shift+arrows, and
    // Ctrl+Alt+arrows work where the desktop leaves them to the app.
    static const QList<MenuItemDefinition> items{
        {Command::newCard, QStringLiteral("New Card…"), QStringLiteral("Ctrl+N")},
        {Command::addFolder, QStringLiteral("Add Folder…"), QStringLiteral("Ctrl+O")},
        {Command::openInFinder, QStringLiteral("Open in File Manager"), QStringLiteral("Ctrl+Return")},
        {Command::settings, QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")},
        {Command::quit, QStringLiteral("Quit"), QStringLiteral("Ctrl+Q")},
        {Command::boardMode, QStringLiteral("Board"), QStringLiteral("Ctrl+1"), true},
        {Command::dueSoonMode, QStringLiteral("Due Soon"), QStringLiteral("Ctrl+2"), true},
        {Command::archivedMode, QStringLiteral("Archived"), QStringLiteral("Ctrl+3"), true},
        {Command::thisWeekPreset, QStringLiteral("This Week"), QStringLiteral("Ctrl+Alt+1"), true},
        {Command::laterPreset, QStringLiteral("Later"), QStringLiteral("Ctrl+Alt+2"), true},
        {Command::refresh, QStringLiteral("Refresh"), QStringLiteral("Ctrl+R")},
        {Command::projectsAndTags, QStringLiteral("Projects & Tags…"), QStringLiteral("Ctrl+Shift+P")},
        {Command::analytics, QStringLiteral("Analytics"), QStringLiteral("Ctrl+Shift+1")},
        {Command::diagnostics, QStringLiteral("Diagnostics"), QStringLiteral("Ctrl+Shift+D")},
        {Command::moveToTop, QStringLiteral("Move to Top"), {}},
        {Command::moveUp, QStringLiteral("Move Up"), QStringLiteral("Ctrl+Shift+Up"), false,
         QStringLiteral("Ctrl+Alt+Up")},
        {Command::moveDown, QStringLiteral("Move Down"), QStringLiteral("Ctrl+Shift+Down"), false,
         QStringLiteral("Ctrl+Alt+Down")},
        {Command::moveToBottom, QStringLiteral("Move to Bottom"), {}},
        {Command::moveToColumnLeft, QStringLiteral("Move to Column Left"), QStringLiteral("Ctrl+Shift+Left"), false,
         QStringLiteral("Ctrl+Alt+Left")},
        {Command::moveToColumnRight, QStringLiteral("Move to Column Right"), QStringLiteral("Ctrl+Shift+Right"), false,
         QStringLiteral("Ctrl+Alt+Right")},
        {Command::status, QStringLiteral("Status"), {}},
        {Command::statusNotStarted, QStringLiteral("Not Started"), {}, true},
        {Command::statusInProgress, QStringLiteral("In Progress"), {}, true},
        {Command::statusWaiting, QStringLiteral("Waiting on Others"), {}, true},
        {Command::statusComplete, QStringLiteral("Complete"), {}, true},
        {Command::archiveCard, QStringLiteral("Archive Card"), QStringLiteral("Ctrl+Meta+A")},
        {Command::archiveCompletedCards, QStringLiteral("Archive Completed Cards…"), {}},
        {Command::undoArchive, QStringLiteral("Undo Archive"), {}},
        {Command::sortByPriority, QStringLiteral("Sort Columns by Priority"), {}, true},
        {Command::startTimer, QStringLiteral("Start Timer on Selected Card"), QStringLiteral("Ctrl+Shift+T")},
        {Command::stopTimer, QStringLiteral("Stop Timer"), QStringLiteral("Ctrl+Shift+.")},
    };
    return items;
}

// A linear scan finds the entry, so the lookup depends neither on the list's order nor on the
// enum's numeric values. The reference points into the static list, so a caller may keep it.
const MenuItemDefinition& menuItemDefinition(MenuCommand command) {
    const QList<MenuItemDefinition>& items = menuItemDefinitions();
    const auto it = std::find_if(items.cbegin(), items.cend(),
                                 [command](const MenuItemDefinition& item) { return item.command == command; });
    // The iterator is dereferenced without a test against cend(), so a new enumerator needs its
    // entry in the list before anything asks for it.
    return *it; // every command has its definition
}

// The entries refer to items by command alone; text and shortcut come from menuItemDefinition().
// View, for example, has 13 entries: nine items and four dividers.
const QList<MenuDefinition>& menuDefinitions() {
    using Entry = MenuEntry;
    // Status is the one nested entry. Its children are plain commands rather than entries, so a
    // submenu can hold neither dividers nor further submenus. A divider has newCard as a filler in
    // its command field, so an entry's kind must be read before its command.
    static const QList<MenuDefinition> menus{
        {QStringLiteral("File"),
         {Entry::item(Command::newCard), Entry::item(Command::addFolder), Entry::divider(),
          Entry::item(Command::openInFinder), Entry::divider(), Entry::item(Command::settings), Entry::divider(),
          Entry::item(Command::quit)}},
        {QStringLiteral("View"),
         {Entry::item(Command::boardMode), Entry::item(Command::dueSoonMode), Entry::item(Command::archivedMode),
          Entry::divider(), Entry::item(Command::thisWeekPreset), Entry::item(Command::laterPreset), Entry::divider(),
          Entry::item(Command::refresh), Entry::divider(), Entry::item(Command::projectsAndTags), Entry::divider(),
          Entry::item(Command::analytics), Entry::item(Command::diagnostics)}},
        {QStringLiteral("Card"),
         {Entry::item(Command::moveToTop), Entry::item(Command::moveUp), Entry::item(Command::moveDown),
          Entry::item(Command::moveToBottom), Entry::divider(), Entry::item(Command::moveToColumnLeft),
          Entry::item(Command::moveToColumnRight), Entry::divider(),
          Entry::submenu(Command::status, {Command::statusNotStarted, Command::statusInProgress, Command::statusWaiting,
                                           Command::statusComplete}),
          Entry::divider(), Entry::item(Command::archiveCard), Entry::item(Command::archiveCompletedCards),
          Entry::item(Command::undoArchive), Entry::divider(), Entry::item(Command::sortByPriority)}},
        {QStringLiteral("Timer"), {Entry::item(Command::startTimer), Entry::item(Command::stopTimer)}},
    };
    return menus;
}

} // namespace tolvan
