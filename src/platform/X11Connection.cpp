/*
 * Talks to the X server over xcb, either on Qt's connection or on one it opens itself, to read
 * root properties, ask the window manager for window changes and pass on events. Events come in
 * through Qt's native event filter or through drainEvents, and both lead to handleEvent, which
 * notes the input time, calls the listeners and gathers changed root properties for one posted
 * deliverChanges. Methods that wait for a reply call drainSoon afterwards, because xcb may have
 * queued events while it read the socket. Watches and listeners share one counter for their
 * numbers, and the root's event mask follows whether a watch exists.
 */
#include "platform/X11Connection.h"

#include "base/PostedTask.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// From Xlib, which Qt's xcb platform links; its header is left out for the macros it defines.
extern "C" int XDefaultScreen(Display* display);

namespace tolvan {

namespace {

// xcb allocates replies with malloc, so they must be given back with free and not with delete.
template <typename T> struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter<T>>;

// ICCCM WM_STATE values of a window that the window manager manages.
constexpr std::uint32_t wmStateNormal = 1;
constexpr std::uint32_t wmStateIconic = 3;
// _NET_WM_STATE actions and the source of a request from an ordinary application.
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
constexpr std::uint32_t sourceApplication = 1;

} // namespace

// The cast gives null without an application or with one that has no GUI, and nativeInterface
// gives null on a platform other than xcb. Each of these cases falls through to a connection of
// its own.
std::unique_ptr<X11Connection> X11Connection::forApplication() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (xcb_connection_t* connection = x11->connection()) {
                const int screen = x11->display() ? XDefaultScreen(x11->display()) : 0;
                // Built with new because the adopting constructor is private, where
                // std::make_unique cannot reach it.
                return std::unique_ptr<X11Connection>(new X11Connection(Adopt{}, connection, screen));
            }
        }
    }
    return std::make_unique<X11Connection>();
}

X11Connection::X11Connection(const QByteArray& displayName) {
    // xcb_connect writes the display's default screen number to m_screen. It returns a connection
    // object even when it fails, so failure shows in xcb_connection_has_error and not as a null
    // pointer.
    m_xcb = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &m_screen);
    initialise();
    if (!isUsable())
        return;
    // Made only for a usable connection of its own; drainSoon takes a missing notifier as a sign
    // that there is nothing to drain.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_xcb), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::drainEvents);
}

