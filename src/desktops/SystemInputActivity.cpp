#include "desktops/SystemInputActivity.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace tolvan {

struct SystemInputActivity::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_NONE;

    ~Connection() {
        if (xcb)
            xcb_disconnect(xcb);
    }

    bool isBroken() const { return !xcb || xcb_connection_has_error(xcb) != 0; }

    static std::unique_ptr<Connection> open(const QByteArray& displayName) {
        auto c = std::make_unique<Connection>();
        int screen = 0;
        c->xcb = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screen);
        if (c->isBroken())
            return nullptr;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c->xcb, &xcb_screensaver_id);
        if (!extension || !extension->present)
            return nullptr;
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c->xcb));
        for (int i = 0; roots.rem > 0 && i < screen; ++i)
            xcb_screen_next(&roots);
        if (roots.rem <= 0)
            return nullptr;
        c->root = roots.data->root;
        return c;
    }
};

SystemInputActivity::SystemInputActivity(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

SystemInputActivity::~SystemInputActivity() = default;

std::optional<double> SystemInputActivity::secondsSinceLastInput() {
    if (m_x && m_x->isBroken())
        m_x.reset();
    if (!m_x)
        m_x = Connection::open(m_displayName);
    if (!m_x)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    xcb_screensaver_query_info_reply_t* reply =
        xcb_screensaver_query_info_reply(m_x->xcb, xcb_screensaver_query_info(m_x->xcb, m_x->root), &error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    const double seconds = reply->ms_since_user_input / 1000.0;
    std::free(reply);
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace tolvan
