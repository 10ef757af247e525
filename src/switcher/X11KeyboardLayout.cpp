/*
 * Keeps an xkbcommon copy of the X server's core keyboard and answers lookups from it: key names,
 * keycodes, the text of an unmodified key and X modifier masks. The constructor sets up XKB, asks
 * for keyboard and keymap notices and calls reload(), which the listener calls again when such a
 * notice comes. The keymap has to be replaced first there, because the plain state and the two
 * cached masks are derived from it. When the setup ends early, the keymap stays null and the
 * lookups that need it return empty results.
 */
#include "switcher/X11KeyboardLayout.h"

#include "platform/X11Connection.h"
#include "switcher/WorkspaceShortcut.h"

// The XKB protocol header names a member "explicit"; it is renamed while the header is read.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <vector>

namespace tolvan {

X11KeyboardLayout::X11KeyboardLayout(X11Connection& connection)
    : m_connection(connection) {
    xcb_connection_t* c = connection.xcb();
    if (!c || !connection.isUsable())
        return;
    std::uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
        return;
    m_firstEvent = firstEvent;
    m_device = xkb_x11_get_core_keyboard_device_id(c);
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (m_device < 0 || !m_context)
        return;
    // Only adds these two notices to what this client selects (Qt selects its own on its connection).
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    xcb_xkb_select_events(c, static_cast<xcb_xkb_device_spec_t>(m_device), events, 0, events, 0xFFFF, 0xFFFF, nullptr);
    m_listener = connection.listen([this](const xcb_generic_event_t& event) {
        // The top bit marks an event sent by another client and is masked off. XKB events share
        // one event code, so the second byte, read next, tells their kind.
        if ((event.response_type & 0x7F) != m_firstEvent)
            return;
        const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
        if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
            reload();
    });
    reload();
}

X11KeyboardLayout::~X11KeyboardLayout() {
    // The listener captures this and calls reload(), so it is removed before the objects it would
    // use are released. The initial 0 means the setup ended before listening began.
    if (m_listener)
        m_connection.stopWatching(m_listener);
    release();
    if (m_context)
        xkb_context_unref(m_context);
}

// Drops the state before the keymap it was made from and nulls both, so a second call does
// nothing. The context is kept, since reload() builds the next keymap with it.
void X11KeyboardLayout::release() {
    if (m_plainState)
        xkb_state_unref(m_plainState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_plainState = nullptr;
    m_keymap = nullptr;
}

void X11KeyboardLayout::reload() {
    xcb_connection_t* c = m_connection.xcb();
    if (!c || !m_context || m_device < 0)
        return;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(m_context, c, m_device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return; // the keymap read before stays
    release();
    m_keymap = keymap;
    // A new state has no modifier or lock active, and none is fed into it later, so
    // unmodifiedText() gets the plain text of a key whatever is held.
    m_plainState = xkb_state_new(keymap);
    m_numLockMask = modifierHolding(XKB_KEY_Num_Lock);
    m_superMask = modifierHolding(XKB_KEY_Super_L);
    // The round trips above can move events from the socket into xcb's own queue, where waiting
    // for the socket to become readable would not notice them.
    m_connection.drainSoon();
}

// Asks the server for its modifier map and returns the bit of the lowest modifier with a key that
// gives the keysym in the first layout at the first level, or 0 when none does or the reply fails.
// It needs m_keymap to be set. With 4 keycodes per modifier, Mod4 (index 6) owns entries 24 to 27,
// and a match there gives 1 << 6 = 0x40.
std::uint16_t X11KeyboardLayout::modifierHolding(std::uint32_t keysym) const {
    xcb_connection_t* c = m_connection.xcb();
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    std::uint16_t mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            // Modifiers with fewer keys than the row has room for are padded with 0, which is no
            // keycode.
            if (keycode == 0)
                continue;
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms);
            for (int s = 0; s < count; ++s)
                if (syms[s] == keysym)
                    mask = static_cast<std::uint16_t>(1u << modifier);
        }
    }
    std::free(reply);
    return mask;
}

std::optional<std::uint32_t> X11KeyboardLayout::keycode(const QByteArray& xkbName) const {
    if (!m_keymap)
        return std::nullopt;
    const xkb_keycode_t code = xkb_keymap_key_by_name(m_keymap, xkbName.constData());
    if (code == XKB_KEYCODE_INVALID)
        return std::nullopt;
    return code;
}

QByteArray X11KeyboardLayout::keyName(std::uint32_t keycode) const {
    if (!m_keymap)
        return {};
    const char* name = xkb_keymap_key_get_name(m_keymap, keycode);
    return name ? QByteArray(name) : QByteArray();
}

QString X11KeyboardLayout::unmodifiedText(std::uint32_t keycode) const {
    if (!m_plainState)
        return {};
    char buffer[64] = {};
    const int length = xkb_state_key_get_utf8(m_plainState, keycode, buffer, sizeof buffer);
    // The returned length is what the whole text needs without its terminator, even when it did
    // not fit. A length of 64 or more therefore means the buffer holds a cut text.
    if (length <= 0 || length >= static_cast<int>(sizeof buffer))
        return {};
    return QString::fromUtf8(buffer, length);
}

// Builds the mask bit by bit: command with shift gives 0x04 | 0x01 = 0x05. No modifiers give a
// mask of 0, which is a value and not the empty result.
std::optional<std::uint16_t> X11KeyboardLayout::xModifiers(std::uint32_t shortcutModifiers) const {
    std::uint16_t mask = 0;
    if (shortcutModifiers & WorkspaceShortcut::command)
        mask |= XCB_MOD_MASK_CONTROL;
    if (shortcutModifiers & WorkspaceShortcut::option)
        mask |= XCB_MOD_MASK_1;
    if (shortcutModifiers & WorkspaceShortcut::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (shortcutModifiers & WorkspaceShortcut::control) {
        // Leaving the bit out would yield the mask of a different, weaker combination, so the
        // whole request is refused.
        if (m_superMask == 0)
            return std::nullopt;
        mask |= m_superMask;
    }
    return mask;
}

} // namespace tolvan
