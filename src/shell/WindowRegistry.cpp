#include "shell/WindowRegistry.h"

namespace tolvan {

void WindowRegistry::add(const QString& identifier, QObject* owner, std::function<void()> show) {
    m_windows.insert(identifier, Entry{owner, std::move(show)});
}

bool WindowRegistry::contains(const QString& identifier) const {
    const auto it = m_windows.constFind(identifier);
    return it != m_windows.cend() && it->owner;
}

bool WindowRegistry::show(const QString& identifier) const {
    const auto it = m_windows.constFind(identifier);
    if (it == m_windows.cend() || !it->owner || !it->show)
        return false;
    it->show();
    return true;
}

} // namespace tolvan
