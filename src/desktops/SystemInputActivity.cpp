/*
 * Asks the X server for its idle time in one blocking round trip and turns milliseconds into
 * seconds, so 1500 becomes 1.5.
 */
#include "desktops/SystemInputActivity.h"

#include "platform/X11Connection.h"

#include <xcb/screensaver.h>

#include <cmath>
#include <cstdlib>

namespace tolvan {

SystemInputActivity::SystemInputActivity(X11Connection& x11)
    : m_x(x11) {}

std::optional<double> SystemInputActivity::secondsSinceLastInput() {
    if (!m_x.isUsable())
        return std::nullopt;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_x.xcb(), &xcb_screensaver_id);
    if (!extension || !extension->present)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    xcb_screensaver_query_info_reply_t* reply =
        xcb_screensaver_query_info_reply(m_x.xcb(), xcb_screensaver_query_info(m_x.xcb(), m_x.root()), &error);
    std::free(error);
    // Waiting for the reply can pull events off the socket into xcb's own queue, where no new
    // socket readiness would announce them.
    m_x.drainSoon();
    if (!reply)
        return std::nullopt;
    const double seconds = reply->ms_since_user_input / 1000.0;
    std::free(reply);
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace tolvan
