/*
 * Turns the window manager's root-window properties into a list of desktops, and switches desktops
 * or moves windows by sending a request and then polling until the result shows. readRoot()
 * supplies the raw numbers, describe() makes a description of them, and the spaces helpers answer
 * from that. Apart from the last reported desktop no desktop state is kept, so two calls in a row
 * can see different states. Both coroutines check support first, and after each pause they test a
 * guard pointer before touching the object again.
 */
#include "desktops/X11SpaceProvider.h"

#include "platform/X11Connection.h"

#include <QPointer>
#include <QUuid>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tolvan {

namespace {

// Desktop identifiers are name-based UUIDs in this namespace; it must never change, or every stored binding would
// lose its desktop.
const QUuid desktopNamespace(QStringLiteral("{3b0c7a52-6f0e-4c1b-9a8e-5d2f41c7e9a3}"));

// xcb allocates replies with malloc and leaves them to the caller, so they need free(), not
// delete.
template <typename T> struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter<T>>;

// ICCCM WM_STATE values of a window that the window manager manages.
constexpr std::uint32_t wmStateNormal = 1;
constexpr std::uint32_t wmStateIconic = 3;

} // namespace

struct X11SpaceProvider::RootFacts {
    std::optional<std::uint32_t> count;
    std::optional<std::uint32_t> current;
};

struct X11SpaceProvider::Support {
    bool desktops = false;
    bool windowDesktops = false;
};

struct X11SpaceProvider::WindowFacts {
    bool exists = false;
    bool overrideRedirect = false;
    bool unmapped = true;
    bool managed = false;
    bool sticky = false;
    std::optional<std::uint32_t> desktop;
};

// The WM_STATE atom is looked up once, here. If that yields XCB_NONE, isUsable() stays false for
// this object, even on a working connection.
X11SpaceProvider::X11SpaceProvider(X11Connection& x11, Clock& clock)
    : m_x(x11)
    , m_clock(clock)
    , m_wmState(x11.atom(QByteArrayLiteral("WM_STATE"))) {}

// The watch callback holds a plain this, so the watch has to end before the object does.
X11SpaceProvider::~X11SpaceProvider() {
    stopObservingActiveSpace();
}

// A version 5 UUID is a hash of namespace and name, so index 2 gives the same text on every run.
// The name prefix and the upper-case form must stay as fixed as the namespace. The identity
// belongs to the position, not to what is on the desktop.
QString X11SpaceProvider::desktopUUID(std::uint32_t index) {
    const QByteArray name = QByteArrayLiteral("ewmh-desktop-") + QByteArray::number(index);
    return QUuid::createUuidV5(desktopNamespace, name).toString(QUuid::WithoutBraces).toUpper();
}

QString X11SpaceProvider::displayIdentifier() {
    return QStringLiteral("Main");
}

bool X11SpaceProvider::isUsable() const {
    return m_x.isUsable() && m_wmState != XCB_NONE;
}

X11SpaceProvider::RootFacts X11SpaceProvider::readRoot() const {
    RootFacts facts;
    if (!isUsable())
        return facts;
    facts.count = m_x.rootCardinal(m_x.ewmh()->_NET_NUMBER_OF_DESKTOPS);
    facts.current = m_x.rootCardinal(m_x.ewmh()->_NET_CURRENT_DESKTOP);
    return facts;
}

// Works on numbers already read, without asking the server. Count 4 with current 2 lists indexes 0
// to 3 and marks index 2; with current 4, possible because the two properties are read separately,
// the list stays but no desktop is marked. A missing or zero count gives no display at all.
SpaceDescription X11SpaceProvider::describe(const RootFacts& facts) {
    if (!facts.count || *facts.count == 0)
        return {};
    const std::uint32_t count = std::min(*facts.count, maximumDesktops);
    DescribedDisplay display;
    display.identifier = displayIdentifier();
    display.spaces.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        display.spaces.append(DescribedSpace{desktopUUID(i), i, 0});
    if (facts.current && *facts.current < count)
        display.currentSpace = display.spaces.at(*facts.current);
    return {display};
}

