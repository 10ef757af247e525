/*
 * Starts a private Xvfb server and talks to X displays through a plain XCB client. Most XClient
 * methods that change something end in sync, which waits until the server has handled the request
 * and then drains the event queue, counting desktop switch requests on the way. actAsWindowManager
 * is built from these methods. Apart from the destructor, they use the connection without checking
 * it, so they need a client whose connection succeeded.
 */
#include "support/X11Fixtures.h"

#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tolvan::test {

bool displayOpens(const QByteArray& displayName) {
    // An empty name stands for DISPLAY; without either there is nothing to try.
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error must be asked for, and the
    // object released in both cases.
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// Ends with either a display name or a reason why there is none.
BareXServer::BareXServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_reason = QStringLiteral("Xvfb is not installed");
        return;
    }
    // -displayfd 1: Xvfb picks a free display and writes its number to standard output. -noreset: the cases
    // connect one after another, and a server that resets when its last client leaves may refuse the next one.
    m_process.setProgram(xvfb);
    m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_reason = QStringLiteral("Xvfb did not start");
        return;
    }
    QByteArray out;
    // The number may arrive in pieces, so reading goes on until the newline, until the server
    // exits or until 10 seconds pass without output.
    while (!out.contains('\n') && m_process.state() == QProcess::Running) {
        if (!m_process.waitForReadyRead(10000))
            break;
        out += m_process.readAllStandardOutput();
    }
    // Output of "99\n" becomes the display name ":99"; empty output fails the number check.
    const QByteArray number = out.trimmed();
    bool isNumber = false;
    number.toInt(&isNumber);
    if (!isNumber) {
        m_reason = QStringLiteral("Xvfb did not report its display");
        return;
    }
    m_displayName = ":" + number;
}

BareXServer::~BareXServer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A polite stop first lets Xvfb remove its lock file and socket; it is killed only if it is
    // still running after 5 seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

XClient::XClient(const QByteArray& displayName) {
    // Receives the screen number from the display name, such as 1 for ":0.1".
    int screen = 0;
    m_c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screen);
    if (xcb_connection_has_error(m_c)) {
        xcb_disconnect(m_c);
        // Null marks a failed connection and keeps the destructor from disconnecting twice.
        m_c = nullptr;
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    // Walks from the first screen to the chosen one, whose root window is used from here on.
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&roots);
    m_root = roots.data->root;
    // Requests to the window manager are sent to the root window; a substructure listener sees them too.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    sync();
}

XClient::~XClient() {
    if (m_c)
        xcb_disconnect(m_c);
}

xcb_atom_t XClient::atom(const char* name) {
    // The 0 asks the server to create the atom if it does not exist yet. Every call is a round
    // trip, as nothing is cached.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

void XClient::sync() {
    // The server handles a client's requests in order, so once this reply is here all earlier
    // requests are done and the events they caused for this client have arrived. The focus itself
    // is of no interest.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    readEvents();
}

void XClient::readEvents() {
    const xcb_atom_t currentDesktop = atom("_NET_CURRENT_DESKTOP");
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        // The top bit marks events sent by another client with SendEvent. Window manager requests
        // come that way, so the bit is masked off before comparing.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == currentDesktop)
                ++m_desktopRequests;
        }
        std::free(event);
    }
}

// The total since the client connected; it is not reset, so compare two readings to see what one
// step caused.
int XClient::desktopRequests() {
    sync();
    return m_desktopRequests;
}

// The window starts unmapped, so it does not show until map is called. With override-redirect set,
// window managers leave it alone.
xcb_window_t XClient::createWindow(bool overrideRedirect) {
    const xcb_window_t window = xcb_generate_id(m_c);
    const std::uint32_t values[] = {overrideRedirect ? 1u : 0u};
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 10, 10, 120, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    sync();
    return window;
}

// X has no request for the current time, but a PropertyNotify event carries it. A throwaway window
// therefore watches its own properties, one of them is written, and the time is read from the
// resulting event.
std::uint32_t XClient::serverTime() {
    const xcb_window_t window = xcb_generate_id(m_c);
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    const char stamp = 0;
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, &stamp);
    xcb_flush(m_c);
    std::uint32_t time = 0;
    // The wait ends with null when the connection breaks, and the result is then 0.
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
        // Checks the window too, so that a property change elsewhere does not supply the time.
        const bool found = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                           reinterpret_cast<xcb_property_notify_event_t*>(event)->window == window;
        if (found)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (found)
            break;
    }
    xcb_destroy_window(m_c, window);
    xcb_flush(m_c);
    return time;
}

void XClient::map(xcb_window_t window) {
    xcb_map_window(m_c, window);
    sync();
}

void XClient::destroy(xcb_window_t window) {
    xcb_destroy_window(m_c, window);
    sync();
}

void XClient::setCardinal(xcb_window_t window, const char* property, std::uint32_t value) {
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32, 1, &value);
    sync();
}

void XClient::setWindow(xcb_window_t window, const char* property, xcb_window_t value) {
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_WINDOW, 32, 1, &value);
    sync();
}

// Replaces the whole list held by the property, so names set earlier must be passed again to be
// kept.
void XClient::setAtoms(xcb_window_t window, const char* property, const std::vector<const char*>& names) {
    std::vector<xcb_atom_t> atoms;
    for (const char* name : names)
        atoms.push_back(atom(name));
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    sync();
}

std::optional<std::uint32_t> XClient::cardinal(xcb_window_t window, const char* property) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, atom(property), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<std::uint32_t> value;
    // A missing property or one of another type comes back without data, so the length check turns
    // both into no value.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// Looks for two signs of a window manager: a WM_STATE property on the window, then the window's
// presence in the root's _NET_CLIENT_LIST. The second is asked only when the first does not settle
// it.
bool XClient::isManaged(xcb_window_t window) {
    const xcb_atom_t wmState = atom("WM_STATE");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, wmState, wmState, 0, 2), nullptr);
    bool managed = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        const std::uint32_t state = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // In ICCCM terms 1 is the normal and 3 the iconic state; a withdrawn window, 0, does not
        // count as managed.
        managed = state == 1 || state == 3;
    }
    std::free(reply);
    if (managed)
        return true;
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    reply =
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, m_root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // The length is in bytes and each window id takes four: 12 bytes are 3 windows.
        const int count = xcb_get_property_value_length(reply) / 4;
        managed = std::find(windows, windows + count, window) != windows + count;
    }
    std::free(reply);
    return managed;
}

bool XClient::isViewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
    // Viewable means that the window and all its ancestors are mapped. A window that no longer
    // exists gives no reply and so counts as not viewable.
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// Only publishes the properties of a window manager. The check window names itself and the root
// names it as well, which is how EWMH clients tell a running window manager from a stale root
// property. The current desktop changes afterwards only when some client writes it.
void XClient::actAsWindowManager(std::uint32_t desktops, std::uint32_t current) {
    m_checkWindow = createWindow();
    setWindow(m_checkWindow, "_NET_SUPPORTING_WM_CHECK", m_checkWindow);
    setWindow(m_root, "_NET_SUPPORTING_WM_CHECK", m_checkWindow);
    setAtoms(m_root, "_NET_SUPPORTED", {"_NET_CURRENT_DESKTOP", "_NET_NUMBER_OF_DESKTOPS", "_NET_WM_DESKTOP"});
    setCardinal(m_root, "_NET_NUMBER_OF_DESKTOPS", desktops);
    setCardinal(m_root, "_NET_CURRENT_DESKTOP", current);
}

} // namespace tolvan::test
