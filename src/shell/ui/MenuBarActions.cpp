/*
 * Builds one action per menu item definition and keeps its text, enabled state and check mark
 * equal to what the commands report. Menus and windows share these actions, so one update shows
 * everywhere. A trigger goes through chosen() to the commands, and the resulting state comes back
 * through applyGroup(), which also runs for every group when states change or a menu opens.
 * Shortcuts reach a window only after attach(), called for the menu bar's parent or by an
 * application-wide event filter as windows are shown.
 */
#include "shell/ui/MenuBarActions.h"

#include "base/Text.h"
#include "shell/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace tolvan {

MenuBarActions::MenuBarActions(MenuCommands& commands, QObject* parent)
    : QObject(parent)
    , m_commands(commands) {
    for (const MenuItemDefinition& item : menuItemDefinitions()) {
        auto* action = new QAction(actionText(item.text), this);
        action->setObjectName(QStringLiteral("menu.") + item.text);
        action->setCheckable(item.checkable);
        // Keeps Qt from moving an item to a platform's application menu on the strength of its
        // text.
        action->setMenuRole(QAction::NoRole);
        const MenuCommand command = item.command;
        if (!item.shortcut.isEmpty()) {
            QList<QKeySequence> keys{QKeySequence::fromString(item.shortcut, QKeySequence::PortableText)};
            if (!item.secondShortcut.isEmpty())
                keys.append(QKeySequence::fromString(item.secondShortcut, QKeySequence::PortableText));
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::ApplicationShortcut);
            // Qt treats two enabled actions with the same shortcut as ambiguous and triggers
            // neither, so the twin starts disabled and applyGroup() enables just one of the pair.
            // Nothing is connected to it, so a key it takes has no effect.
            auto* swallower = new QAction(this);
            swallower->setObjectName(QStringLiteral("swallow.") + item.text);
            swallower->setShortcuts(keys);
            swallower->setShortcutContext(Qt::ApplicationShortcut);
            swallower->setEnabled(false);
            m_swallowers.insert(command, swallower);
        }
        // The submenu's own item opens the submenu; it starts nothing.
        if (command != MenuCommand::status)
            connect(action, &QAction::triggered, this, [this, command] { chosen(command); });
        m_actions.insert(command, action);
    }
    // The items that show side by side, each group choosing its letters among its own.
    for (const MenuDefinition& menu : menuDefinitions()) {
        QList<MenuCommand> group;
        for (const MenuEntry& entry : menu.entries) {
            if (entry.kind == MenuEntry::Kind::divider)
                continue;
            group.append(entry.command);
            // A submenu's children form a group of their own, while its own item stays in the
            // parent's. A menu of A and B, where B opens C and D, gives the groups C, D and A, B.
            if (entry.kind == MenuEntry::Kind::submenu)
                m_groups.append(entry.children);
        }
        m_groups.append(group);
    }
    connect(&m_commands, &MenuCommands::statesChanged, this, &MenuBarActions::refresh);
    // Comes last because it reads the groups and both action maps filled above.
    refresh();
}

MenuBarActions::~MenuBarActions() {
    if (m_filtering)
        qApp->removeEventFilter(this);
}

QString MenuBarActions::actionText(const QString& text) {
    return text::menuItemText(text);
}

QMenuBar* MenuBarActions::makeMenuBar(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("menuBar"));
    // The menu bar's menus open with Alt and their first letter (Alt+F: File), as every menu bar on this desktop.
    for (const MenuDefinition& menu : menuDefinitions()) {
        QMenu* added = addMenu(bar, menu);
        // The mark is put in front after actionText(), which would turn it into a literal
        // ampersand.
        added->setTitle(u'&' + actionText(menu.title));
        bar->addMenu(added);
    }
    // The silent twins need a widget of the window too.
    attach(parent);
    return bar;
}

