#include "switcher/X11HotKeyBackend.h"

#include "platform/X11Connection.h"
#include "switcher/KeyPositions.h"
#include "switcher/X11KeyboardLayout.h"

#include <cstdlib>

namespace tolvan {

X11HotKeyBackend::X11HotKeyBackend(X11Connection& connection, X11KeyboardLayout& layout)
    : m_connection(connection)
    , m_layout(layout) {}

X11HotKeyBackend::~X11HotKeyBackend() {
    for (const auto& [id, grab] : m_grabs)
        ungrab(grab, grab.lockVariants.size());
    if (m_listener)
        m_connection.stopWatching(m_listener);
}

bool X11HotKeyBackend::installPressHandler(std::function<void(HotKeyIdentifier, std::uint32_t)> handler) {
    if (!m_connection.isUsable())
        return false;
    m_handler = std::move(handler);
    m_listener = m_connection.listen([this](const xcb_generic_event_t& event) { handle(event); });
    return true;
}

std::uint16_t X11HotKeyBackend::lockMasks() const {
    return static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_layout.numLockMask());
}

bool X11HotKeyBackend::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyIdentifier identifier) {
    xcb_connection_t* c = m_connection.xcb();
    if (!c || !m_connection.isUsable() || !m_layout.isUsable())
        return false;
    const std::optional<QByteArray> name = KeyPositions::xkbName(keyCode);
    if (!name)
        return false; // a position outside the table cannot be grabbed
    const std::uint32_t keycode = m_layout.keycode(*name).value_or(0);
    const std::optional<std::uint16_t> mask = m_layout.xModifiers(modifiers);
    if (keycode == 0 || keycode > 255 || !mask)
        return false;
    Grab grab;
    grab.identifier = identifier;
    grab.keycode = static_cast<std::uint8_t>(keycode);
    grab.modifiers = *mask;
    const std::uint16_t numLock = m_layout.numLockMask();
    grab.lockVariants = {0, XCB_MOD_MASK_LOCK};
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK)
        grab.lockVariants.insert(grab.lockVariants.end(),
                                 {numLock, static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK)});
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t locks : grab.lockVariants)
        // Not owner events: the press is always reported to the root, also while one of our windows has focus.
        cookies.push_back(xcb_grab_key_checked(c, 0, m_connection.root(), grab.modifiers | locks, grab.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error); // BadAccess: another client holds this combination
            refused = true;
        }
    }
    if (refused) {
        // Release the variants we got (a refused one is not ours, and ungrabbing it releases nothing of the other
        // client's), so nothing of the attempt stays.
        ungrab(grab, cookies.size());
        m_connection.drainSoon();
        return false;
    }
    m_grabs[identifier.id] = std::move(grab);
    m_connection.drainSoon();
    return true;
}

void X11HotKeyBackend::ungrab(const Grab& grab, std::size_t variants) {
    xcb_connection_t* c = m_connection.xcb();
    if (!c)
        return;
    for (std::size_t i = 0; i < variants && i < grab.lockVariants.size(); ++i)
        xcb_ungrab_key(c, grab.keycode, m_connection.root(), grab.modifiers | grab.lockVariants[i]);
    xcb_flush(c);
}

void X11HotKeyBackend::unregisterHotKey(HotKeyIdentifier identifier) {
    const auto found = m_grabs.find(identifier.id);
    if (found == m_grabs.end())
        return;
    ungrab(found->second, found->second.lockVariants.size());
    m_grabs.erase(found);
}

void X11HotKeyBackend::handle(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (key.event != m_connection.root())
        return;
    const std::uint16_t modifiers = key.state & 0xFF & ~lockMasks();
    for (auto& [id, grab] : m_grabs) {
        if (grab.keycode != key.detail)
            continue;
        if (type == XCB_KEY_RELEASE) {
            grab.held = false;
            grab.releasedAt = key.time;
            continue;
        }
        if (modifiers != grab.modifiers)
            continue;
        // A held key repeats its press: with detectable auto-repeat without a release between, else as a release
        // and a press at the same server time.
        const bool repeat = grab.held || (grab.releasedAt != 0 && grab.releasedAt == key.time);
        grab.held = true;
        if (repeat || !m_handler)
            continue;
        m_handler(grab.identifier, key.time);
    }
}

} // namespace tolvan
