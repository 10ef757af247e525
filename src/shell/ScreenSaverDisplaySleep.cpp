/*
 * Turns X screen saver events into sleep and wake signals: the constructor selects them on the
 * root window and registers a listener, which handle() serves until the destructor removes it.
 */
#include "shell/ScreenSaverDisplaySleep.h"

#include "platform/X11Connection.h"

#include <xcb/screensaver.h>

namespace tolvan {

ScreenSaverDisplaySleep::ScreenSaverDisplaySleep(X11Connection& connection, QObject* parent)
    : DisplaySleepNotices(parent)
    , m_connection(connection) {
    xcb_connection_t* c = m_connection.xcb();
    if (!m_connection.isUsable() || !c)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return;
    // The server assigns extension event codes at run time, so handle() needs this base to
    // recognise the notice.
    m_firstEvent = extension->first_event;
    xcb_screensaver_select_input(c, m_connection.root(), XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    xcb_flush(c);
    m_listener = m_connection.listen([this](const xcb_generic_event_t& event) { handle(event); });
}

ScreenSaverDisplaySleep::~ScreenSaverDisplaySleep() {
    if (m_listener != 0)
        m_connection.stopWatching(m_listener);
}

void ScreenSaverDisplaySleep::handle(const xcb_generic_event_t& event) {
    // The top bit marks an event sent by another client; it is masked off so that only the code is
    // compared.
    if ((event.response_type & 0x7f) != m_firstEvent + XCB_SCREENSAVER_NOTIFY)
        return;
    const auto& notice = reinterpret_cast<const xcb_screensaver_notify_event_t&>(event);
    // The saver's other states, cycle and disabled, emit nothing.
    if (notice.state == XCB_SCREENSAVER_STATE_ON)
        emit displaysSlept();
    else if (notice.state == XCB_SCREENSAVER_STATE_OFF)
        emit displaysWoke();
}

} // namespace tolvan