SpaceDescription X11SpaceProvider::description() const {
    return describe(readRoot());
}

// Combines three sources: the atoms the window manager announces, proof that it still runs, and
// the root numbers. windowDesktops is tied to desktops at the end, so placement is not offered
// where desktops are unavailable.
X11SpaceProvider::Support X11SpaceProvider::readSupport() const {
    Support support;
    if (!isUsable())
        return support;
    xcb_ewmh_connection_t* ewmh = m_x.ewmh();
    const auto supportedCookie = xcb_ewmh_get_supported(ewmh, m_x.screen());
    const auto checkCookie = xcb_ewmh_get_supporting_wm_check(ewmh, m_x.root());
    const RootFacts root = readRoot();

    xcb_ewmh_get_atoms_reply_t supported{};
    xcb_generic_error_t* error = nullptr;
    bool announcesDesktops = false;
    if (xcb_ewmh_get_supported_reply(ewmh, supportedCookie, &supported, &error) == 1) {
        const auto announces = [&](xcb_atom_t atom) {
            return std::find(supported.atoms, supported.atoms + supported.atoms_len, atom) !=
                   supported.atoms + supported.atoms_len;
        };
        announcesDesktops = announces(ewmh->_NET_CURRENT_DESKTOP) && announces(ewmh->_NET_NUMBER_OF_DESKTOPS);
        support.windowDesktops = announces(ewmh->_NET_WM_DESKTOP);
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    }
    std::free(error);
    error = nullptr;

    // The properties outlive a window manager that has gone; its check window does not.
    bool isLive = false;
    xcb_window_t checkWindow = XCB_NONE;
    if (xcb_ewmh_get_supporting_wm_check_reply(ewmh, checkCookie, &checkWindow, &error) == 1) {
        std::free(error);
        error = nullptr;
        xcb_window_t confirmed = XCB_NONE;
        // In EWMH the check window carries the same property, naming itself. If the root names
        // window W, W must answer with W; for a destroyed window the request fails and isLive
        // stays false.
        const auto confirmCookie = xcb_ewmh_get_supporting_wm_check(ewmh, checkWindow);
        isLive = xcb_ewmh_get_supporting_wm_check_reply(ewmh, confirmCookie, &confirmed, &error) == 1 &&
                 confirmed == checkWindow;
    }
    std::free(error);
    // Waiting for replies can move events from the socket into xcb's own queue, where a socket
    // notifier no longer announces them, so this comes after the last wait.
    m_x.drainSoon();

    support.desktops = announcesDesktops && isLive && root.count.value_or(0) > 0 && root.current.has_value();
    support.windowDesktops = support.windowDesktops && support.desktops;
    return support;
}

bool X11SpaceProvider::isAvailable() const {
    return readSupport().desktops;
}

bool X11SpaceProvider::canPlaceWindows() const {
    return readSupport().windowDesktops;
}

std::optional<QString> X11SpaceProvider::activeSpaceUUID() const {
    const RootFacts facts = readRoot();
    return spaces::activeSpaceUUID(describe(facts), facts.current);
}

QList<SpaceDisplay> X11SpaceProvider::displays() const {
    return spaces::parseDisplays(description());
}

// A desktop that is already current gives true without any message. Cancelling is noticed only
// after a pause, and it ends the waiting, not the request that has already been sent.
QCoro::Task<bool> X11SpaceProvider::switchToSpace(QString spaceUUID, CancelToken cancel) {
    if (!isAvailable())
        co_return false;
    if (spaces::hasArrived(spaceUUID, activeSpaceUUID(), displays()))
        co_return true;
    const std::optional<SpaceLocation> location = spaces::locateSpace(description(), spaceUUID);
    // The message carries 32-bit fields. A larger number is refused, because the cast would cut it
    // down to the index of another desktop.
    if (!location || location->number > std::numeric_limits<std::uint32_t>::max())
        co_return false;
    m_x.sendToRoot(m_x.root(), m_x.ewmh()->_NET_CURRENT_DESKTOP,
                   {static_cast<std::uint32_t>(location->number), XCB_CURRENT_TIME, 0, 0, 0});

    // The provider may be destroyed while the coroutine is suspended; the guard pointer then turns
    // null. Clock and interval are held locally, and a 2000 ms limit with 50 ms pauses allows
    // about 40 looks.
    QPointer<X11SpaceProvider> self(this);
    Clock& clock = m_clock;
    const auto interval = m_arrivalPollInterval;
    const QDateTime deadline = clock.now().addMSecs(m_arrivalTimeout.count());
    for (;;) {
        if (!(clock.now() < deadline))
            co_return false;
        if (spaces::hasArrived(spaceUUID, self->activeSpaceUUID(), self->displays()))
            co_return true;
        auto pause = clock.sleep(interval, *self);
        co_await std::move(pause);
        if (!self || cancel.isCancelled())
            co_return false;
    }
}

