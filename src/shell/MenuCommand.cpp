#include "shell/MenuCommand.h"

#include <algorithm>

namespace tolvan {

using C = MenuCommand;

const QList<MenuItemDefinition>& menuItemDefinitions() {
    // ⌘ is Ctrl, ⌥ is Alt and ⌃ is Meta here. The four card moves are the exception: desktops take Ctrl+Alt+arrows
    // to switch desktops (GNOME, Xfce, Cinnamon, MATE, openbox), so the menus show Ctrl+Shift+arrows, and
    // Ctrl+Alt+arrows work where the desktop leaves them to the app.
    static const QList<MenuItemDefinition> items{
        {C::newCard, QStringLiteral("New Card…"), QStringLiteral("Ctrl+N")},
        {C::addFolder, QStringLiteral("Add Folder…"), QStringLiteral("Ctrl+O")},
        {C::openInFinder, QStringLiteral("Open in File Manager"), QStringLiteral("Ctrl+Return")},
        {C::settings, QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")},
        {C::quit, QStringLiteral("Quit"), QStringLiteral("Ctrl+Q")},
        {C::boardMode, QStringLiteral("Board"), QStringLiteral("Ctrl+1"), true},
        {C::dueSoonMode, QStringLiteral("Due Soon"), QStringLiteral("Ctrl+2"), true},
        {C::archivedMode, QStringLiteral("Archived"), QStringLiteral("Ctrl+3"), true},
        {C::thisWeekPreset, QStringLiteral("This Week"), QStringLiteral("Ctrl+Alt+1"), true},
        {C::laterPreset, QStringLiteral("Later"), QStringLiteral("Ctrl+Alt+2"), true},
        {C::refresh, QStringLiteral("Refresh"), QStringLiteral("Ctrl+R")},
        {C::projectsAndTags, QStringLiteral("Projects & Tags…"), QStringLiteral("Ctrl+Shift+P")},
        {C::analytics, QStringLiteral("Analytics"), QStringLiteral("Ctrl+Shift+1")},
        {C::diagnostics, QStringLiteral("Diagnostics"), QStringLiteral("Ctrl+Shift+D")},
        {C::moveToTop, QStringLiteral("Move to Top"), {}},
        {C::moveUp, QStringLiteral("Move Up"), QStringLiteral("Ctrl+Shift+Up"), false, QStringLiteral("Ctrl+Alt+Up")},
        {C::moveDown, QStringLiteral("Move Down"), QStringLiteral("Ctrl+Shift+Down"), false,
         QStringLiteral("Ctrl+Alt+Down")},
        {C::moveToBottom, QStringLiteral("Move to Bottom"), {}},
        {C::moveToColumnLeft, QStringLiteral("Move to Column Left"), QStringLiteral("Ctrl+Shift+Left"), false,
         QStringLiteral("Ctrl+Alt+Left")},
        {C::moveToColumnRight, QStringLiteral("Move to Column Right"), QStringLiteral("Ctrl+Shift+Right"), false,
         QStringLiteral("Ctrl+Alt+Right")},
        {C::status, QStringLiteral("Status"), {}},
        {C::statusNotStarted, QStringLiteral("Not Started"), {}, true},
        {C::statusInProgress, QStringLiteral("In Progress"), {}, true},
        {C::statusWaiting, QStringLiteral("Waiting on Others"), {}, true},
        {C::statusComplete, QStringLiteral("Complete"), {}, true},
        {C::archiveCard, QStringLiteral("Archive Card"), QStringLiteral("Ctrl+Meta+A")},
        {C::archiveCompletedCards, QStringLiteral("Archive Completed Cards…"), {}},
        {C::undoArchive, QStringLiteral("Undo Archive"), {}},
        {C::sortByPriority, QStringLiteral("Sort Columns by Priority"), {}, true},
        {C::startTimer, QStringLiteral("Start Timer on Selected Card"), QStringLiteral("Ctrl+Shift+T")},
        {C::stopTimer, QStringLiteral("Stop Timer"), QStringLiteral("Ctrl+Shift+.")},
    };
    return items;
}

const MenuItemDefinition& menuItemDefinition(MenuCommand command) {
    const QList<MenuItemDefinition>& items = menuItemDefinitions();
    const auto it = std::find_if(items.cbegin(), items.cend(),
                                 [command](const MenuItemDefinition& item) { return item.command == command; });
    return *it; // every command has its definition
}

const QList<MenuDefinition>& menuDefinitions() {
    using E = MenuEntry;
    static const QList<MenuDefinition> menus{
        {QStringLiteral("File"),
         {E::item(C::newCard), E::item(C::addFolder), E::divider(), E::item(C::openInFinder), E::divider(),
          E::item(C::settings), E::divider(), E::item(C::quit)}},
        {QStringLiteral("View"),
         {E::item(C::boardMode), E::item(C::dueSoonMode), E::item(C::archivedMode), E::divider(),
          E::item(C::thisWeekPreset), E::item(C::laterPreset), E::divider(), E::item(C::refresh), E::divider(),
          E::item(C::projectsAndTags), E::divider(), E::item(C::analytics), E::item(C::diagnostics)}},
        {QStringLiteral("Card"),
         {E::item(C::moveToTop), E::item(C::moveUp), E::item(C::moveDown), E::item(C::moveToBottom), E::divider(),
          E::item(C::moveToColumnLeft), E::item(C::moveToColumnRight), E::divider(),
          E::submenu(C::status, {C::statusNotStarted, C::statusInProgress, C::statusWaiting, C::statusComplete}),
          E::divider(), E::item(C::archiveCard), E::item(C::archiveCompletedCards), E::item(C::undoArchive),
          E::divider(), E::item(C::sortByPriority)}},
        {QStringLiteral("Timer"), {E::item(C::startTimer), E::item(C::stopTimer)}},
    };
    return menus;
}

} // namespace tolvan