X11Connection::X11Connection(Adopt, xcb_connection_t* connection, int screen)
    : m_xcb(connection)
    , m_adopted(true)
    , m_screen(screen) {
    initialise();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Connection::~X11Connection() {
    // The application may already be gone when this object is destroyed, and then there is no
    // filter list to leave.
    if (m_adopted && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // With the watches emptied first, updateRootSelection sees that none is wanted and puts the
    // root's earlier event mask back. This matters on Qt's connection, which lives on after this
    // object.
    m_watches.clear();
    updateRootSelection();
    // The notifier watches the connection's socket, which closes with the connection.
    delete m_notifier;
    if (m_hasEwmh)
        xcb_ewmh_connection_wipe(&m_ewmh);
    // An adopted connection belongs to Qt and stays open. One of its own is closed even after a
    // failed connect, since xcb still allocated it.
    if (m_xcb && !m_adopted)
        xcb_disconnect(m_xcb);
}

// Finds the root window and the EWMH atoms. Each early return leaves m_root or m_hasEwmh at its
// empty value, which isUsable then reports as not usable.
void X11Connection::initialise() {
    if (!m_xcb || xcb_connection_has_error(m_xcb) != 0)
        return;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
    // The screens come as a list that can only be walked: screen 0 takes no step, screen 1 takes
    // one. If the list ends before m_screen is reached, rem is 0 and no root is taken.
    for (int i = 0; roots.rem > 0 && i < m_screen; ++i)
        xcb_screen_next(&roots);
    if (roots.rem <= 0)
        return;
    m_root = roots.data->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(m_xcb, &m_ewmh);
    m_hasEwmh = xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr) == 1;
    // Known already when Qt has asked for it on its connection.
    if (const xcb_query_extension_reply_t* input = xcb_get_extension_data(m_xcb, &xcb_input_id);
        input && input->present)
        m_xinputOpcode = input->major_opcode;
    // isManaged passes m_screen to the EWMH helpers, which use it as an index into their
    // per-screen data. With nb_screens 1 only screen 0 is in range; a higher number gives the EWMH
    // data up.
    if (m_hasEwmh && m_screen >= m_ewmh.nb_screens) {
        xcb_ewmh_connection_wipe(&m_ewmh);
        m_hasEwmh = false;
    }
}

bool X11Connection::isUsable() const {
    return m_xcb && xcb_connection_has_error(m_xcb) == 0 && m_hasEwmh && m_root != XCB_NONE;
}

xcb_atom_t X11Connection::atom(const QByteArray& name) {
    // Looked up before the connection is checked, so a remembered name costs no round trip.
    if (const auto known = m_atoms.constFind(name); known != m_atoms.cend())
        return *known;
    // The request holds the name's length in 16 bits, so a longer name would be cut by the cast
    // below.
    if (!isUsable() || name.isEmpty() || name.size() > 0xFFFF)
        return XCB_NONE;
    // The 0 is only_if_exists: a name the server does not know yet is created instead of being
    // answered with XCB_NONE.
    const auto cookie = xcb_intern_atom(m_xcb, 0, static_cast<std::uint16_t>(name.size()), name.constData());
    XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_xcb, cookie, nullptr));
    drainSoon();
    if (!reply)
        return XCB_NONE;
    // Only an answer is remembered; after a failed request the next call asks again.
    m_atoms.insert(name, reply->atom);
    return reply->atom;
}

std::optional<X11Connection::Property> X11Connection::rootProperty(xcb_atom_t property, std::uint32_t maximumLength) {
    if (!isUsable() || property == XCB_NONE)
        return std::nullopt;
    // The first 0 keeps the property in place after reading, the second starts at its beginning. A
    // value longer than maximumLength units is cut there without notice to the caller.
    const auto cookie = xcb_get_property(m_xcb, 0, m_root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumLength);
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_xcb, cookie, nullptr));
    drainSoon();
    // The server answers a property that is not set with type XCB_NONE. One that is set but empty
    // passes and gives a Property with an empty value.
    if (!reply || reply->type == XCB_NONE)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    // The bytes are copied because the reply that holds them is freed on return.
    return Property{reply->type, reply->format,
                    QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), std::max(length, 0))};
}