// Sends all five requests before waiting for the first reply, so a window costs about one round
// trip instead of five. Each reply is collected even if the window is gone, since xcb would
// otherwise keep it queued.
X11SpaceProvider::WindowFacts X11SpaceProvider::readWindow(std::uint32_t window) const {
    WindowFacts facts;
    if (!isUsable())
        return facts;
    xcb_connection_t* c = m_x.xcb();
    xcb_ewmh_connection_t* ewmh = m_x.ewmh();
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto stateCookie = xcb_get_property(c, 0, window, m_wmState, m_wmState, 0, 2);
    const auto desktopCookie = xcb_ewmh_get_wm_desktop(ewmh, window);
    const auto netStateCookie = xcb_ewmh_get_wm_state(ewmh, window);
    const auto clientsCookie = xcb_ewmh_get_client_list(ewmh, m_x.screen());

    xcb_generic_error_t* error = nullptr;
    XReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, &error));
    std::free(error);
    error = nullptr;
    XReply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, stateCookie, &error));
    std::free(error);
    error = nullptr;
    std::uint32_t desktop = 0;
    const bool hasDesktop = xcb_ewmh_get_wm_desktop_reply(ewmh, desktopCookie, &desktop, &error) == 1;
    std::free(error);
    error = nullptr;
    xcb_ewmh_get_atoms_reply_t netState{};
    if (xcb_ewmh_get_wm_state_reply(ewmh, netStateCookie, &netState, &error) == 1) {
        facts.sticky = std::find(netState.atoms, netState.atoms + netState.atoms_len, ewmh->_NET_WM_STATE_STICKY) !=
                       netState.atoms + netState.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&netState);
    }
    std::free(error);
    error = nullptr;
    // A window the window manager has taken on is in its client list; ICCCM WM_STATE says so too, but not every
    // window manager sets it for a window that it takes on straight onto a hidden desktop.
    bool isClient = false;
    xcb_ewmh_get_windows_reply_t clients{};
    if (xcb_ewmh_get_client_list_reply(ewmh, clientsCookie, &clients, &error) == 1) {
        isClient = std::find(clients.windows, clients.windows + clients.windows_len, window) !=
                   clients.windows + clients.windows_len;
        xcb_ewmh_get_windows_reply_wipe(&clients);
    }
    std::free(error);
    m_x.drainSoon();

    // The attributes reply decides whether the window exists. Fresh facts are returned so that
    // nothing gathered above is reported for a missing window.
    if (!attributes)
        return WindowFacts{};
    facts.exists = true;
    facts.overrideRedirect = attributes->override_redirect != 0;
    facts.unmapped = attributes->map_state == XCB_MAP_STATE_UNMAPPED;
    // An absent property comes back with type none and no bytes. Type, format and length are
    // therefore checked before four bytes are read, or the read would go past the reply.
    if (state && state->type == m_wmState && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4) {
        const std::uint32_t value = *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get()));
        facts.managed = value == wmStateNormal || value == wmStateIconic;
    }
    facts.managed = facts.managed || isClient;
    if (hasDesktop)
        facts.desktop = desktop;
    return facts;
}

