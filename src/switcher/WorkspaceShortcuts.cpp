/*
 * Stores the shortcut of each action in the defaults and keeps the matching hot keys registered.
 * Storing and registering are separate steps: a changed shortcut takes effect only when install
 * runs again. That call drops the old hot keys and rebuilds the two problem sets, so they describe
 * the last install, not the stored value of the moment.
 */
#include "switcher/WorkspaceShortcuts.h"

namespace tolvan {

QString WorkspaceShortcuts::rawValue(Action action) {
    switch (action) {
    case Action::openSwitcher:
        break;
    }
    return QStringLiteral("openSwitcher");
}

QString WorkspaceShortcuts::defaultsKey(Action action) {
    return QStringLiteral("workspaceShortcut.") + rawValue(action);
}

// The system's combinations are copied, but the registry is only referenced and must stay valid
// for every later install.
WorkspaceShortcuts::WorkspaceShortcuts(Defaults defaults, const SystemShortcuts& system, HotKeyRegistry& registry)
    : m_defaults(std::move(defaults))
    , m_system(system)
    , m_registry(registry) {}

WorkspaceShortcuts::~WorkspaceShortcuts() {
    for (auto& [action, key] : m_registered)
        key->unregister();
}

std::optional<WorkspaceShortcut> WorkspaceShortcuts::stored(Action action) const {
    const std::optional<QByteArray> data = m_defaults.dataValue(defaultsKey(action));
    // Unreadable data counts the same as no data, so callers fall back to the default shortcut.
    return data ? WorkspaceShortcut::fromJson(*data) : std::nullopt;
}

WorkspaceShortcut WorkspaceShortcuts::shortcut(Action action) const {
    return stored(action).value_or(WorkspaceShortcut::defaultShortcut());
}

void WorkspaceShortcuts::setShortcut(std::optional<WorkspaceShortcut> shortcut, Action action) {
    if (shortcut)
        m_defaults.setData(defaultsKey(action), shortcut->json());
    else
        m_defaults.remove(defaultsKey(action));
}

const GlobalHotKey* WorkspaceShortcuts::registered(Action action) const {
    const auto found = m_registered.find(action);
    return found == m_registered.end() ? nullptr : found->second.get();
}

void WorkspaceShortcuts::install(std::function<void()> handler) {
    // The old hot keys go first, so that an unchanged combination isn't still held by this object
    // when it is requested again.
    for (auto& [action, key] : m_registered)
        key->unregister();
    m_registered.clear();
    m_failedToRegister.clear();
    m_reservedBySystem.clear();

    for (const Action action : {Action::openSwitcher}) {
        const std::optional<WorkspaceShortcut> decoded = stored(action);
        const WorkspaceShortcut chosen = decoded.value_or(WorkspaceShortcut::defaultShortcut());
        // Only a decoded shortcut is tested, as the default has Command. Option with Shift (0xA00)
        // shares no bit with 0x1100, so it is marked failed and never requested.
        if (decoded && (decoded->modifiers & (WorkspaceShortcut::command | WorkspaceShortcut::control)) == 0) {
            m_failedToRegister.insert(action);
            continue;
        }
        // A reserved combination is still registered below, so an action can end up in both sets.
        if (m_system.contains(chosen))
            m_reservedBySystem.insert(action);
        std::unique_ptr<GlobalHotKey> key = GlobalHotKey::create(m_registry, chosen.keyCode, chosen.modifiers, handler);
        if (!key)
            m_failedToRegister.insert(action);
        else
            m_registered[action] = std::move(key);
    }
}

} // namespace tolvan