std::optional<std::uint32_t> X11Connection::rootCardinal(xcb_atom_t property) {
    // One 32-bit unit is asked for, so of a longer property only the first value is read.
    const std::optional<Property> found = rootProperty(property, 1);
    if (!found || found->type != XCB_ATOM_CARDINAL || found->format != 32 || found->value.size() < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    // Copied byte by byte, since a QByteArray's data carries no promise of being aligned for a
    // 32-bit read.
    std::memcpy(&value, found->value.constData(), sizeof value);
    return value;
}

std::optional<xcb_window_t> X11Connection::activeWindow() {
    // The atom below is filled in only when the EWMH setup succeeded, so this comes before
    // rootProperty's own check.
    if (!m_hasEwmh)
        return std::nullopt;
    const std::optional<Property> found = rootProperty(m_ewmh._NET_ACTIVE_WINDOW, 1);
    if (!found || found->format != 32 || found->value.size() < 4)
        return std::nullopt;
    std::uint32_t window = 0;
    std::memcpy(&window, found->value.constData(), sizeof window);
    return window;
}

int X11Connection::watchRootProperty(xcb_atom_t property, std::function<void()> handler) {
    if (!isUsable() || property == XCB_NONE || !handler)
        return 0;
    // Counted up before use, so the first number is 1 and 0 stays free to mean failure. listen
    // draws from the same counter, which lets stopWatching take either kind of number.
    const int number = ++m_lastNumber;
    m_watches.emplace(number, Watch{property, std::move(handler)});
    // Must follow the insertion, because the selection is decided by whether m_watches is empty.
    updateRootSelection();
    return number;
}

int X11Connection::listen(std::function<void(const xcb_generic_event_t&)> listener) {
    if (!isUsable() || !listener)
        return 0;
    const int number = ++m_lastNumber;
    m_listeners.emplace(number, std::move(listener));
    return number;
}

void X11Connection::stopWatching(int number) {
    m_listeners.erase(number);
    // Listeners do not influence the root's event mask, so only a removed watch can change it.
    if (m_watches.erase(number) > 0)
        updateRootSelection();
}

// Selects property changes on the root with the first watch and takes them away with the last.
// m_rootMaskBefore holds a value exactly while a selection is in force, so it is both the saved
// mask and the flag for it.
void X11Connection::updateRootSelection() {
    if (!isUsable())
        return;
    const bool wanted = !m_watches.empty();
    // Already as wanted: a second watch, or the removal of one of two, sends nothing to the
    // server.
    if (wanted == m_rootMaskBefore.has_value())
        return;
    if (!wanted) {
        const std::uint32_t mask = *m_rootMaskBefore;
        m_rootMaskBefore.reset();
        // If property changes were selected before the first watch, nothing was added and nothing
        // is taken away.
        if ((mask & XCB_EVENT_MASK_PROPERTY_CHANGE) == 0) {
            xcb_change_window_attributes(m_xcb, m_root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(m_xcb);
        }
        return;
    }
    // Another part of the same client (Qt, on its connection) may have selected events on the root already; ours
    // are added to them and taken away again without touching theirs.
    const auto cookie = xcb_get_window_attributes(m_xcb, m_root);
    XReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(m_xcb, cookie, nullptr));
    drainSoon();
    const std::uint32_t before = attributes ? attributes->your_event_mask : std::uint32_t{XCB_EVENT_MASK_NO_EVENT};
    m_rootMaskBefore = before;
    if ((before & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0)
        return;
    // Setting the event mask replaces this client's whole mask, so the earlier bits have to be
    // sent along. For example, 0x20000 (structure changes) becomes 0x420000 with the property bit
    // 0x400000.
    const std::uint32_t mask = before | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Waited for: once the watch is set up, a change any client makes is heard (a request only flushed may be
    // handled after another client's change that came later).
    if (xcb_generic_error_t* error =
            xcb_request_check(m_xcb, xcb_change_window_attributes_checked(m_xcb, m_root, XCB_CW_EVENT_MASK, &mask)))
        std::free(error);
    drainSoon();
}

void X11Connection::sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data) {
    if (!isUsable() || type == XCB_NONE)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // The two masks address the clients that selected substructure events on the root, among them
    // the window manager, which holds the redirect.
    xcb_send_event(m_xcb, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // No reply is awaited here, so without a flush the request could stay in xcb's output buffer.
    xcb_flush(m_xcb);
}

// Reads up to 1024 atoms of a window's list property; an unset property, another type or a failed
// request gives an empty list. It does not check the connection, so callers call isUsable first.
std::vector<xcb_atom_t> X11Connection::atomsOf(xcb_window_t window, xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(m_xcb, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_xcb, cookie, nullptr));
    drainSoon();
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return atoms;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
    atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    return atoms;
}

// Takes a window as managed when its WM_STATE is normal or iconic, or when the root's client list
// names it. Either sign is enough. Callers check isUsable first.
bool X11Connection::isManaged(xcb_window_t window) {
    const xcb_atom_t wmState = atom(QByteArrayLiteral("WM_STATE"));
    const auto stateCookie = xcb_get_property(m_xcb, 0, window, wmState, wmState, 0, 2);
    // Both requests go out before either reply is awaited, so the two answers cost one wait.
    const auto clientsCookie = xcb_ewmh_get_client_list(&m_ewmh, m_screen);
    XReply<xcb_get_property_reply_t> state(xcb_get_property_reply(m_xcb, stateCookie, nullptr));
    bool managed = false;
    if (state && state->type == wmState && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4) {
        const std::uint32_t value = *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get()));
        managed = value == wmStateNormal || value == wmStateIconic;
    }
    xcb_ewmh_get_windows_reply_t clients{};
    if (xcb_ewmh_get_client_list_reply(&m_ewmh, clientsCookie, &clients, nullptr) == 1) {
        managed = managed || std::find(clients.windows, clients.windows + clients.windows_len, window) !=
                                 clients.windows + clients.windows_len;
        xcb_ewmh_get_windows_reply_wipe(&clients);
    }
    drainSoon();
    return managed;
}