QMenu* MenuBarActions::addMenu(QWidget* parent, const MenuDefinition& definition) {
    auto* menu = new QMenu(actionText(definition.title), parent);
    menu->setObjectName(QStringLiteral("menu.") + definition.title);
    // What a menu shows is evaluated again as it opens.
    connect(menu, &QMenu::aboutToShow, this, &MenuBarActions::refresh);
    for (const MenuEntry& entry : definition.entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::divider:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::item:
            menu->addAction(m_actions.value(entry.command));
            break;
        case MenuEntry::Kind::submenu: {
            auto* submenu = new QMenu(menu);
            submenu->setObjectName(QStringLiteral("menu.") + menuItemDefinition(entry.command).text);
            for (MenuCommand child : entry.children)
                submenu->addAction(m_actions.value(child));
            // The submenu is shown through the item's own action, whose text and enabled state the rules keep.
            QAction* own = m_actions.value(entry.command);
            // An action holds one submenu at a time, so a second menu bar made from the same
            // actions would take this one's place.
            own->setMenu(submenu);
            menu->addAction(own);
            break;
        }
        }
    }
    return menu;
}

void MenuBarActions::attach(QWidget* window) {
    if (!window)
        return;
    for (const QPointer<QWidget>& attached : std::as_const(m_attached)) {
        if (attached == window)
            return;
    }
    // Windows destroyed since the last call have left null pointers, which would otherwise pile up
    // in the list.
    m_attached.removeAll(QPointer<QWidget>());
    m_attached.append(window);
    // Qt honours an action's shortcut only through a widget the action was added to; items without
    // a shortcut gain nothing from it.
    for (QAction* action : std::as_const(m_actions)) {
        if (!action->shortcut().isEmpty())
            window->addAction(action);
    }
    for (QAction* swallower : std::as_const(m_swallowers))
        window->addAction(swallower);
}

void MenuBarActions::attachToEveryWindow() {
    if (m_filtering)
        return;
    m_filtering = true;
    qApp->installEventFilter(this);
    // Windows already visible may get no further show event, so they are attached now; hidden ones
    // are caught by the filter when shown.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window)
            attach(window);
    }
}

bool MenuBarActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->windowType() == Qt::Window)
            attach(widget);
    }
    // The filter only observes, so the show event still reaches its widget.
    return QObject::eventFilter(watched, event);
}

void MenuBarActions::chosen(MenuCommand command) {
    QAction* action = m_actions.value(command);
    // Qt has toggled a checkable action by now, so isChecked() is the state asked for: choosing an
    // unchecked item passes true. Other items pass nullopt.
    const std::optional<bool> checked =
        action && action->isCheckable() ? std::optional<bool>(action->isChecked()) : std::nullopt;
    m_commands.trigger(command, checked);
    // The menu toggled the check mark before the command ran: the item shows what the models say now.
    apply(command);
}

void MenuBarActions::apply(MenuCommand command) {
    // Mnemonic letters depend on the neighbours' texts, so a change to one item redoes its whole
    // group.
    for (const QList<MenuCommand>& group : std::as_const(m_groups)) {
        if (group.contains(command))
            applyGroup(group);
    }
}

void MenuBarActions::applyGroup(const QList<MenuCommand>& group) {
    QList<MenuItemState> states;
    QStringList texts;
    for (MenuCommand command : group) {
        states.append(m_commands.state(command));
        texts.append(states.last().text);
    }
    // The texts go in together so that letters are shared out across the group; the result is
    // matched to the commands by index, so all three lists must keep one order.
    const QStringList shown = text::menuItemTextsWithMnemonics(texts);
    for (qsizetype i = 0; i < group.size(); ++i) {
        QAction* action = m_actions.value(group[i]);
        if (!action)
            continue;
        const MenuItemState& state = states[i];
        action->setText(shown[i]);
        action->setEnabled(state.enabled);
        // setChecked() emits toggled but not triggered, so restoring the mark here does not run
        // the command again through chosen().
        if (action->isCheckable())
            action->setChecked(state.checked);
        if (QAction* swallower = m_swallowers.value(group[i]))
            swallower->setEnabled(!state.enabled);
    }
}

void MenuBarActions::refresh() {
    for (const QList<MenuCommand>& group : std::as_const(m_groups))
        applyGroup(group);
}

} // namespace tolvan
