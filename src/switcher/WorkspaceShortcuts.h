#pragma once

#include "platform/Defaults.h"
#include "switcher/GlobalHotKey.h"
#include "switcher/SystemShortcuts.h"
#include "switcher/WorkspaceShortcut.h"

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tolvan {

// The app's global shortcuts: the key combination that opens the desktop switcher, where it is stored, its
// registration as a hot key, and what went wrong with it: not registered (it lacks Command and Control, or
// another client holds it) or a combination the system uses.
class WorkspaceShortcuts {
public:
    enum class Action { openSwitcher };
    static QString rawValue(Action action);
    // The defaults key of an action's shortcut: "workspaceShortcut.openSwitcher".
    static QString defaultsKey(Action action);

    WorkspaceShortcuts(Defaults defaults, const SystemShortcuts& system, HotKeyRegistry& registry);
    ~WorkspaceShortcuts();
    WorkspaceShortcuts(const WorkspaceShortcuts&) = delete;
    WorkspaceShortcuts& operator=(const WorkspaceShortcuts&) = delete;

    // Ends every registration, then registers each action's shortcut again with the handler, and works out both
    // sets afresh.
    void install(std::function<void()> handler);
    // The stored shortcut, or the default when nothing usable is stored.
    WorkspaceShortcut shortcut(Action action) const;
    // Stores the shortcut (nothing: removes it). Registers nothing until the next install.
    void setShortcut(std::optional<WorkspaceShortcut> shortcut, Action action);

    const QSet<Action>& failedToRegister() const { return m_failedToRegister; }
    const QSet<Action>& reservedBySystem() const { return m_reservedBySystem; }
    const SystemShortcuts& system() const { return m_system; }
    Defaults& defaults() { return m_defaults; }
    // The live hot key of an action, or null.
    const GlobalHotKey* registered(Action action) const;

private:
    std::optional<WorkspaceShortcut> stored(Action action) const;

    Defaults m_defaults;
    SystemShortcuts m_system;
    HotKeyRegistry& m_registry;
    std::map<Action, std::unique_ptr<GlobalHotKey>> m_registered;
    QSet<Action> m_failedToRegister;
    QSet<Action> m_reservedBySystem;
};

inline size_t qHash(WorkspaceShortcuts::Action action, size_t seed = 0) {
    return ::qHash(WorkspaceShortcuts::rawValue(action), seed);
}

} // namespace tolvan