void X11Connection::setWindowStates(xcb_window_t window, WindowStates states, bool on) {
    if (!isUsable() || window == XCB_NONE || !states)
        return;
    std::vector<xcb_atom_t> atoms;
    if (states & WindowState::above)
        atoms.push_back(m_ewmh._NET_WM_STATE_ABOVE);
    if (states & WindowState::sticky)
        atoms.push_back(m_ewmh._NET_WM_STATE_STICKY);
    if (states & WindowState::skipTaskbar)
        atoms.push_back(m_ewmh._NET_WM_STATE_SKIP_TASKBAR);
    if (states & WindowState::skipPager)
        atoms.push_back(m_ewmh._NET_WM_STATE_SKIP_PAGER);

    // A window the window manager has not taken on names its states itself; a managed one asks the window
    // manager. The request is sent in both cases, for a window that is being taken on just now.
    const bool managed = isManaged(window);
    if (!managed) {
        // The property is replaced as a whole, so the states already in it are read first and
        // those not asked about are written back. A state is added only when missing, which avoids
        // duplicates.
        std::vector<xcb_atom_t> current = atomsOf(window, m_ewmh._NET_WM_STATE);
        for (const xcb_atom_t state : atoms) {
            const bool has = std::find(current.begin(), current.end(), state) != current.end();
            if (on && !has)
                current.push_back(state);
            if (!on && has)
                current.erase(std::remove(current.begin(), current.end(), state), current.end());
        }
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, m_ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(current.size()), current.data());
    }
    // One request carries at most two states.
    for (std::size_t i = 0; i < atoms.size(); i += 2) {
        const xcb_atom_t second = i + 1 < atoms.size() ? atoms[i + 1] : xcb_atom_t{XCB_NONE};
        sendToRoot(window, m_ewmh._NET_WM_STATE, {on ? stateAdd : stateRemove, atoms[i], second, sourceApplication, 0});
    }
    // Leaving every desktop means staying on the one the user is on.
    if (states & WindowState::sticky)
        setDesktop(window, on ? std::optional(allDesktops) : rootCardinal(m_ewmh._NET_CURRENT_DESKTOP), managed);
    // Needed for setDesktop's path that only deletes a property, which sends no message and so
    // does not flush.
    xcb_flush(m_xcb);
}

// Follows the same split as setWindowStates: an unmanaged window gets its property written
// directly, and the message is sent in both cases. Without a desktop the property of an unmanaged
// window is removed and no message is sent.
void X11Connection::setDesktop(xcb_window_t window, std::optional<std::uint32_t> desktop, bool managed) {
    if (!managed) {
        if (desktop)
            xcb_ewmh_set_wm_desktop(&m_ewmh, window, *desktop);
        else
            xcb_delete_property(m_xcb, window, m_ewmh._NET_WM_DESKTOP);
    }
    if (desktop)
        sendToRoot(window, m_ewmh._NET_WM_DESKTOP, {*desktop, sourceApplication, 0, 0, 0});
}

