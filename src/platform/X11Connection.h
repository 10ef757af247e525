#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QObject>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QSocketNotifier;

namespace tolvan {

// States of a window that the window manager keeps (EWMH _NET_WM_STATE). Sticky is "shown on every desktop": the
// window's desktop is all of them (_NET_WM_DESKTOP 0xFFFFFFFF, which every EWMH window manager honours), and it
// carries _NET_WM_STATE_STICKY for the window managers that know that state as well.
enum class WindowState : std::uint8_t {
    above = 0x1,
    sticky = 0x2,
    skipTaskbar = 0x4,
    skipPager = 0x8,
};
using WindowStates = QFlags<WindowState>;
Q_DECLARE_OPERATORS_FOR_FLAGS(WindowStates)

// The app's one connection to the X server, shared by everything that speaks X11 (desktops, idle time, the hot
// key, panel states). Every call and every event handler runs on the main thread.
//
// In the app it is Qt's own connection, so a window Qt has just made is known to our requests at once (they travel
// behind Qt's on the same connection). Without a Qt application on X11 (model tests, a display of a test's own)
// it is a connection of its own, read through a socket notifier. Without a display, or once the server has gone,
// every answer is the empty or negative one.
class X11Connection final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Qt's connection when the application is a QGuiApplication on the xcb platform, else one of its own to the
    // display named by DISPLAY.
    static std::unique_ptr<X11Connection> forApplication();
    // A connection of its own to the display (DISPLAY when the name is empty).
    explicit X11Connection(const QByteArray& displayName = {});
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Open, with the atoms every user needs, and the server still there.
    bool isUsable() const;
    // Whether this is the Qt application's connection.
    bool isApplicationConnection() const { return m_adopted; }

    // The raw connection for requests of one user's own (null when it could not be opened). A user that waits for
    // replies calls drainSoon() afterwards.
    xcb_connection_t* xcb() const { return m_xcb; }
    // The EWMH atoms and helpers (null when not usable).
    xcb_ewmh_connection_t* ewmh() { return m_hasEwmh ? &m_ewmh : nullptr; }
    int screen() const { return m_screen; }
    xcb_window_t root() const { return m_root; }

    // The atom of that name, asked once and then remembered; XCB_NONE when not usable.
    xcb_atom_t atom(const QByteArray& name);

    // One property of the root window as the server holds it now.
    struct Property {
        xcb_atom_t type = XCB_NONE;
        std::uint8_t format = 0;
        QByteArray value;
    };
    // Up to maximumLength 32-bit units of the root's property; none when it is not set.
    std::optional<Property> rootProperty(xcb_atom_t property, std::uint32_t maximumLength = 1024);
    // The root's CARDINAL property of one value; none when it is not set or has another type.
    std::optional<std::uint32_t> rootCardinal(xcb_atom_t property);
    // The window the window manager names as active (the root's _NET_ACTIVE_WINDOW); none when it names none or
    // cannot be read.
    std::optional<xcb_window_t> activeWindow();

    // Calls the handler on the main thread after changes of that root property; changes read in one go are one
    // call. Returns the watch's number for stopWatching; 0 when not usable.
    int watchRootProperty(xcb_atom_t property, std::function<void()> handler);
    // Hands every event of the connection to the listener, on the main thread, as it is read. Returns its number.
    int listen(std::function<void(const xcb_generic_event_t&)> listener);
    // Ends a watch or a listener; unknown numbers are ignored.
    void stopWatching(int number);

    // Sends a client message about the window to the root window, as the window manager expects requests.
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data);
    // Asks the window manager to set or clear the states. A window it has not taken on yet carries them in its
    // _NET_WM_STATE property, which the window manager reads when it takes the window on.
    void setWindowStates(xcb_window_t window, WindowStates states, bool on);
    // The states the window has now.
    WindowStates windowStates(xcb_window_t window);
    // The _NET_WM_DESKTOP of a window on every desktop.
    static constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;

    // Asks the window manager to move the window to the desktop shown now, unless it is there or on every desktop
    // already (as a window is brought to the active desktop when its app is asked to show it). False when nothing
    // was asked.
    bool moveToCurrentDesktop(xcb_window_t window);
    // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW from an application) for a user's action
    // at that X server time, so its focus-stealing prevention can weigh it; 0 is "now" as the server knows it.
    void requestActivation(xcb_window_t window, std::uint32_t userTime);

    // The server time of the newest key or button event this connection has read for the app's windows (its own
    // key grabs included); 0 before any. The time a panel the user asked for is activated with.
    std::uint32_t newestInputTime() const { return m_newestInputTime; }
    // The major opcode of the XInput extension (0 when the server has none).
    std::uint8_t xinputOpcode() const { return m_xinputOpcode; }
    // The later of two server times (which wrap around after 49.7 days); 0 counts as no time.
    static std::uint32_t laterTime(std::uint32_t a, std::uint32_t b);

    // Waits until the server has handled every request sent so far.
    void sync();
    // Events that arrive while a reply is awaited wait in the connection's queue, where the socket notifier cannot
    // see them; after a round trip of its own a user posts one drain through this.
    void drainSoon();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Adopt {};
    X11Connection(Adopt, xcb_connection_t* connection, int screen);

    void initialise();
    void drainEvents();
    void handleEvent(const xcb_generic_event_t& event);
    void noteInputTime(const xcb_generic_event_t& event);
    void deliverChanges();
    void updateRootSelection();
    bool isManaged(xcb_window_t window);
    std::vector<xcb_atom_t> atomsOf(xcb_window_t window, xcb_atom_t property);
    std::optional<std::uint32_t> desktopOf(xcb_window_t window);
    void setDesktop(xcb_window_t window, std::optional<std::uint32_t> desktop, bool managed);

    struct Watch {
        xcb_atom_t property = XCB_NONE;
        std::function<void()> handler;
    };

    xcb_connection_t* m_xcb = nullptr;
    bool m_adopted = false;
    int m_screen = 0;
    xcb_window_t m_root = XCB_NONE;
    xcb_ewmh_connection_t m_ewmh{};
    bool m_hasEwmh = false;
    QSocketNotifier* m_notifier = nullptr;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    std::uint8_t m_xinputOpcode = 0;
    std::uint32_t m_newestInputTime = 0;

    int m_lastNumber = 0;
    std::map<int, Watch> m_watches;
    std::map<int, std::function<void(const xcb_generic_event_t&)>> m_listeners;
    std::set<xcb_atom_t> m_changed;
    bool m_deliveryPosted = false;
    bool m_drainPosted = false;
    // The root's event mask of this client before we selected property changes (Qt selects some of its own).
    std::optional<std::uint32_t> m_rootMaskBefore;
};

} // namespace tolvan
