#pragma once

#include "switcher/KeyboardLayout.h"

#include <cstdint>
#include <optional>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace tolvan {

class X11Connection;

// The X server's keyboard through xkbcommon on the app's shared connection: its keymap and the core modifier map,
// read again whenever the server tells of a new keyboard or keymap. Without XKB every lookup answers none.
class X11KeyboardLayout final : public KeyboardLayout {
public:
    explicit X11KeyboardLayout(X11Connection& connection);
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    bool isUsable() const { return m_keymap != nullptr; }

    std::optional<std::uint32_t> keycode(const QByteArray& xkbName) const override;
    QByteArray keyName(std::uint32_t keycode) const override;
    QString unmodifiedText(std::uint32_t keycode) const override;

    // The X modifier mask of a shortcut's modifiers: Command as Control, Option as Alt (Mod1), Control as the
    // modifier holding Super_L, Shift as Shift. None when one of them has no X modifier.
    std::optional<std::uint16_t> xModifiers(std::uint32_t shortcutModifiers) const;
    // The modifier that holds Num_Lock (0 when none does).
    std::uint16_t numLockMask() const { return m_numLockMask; }

    // Reads the keymap and the modifier map again.
    void reload();

private:
    std::uint16_t modifierHolding(std::uint32_t keysym) const;
    void release();

    X11Connection& m_connection;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_plainState = nullptr;
    std::int32_t m_device = -1;
    std::uint8_t m_firstEvent = 0;
    int m_listener = 0;
    std::uint16_t m_numLockMask = 0;
    std::uint16_t m_superMask = 0;
};

} // namespace tolvan
