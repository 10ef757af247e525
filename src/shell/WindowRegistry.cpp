/*
 * Maps window identifiers to callbacks that show them, each usable only while its owner object
 * exists.
 */
#include "shell/WindowRegistry.h"

namespace tolvan {

void WindowRegistry::add(const QString& identifier, QObject* owner, std::function<void()> show) {
    add(identifier, owner, [show = std::move(show)](std::uint32_t) {
        if (show)
            show();
    });
}

void WindowRegistry::add(const QString& identifier, QObject* owner, std::function<void(std::uint32_t)> show) {
    m_windows.insert(identifier, Entry{owner, std::move(show)});
}

// The entry of a destroyed owner stays in the hash, but its QPointer is null, so it counts as
// absent until add() replaces it.
bool WindowRegistry::contains(const QString& identifier) const {
    const auto it = m_windows.constFind(identifier);
    return it != m_windows.cend() && it->owner;
}

bool WindowRegistry::show(const QString& identifier, std::uint32_t userTime) const {
    const auto it = m_windows.constFind(identifier);
    if (it == m_windows.cend() || !it->owner || !it->show)
        return false;
    it->show(userTime);
    return true;
}

} // namespace tolvan
