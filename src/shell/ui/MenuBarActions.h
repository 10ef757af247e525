#pragma once

#include "shell/MenuCommand.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tolvan {

class MenuCommands;

// The app's menu items as actions: one QAction per item, with the item's text, shortcut and check mark, enabled as
// the commands say, shown in the board window's menu bar and reachable by shortcut from every window of the app
// (application shortcuts, attached to every ordinary window as it is shown).
//
// An item that is disabled swallows its shortcut: the key does nothing, as a disabled menu item's key does, instead
// of reaching the focused widget. Each item with a shortcut has a silent twin action with the same shortcut that is
// enabled exactly while the item is not.
class MenuBarActions final : public QObject {
    Q_OBJECT

public:
    // The commands must outlive the actions.
    explicit MenuBarActions(MenuCommands& commands, QObject* parent = nullptr);
    ~MenuBarActions() override;

    // A menu bar with the File, View, Card and Timer menus, owned by the given parent (the board window).
    QMenuBar* makeMenuBar(QWidget* parent);

    QAction* action(MenuCommand command) const { return m_actions.value(command); }
    // The twin that swallows a disabled item's shortcut; none for items without one.
    QAction* swallower(MenuCommand command) const { return m_swallowers.value(command); }

    // Makes the shortcuts work while the window (or a widget inside it) is active.
    void attach(QWidget* window);
    // Attaches every ordinary top-level window of the app when it is first shown (not dialogs, tool windows or
    // popups, whose own keys come first).
    void attachToEveryWindow();

    // The text as an action shows it: "&" is not a mnemonic mark.
    static QString actionText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void apply(MenuCommand command);
    void applyGroup(const QList<MenuCommand>& group);
    void chosen(MenuCommand command);
    QMenu* addMenu(QWidget* parent, const MenuDefinition& definition);

    MenuCommands& m_commands;
    QMap<MenuCommand, QAction*> m_actions;
    QMap<MenuCommand, QAction*> m_swallowers;
    QList<QPointer<QWidget>> m_attached;
    // The items of each menu and of each submenu, in menu order.
    QList<QList<MenuCommand>> m_groups;
    bool m_filtering = false;
};

} // namespace tolvan
