#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

class KeyboardLayout;

// One key combination: a key code (a position on the ANSI keyboard) and a modifier mask (Command 0x100, Shift
// 0x200, Option 0x800, Control 0x1000). On this system Command is the Control key, Option the Alt key and Control
// the Super key.
struct WorkspaceShortcut {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    static constexpr std::uint32_t command = 0x100;
    static constexpr std::uint32_t shift = 0x200;
    static constexpr std::uint32_t option = 0x800;
    static constexpr std::uint32_t control = 0x1000;
    static constexpr std::uint32_t space = 49;

    // Command-Shift-Space, pressed and shown as Ctrl+Shift+Space.
    static WorkspaceShortcut defaultShortcut() { return {space, command | shift}; }

    bool operator==(const WorkspaceShortcut&) const = default;

    // The stored form: compact JSON {"keyCode":…,"modifiers":…}.
    QByteArray json() const;
    // None unless the data is a JSON object whose "keyCode" and "modifiers" are whole numbers that fit in 32 bits.
    static std::optional<WorkspaceShortcut> fromJson(const QByteArray& data);

    // The keys as this desktop writes them (QKeySequence's native text): the keys held for the modifiers in the
    // order Meta, Ctrl, Alt, Shift, each followed by "+", then the key's name: "Ctrl+Shift+Space".
    QString displayText(const KeyboardLayout* layout) const;
    QString displayText() const;
    // The name of a key: the fixed names of Return, Tab, Space, the grave accent and the arrows (Left, Right, Down,
    // Up); any other key as the layout types it without modifiers, upper-cased; "?" when it has no key there, types
    // nothing or types a control character, and for a code wider than 16 bits.
    static QString keyName(std::uint32_t keyCode, const KeyboardLayout* layout);
};

} // namespace tolvan
