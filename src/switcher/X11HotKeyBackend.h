#pragma once

#include "switcher/GlobalHotKey.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <vector>

namespace tolvan {

class X11Connection;
class X11KeyboardLayout;

// Hot keys as passive key grabs on the root window of the app's shared X connection. A combination is grabbed
// also with Caps Lock, with Num Lock and with both, so it works while a lock is on; a grab another client holds
// already is refused as a whole. A press counts once per physical press: the server's auto-repeat is not a press.
class X11HotKeyBackend final : public HotKeyBackend {
public:
    X11HotKeyBackend(X11Connection& connection, X11KeyboardLayout& layout);
    ~X11HotKeyBackend() override;
    X11HotKeyBackend(const X11HotKeyBackend&) = delete;
    X11HotKeyBackend& operator=(const X11HotKeyBackend&) = delete;

    bool installPressHandler(std::function<void(HotKeyIdentifier, std::uint32_t time)> handler) override;
    bool registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyIdentifier identifier) override;
    void unregisterHotKey(HotKeyIdentifier identifier) override;

private:
    struct Grab {
        HotKeyIdentifier identifier;
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::vector<std::uint16_t> lockVariants;
        bool held = false;
        std::uint32_t releasedAt = 0;
    };
    void handle(const xcb_generic_event_t& event);
    void ungrab(const Grab& grab, std::size_t variants);
    std::uint16_t lockMasks() const;

    X11Connection& m_connection;
    X11KeyboardLayout& m_layout;
    int m_listener = 0;
    std::function<void(HotKeyIdentifier, std::uint32_t)> m_handler;
    std::map<std::uint32_t, Grab> m_grabs;
};

} // namespace tolvan