bool X11Connection::moveToCurrentDesktop(xcb_window_t window) {
    if (!isUsable() || window == XCB_NONE)
        return false;
    const std::optional<std::uint32_t> current = rootCardinal(m_ewmh._NET_CURRENT_DESKTOP);
    const std::optional<std::uint32_t> desktop = desktopOf(window);
    // A window without a readable desktop is left alone, as there is nothing to compare with the
    // current one.
    if (!current || !desktop || *desktop == *current || *desktop == allDesktops)
        return false;
    sendToRoot(window, m_ewmh._NET_WM_DESKTOP, {*current, sourceApplication, 0, 0, 0});
    // True means that the request was sent; the window manager decides about it later.
    return true;
}

void X11Connection::requestActivation(xcb_window_t window, std::uint32_t userTime) {
    if (!isUsable() || window == XCB_NONE)
        return;
    // The third value is the asking application's own active window; XCB_NONE says that it names
    // none.
    sendToRoot(window, m_ewmh._NET_ACTIVE_WINDOW, {sourceApplication, userTime, XCB_NONE, 0, 0});
}

// Waits for a reply without checking the connection; callers check isUsable first.
std::optional<std::uint32_t> X11Connection::desktopOf(xcb_window_t window) {
    std::uint32_t desktop = 0;
    const bool has =
        xcb_ewmh_get_wm_desktop_reply(&m_ewmh, xcb_ewmh_get_wm_desktop(&m_ewmh, window), &desktop, nullptr) == 1;
    drainSoon();
    return has ? std::optional(desktop) : std::nullopt;
}

WindowStates X11Connection::windowStates(xcb_window_t window) {
    WindowStates states;
    if (!isUsable() || window == XCB_NONE)
        return states;
    for (const xcb_atom_t state : atomsOf(window, m_ewmh._NET_WM_STATE)) {
        if (state == m_ewmh._NET_WM_STATE_ABOVE)
            states |= WindowState::above;
        else if (state == m_ewmh._NET_WM_STATE_STICKY)
            states |= WindowState::sticky;
        else if (state == m_ewmh._NET_WM_STATE_SKIP_TASKBAR)
            states |= WindowState::skipTaskbar;
        else if (state == m_ewmh._NET_WM_STATE_SKIP_PAGER)
            states |= WindowState::skipPager;
    }
    // A window can be on every desktop without carrying the sticky state, so its desktop counts
    // too. An empty optional never equals allDesktops.
    if (desktopOf(window) == allDesktops)
        states |= WindowState::sticky;
    return states;
}

void X11Connection::sync() {
    if (!m_xcb || xcb_connection_has_error(m_xcb) != 0)
        return;
    // The focus itself is of no interest: the server handles a connection's requests in order, so
    // any reply proves that the earlier ones are done. It needs no EWMH, hence the check of the
    // connection alone.
    std::free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
    drainSoon();
}

void X11Connection::drainSoon() {
    // Qt reads its connection's events itself, also those that came while a reply was awaited.
    if (m_adopted || m_drainPosted || !m_notifier)
        return;
    // Several round trips in a row, as in setWindowStates, lead to one posted drain. Posting it
    // also keeps listeners from running in the middle of the method that waited.
    m_drainPosted = true;
    postCall(this, [this] { drainEvents(); });
}

void X11Connection::drainEvents() {
    // Cleared before the events are handled, so a listener that makes a round trip can post the
    // next drain.
    m_drainPosted = false;
    if (!m_xcb || xcb_connection_has_error(m_xcb) != 0) {
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
        // The event is freed right after this call, so a listener that needs it later must copy
        // it.
        handleEvent(*event);
        std::free(event);
    }
    // The loss of the server may show only while polling, so it is checked again after the loop.
    if (xcb_connection_has_error(m_xcb) != 0 && m_notifier)
        m_notifier->setEnabled(false);
}