// Comparing with an optional makes a window that names no desktop fail too. EWMH's value for "all
// desktops", 0xFFFFFFFF, matches no listed index either.
bool X11SpaceProvider::isPlacedOn(const WindowFacts& facts, std::uint32_t desktop) {
    if (!facts.exists || facts.desktop != desktop || facts.sticky)
        return false;
    // A withdrawn window keeps the desktop it names until the window manager takes it on at its mapping; a
    // mapped window counts once the window manager manages it.
    return facts.managed || facts.unmapped;
}

// A refusal before the request leaves the window untouched. Once it is sent, false means only that
// the placement was not confirmed, through timeout, cancellation or a vanished window or provider;
// the window may still move.
QCoro::Task<bool> X11SpaceProvider::moveWindow(WindowNumber window, QString spaceUUID, CancelToken cancel) {
    if (!canPlaceWindows())
        co_return false;
    const std::optional<std::uint64_t> number = spaces::spaceNumber(description(), spaceUUID);
    if (!number || *number > std::numeric_limits<std::uint32_t>::max())
        co_return false;
    if (window < 1 || window > std::numeric_limits<std::uint32_t>::max())
        co_return false;
    const auto xWindow = static_cast<std::uint32_t>(window);
    const auto desktop = static_cast<std::uint32_t>(*number);
    const WindowFacts before = readWindow(xWindow);
    // An override-redirect window is never managed, so it cannot sit on one desktop only.
    if (!before.exists || before.overrideRedirect)
        co_return false;
    // A window the window manager does not manage yet names its desktop itself; a managed one is moved by asking
    // the window manager. The request is sent in both cases, for a window that is being taken on just now.
    if (!before.managed)
        xcb_ewmh_set_wm_desktop(m_x.ewmh(), xWindow, desktop);
    m_x.sendToRoot(xWindow, m_x.ewmh()->_NET_WM_DESKTOP, {desktop, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL, 0, 0, 0});

    QPointer<X11SpaceProvider> self(this);
    Clock& clock = m_clock;
    const auto interval = m_placementPollInterval;
    const QDateTime deadline = clock.now().addMSecs(m_placementTimeout.count());
    for (;;) {
        // The window is read before the deadline is tested, so it is looked at once even with no
        // time left. Pauses of 20 ms within 500 ms allow about 25 rounds.
        const WindowFacts facts = self->readWindow(xWindow);
        if (isPlacedOn(facts, desktop))
            co_return true;
        if (!facts.exists || !(clock.now() < deadline))
            co_return false;
        auto pause = clock.sleep(interval, *self);
        co_await std::move(pause);
        if (!self || cancel.isCancelled())
            co_return false;
    }
}

// Holds one handler at a time: a new one replaces the old, and an empty one just ends the
// observation. The handler is not called for the present desktop, which only becomes the baseline
// for later notices.
void X11SpaceProvider::observeActiveSpace(ActiveSpaceHandler handler) {
    stopObservingActiveSpace();
    if (!handler)
        return;
    m_handler = std::move(handler);
    // Watch first: the property read that follows is a round trip, so once it answers the server sends us every
    // later change, and a change made between the two can't slip by unnoticed.
    if (isUsable())
        m_watch = m_x.watchRootProperty(m_x.ewmh()->_NET_CURRENT_DESKTOP, [this] { currentDesktopChanged(); });
    m_lastReported = activeSpaceUUID();
}

void X11SpaceProvider::stopObservingActiveSpace() {
    m_handler = nullptr;
    if (m_watch != 0)
        m_x.stopWatching(m_watch);
    m_watch = 0;
}

void X11SpaceProvider::currentDesktopChanged() {
    if (!m_handler)
        return;
    // Several notices read in one go are one change; a notice that leaves the desktop as it was is none.
    std::optional<QString> active = activeSpaceUUID();
    if (active == m_lastReported)
        return;
    // Stored before the call, so a nested notice compares with the new desktop. The handler runs
    // from a copy because it may stop or replace the observation, which would destroy m_handler
    // while it executes.
    m_lastReported = active;
    ActiveSpaceHandler handler = m_handler;
    handler(active);
}

} // namespace tolvan
