#pragma once

#include "switcher/WorkspaceShortcut.h"

#include <QSet>

#include <cstdint>

namespace tolvan {

// The key combinations that the system keeps for itself, which the recorder refuses and the settings warn about.
struct SystemShortcuts {
    struct Reserved {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        bool operator==(const Reserved&) const = default;
    };
    QSet<Reserved> reserved;

    // The 28 combinations of the system (the default shortcut is not among them).
    static const SystemShortcuts& standard();

    // True when a reserved entry has the same key code and exactly the same modifiers.
    bool contains(const WorkspaceShortcut& shortcut) const;
};

inline size_t qHash(const SystemShortcuts::Reserved& reserved, size_t seed = 0) {
    return ::qHash((static_cast<quint64>(reserved.keyCode) << 32) | reserved.modifiers, seed);
}

} // namespace tolvan