bool X11Connection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (message && eventType == QByteArrayLiteral("xcb_generic_event_t"))
        handleEvent(*static_cast<const xcb_generic_event_t*>(message));
    // False lets Qt go on handling the event; true would take it away from the application's
    // windows.
    return false;
}

std::uint32_t X11Connection::laterTime(std::uint32_t a, std::uint32_t b) {
    if (a == 0 || b == 0)
        return a == 0 ? b : a;
    // The unsigned difference read as signed survives the wrap: for a = 0xFFFFFFF0 and b = 0x10 it
    // is 32, so b is later; with the two swapped it is -32, so a is. This holds for times less
    // than half the range apart, about 24.8 days.
    return static_cast<std::int32_t>(b - a) > 0 ? b : a;
}

void X11Connection::noteInputTime(const xcb_generic_event_t& event) {
    std::uint32_t time = 0;
    // The top bit marks an event sent by another client with SendEvent; masking it off leaves the
    // type.
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        // Key and button events of the core protocol share one layout, so one cast reads the time
        // of all four.
        time = reinterpret_cast<const xcb_key_press_event_t&>(event).time;
        break;
    case XCB_GE_GENERIC: {
        // The toolkit reads the pointer of its windows through XInput 2; raw events (presses anywhere) do not count.
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        // Event type numbers of generic events have a meaning only within their extension, so the
        // opcode is compared before they are read.
        if (m_xinputOpcode == 0 || generic.extension != m_xinputOpcode)
            break;
        switch (generic.event_type) {
        case XCB_INPUT_KEY_PRESS:
        case XCB_INPUT_KEY_RELEASE:
        case XCB_INPUT_BUTTON_PRESS:
        case XCB_INPUT_BUTTON_RELEASE:
        case XCB_INPUT_TOUCH_BEGIN:
            time = reinterpret_cast<const xcb_input_button_press_event_t&>(event).time;
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    // For other events time is still 0, which laterTime ignores, so the newest time stays.
    m_newestInputTime = laterTime(m_newestInputTime, time);
}

void X11Connection::handleEvent(const xcb_generic_event_t& event) {
    // Done first, so a listener that asks for newestInputTime already gets this event's time.
    noteInputTime(event);
    std::vector<int> numbers;
    numbers.reserve(m_listeners.size());
    for (const auto& [number, listener] : m_listeners)
        numbers.push_back(number);
    // Runs over a copy of the numbers, since a listener may add or stop listeners. One stopped
    // meanwhile is no longer found and is skipped; one added meanwhile starts with the next event.
    for (const int number : numbers) {
        const auto found = m_listeners.find(number);
        if (found == m_listeners.end())
            continue;
        // A copy, because a listener that stops itself would otherwise destroy the function while
        // it runs.
        const auto listener = found->second;
        listener(event);
    }
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window != m_root)
        return;
    const bool watched = std::any_of(m_watches.begin(), m_watches.end(),
                                     [&](const auto& entry) { return entry.second.property == notify.atom; });
    if (!watched)
        return;
    // A set, so three changes of one property before the delivery count as one. The handlers run
    // from the posted call and not from within event reading.
    m_changed.insert(notify.atom);
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    postCall(this, [this] { deliverChanges(); });
}

void X11Connection::deliverChanges() {
    m_deliveryPosted = false;
    std::set<xcb_atom_t> changed;
    // Flag and set are emptied before any handler runs, so a change noted meanwhile posts a new
    // delivery instead of being lost.
    changed.swap(m_changed);
    std::vector<int> numbers;
    for (const auto& [number, watch] : m_watches) {
        if (changed.count(watch.property) > 0)
            numbers.push_back(number);
    }
    // As with the listeners, each watch is looked up again and its handler copied, so a handler
    // may stop any watch, its own included.
    for (const int number : numbers) {
        const auto found = m_watches.find(number);
        if (found == m_watches.end())
            continue;
        const auto handler = found->second.handler;
        handler();
    }
}

} // namespace tolvan
