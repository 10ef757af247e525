#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// The keyboard as the display server maps it now: which X keycode a named physical key has, the name of a keycode,
// and the text a key types without modifiers. The app's one layout is the X server's keymap, read again when it
// changes; tests hand in a table.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // The X keycode of an XKB key name ("AC01"); none when the keymap has no such key.
    virtual std::optional<std::uint32_t> keycode(const QByteArray& xkbName) const = 0;
    // The XKB key name of an X keycode; empty when the keymap has no such key.
    virtual QByteArray keyName(std::uint32_t keycode) const = 0;
    // The text the key types with no modifier held (empty when it types none).
    virtual QString unmodifiedText(std::uint32_t keycode) const = 0;

    // The layout that key names are read through (none: every key that has no fixed name reads "?").
    static const KeyboardLayout* current();
    static void setCurrent(const KeyboardLayout* layout);
};

} // namespace tolvan
