/*
 * Gives the switcher's controller its access to the desktop as a set of callbacks. A panel made
 * here hosts the view and keeps its state alive; while it is up, one monitor watches the app's own
 * key and mouse events and another watches presses on the rest of the display. When the panel is
 * ordered out, the platform notes the active window first and then watches where the focus goes,
 * which later decides whether the app still counts as active. With a usable X11 connection the
 * answers come from the server, otherwise from the toolkit.
 */
#include "switcher/ui/SwitcherPlatform.h"

#include "platform/X11Connection.h"
#include "switcher/ui/SwitcherPanel.h"
#include "switcher/ui/WorkspaceSwitcherView.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace tolvan {

namespace {

// XCB allocates replies with malloc and leaves them to the caller, so they have to be released
// with free rather than delete.
template <typename T> struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter<T>>;

// Keeps the panel's state for as long as its view exists: made after the view, so it goes after it.
class StateKeeper final : public QObject {
public:
    StateKeeper(std::shared_ptr<SwitcherState> state, QObject* parent)
        : QObject(parent)
        , m_state(std::move(state)) {}

private:
    std::shared_ptr<SwitcherState> m_state;
};

// The controller's panel: a SwitcherPanel hosting the switcher's view. Released by the controller, it is hidden
// at once and deleted on a later turn, so a handler of its own events may let go of it.
class HostedPanel final : public SwitcherPanelWindow {
public:
    HostedPanel(SwitcherPlatform& platform, X11Connection* x11, std::function<std::uint32_t()> userTime,
                std::shared_ptr<SwitcherState> state, const SwitcherActions& actions, Announcer* announcer)
        : m_platform(&platform)
        , m_userTime(std::move(userTime))
        , m_panel(new SwitcherPanel(x11)) {
        // The view is given *state, so it has to be made before the next line moves the shared
        // pointer away.
        m_panel->setContent(new WorkspaceSwitcherView(*state, actions, announcer));
        new StateKeeper(std::move(state), m_panel);
        m_panel->escapeAction = actions.dismiss;
    }
    ~HostedPanel() override {
        if (!m_panel)
            return;
        // The widget lives on until the deferred deletion, so the action is cleared first: neither
        // hiding nor a late close or Escape can then call back into a controller that has let go
        // of the panel.
        m_panel->escapeAction = nullptr;
        m_panel->hide();
        m_panel->deleteLater();
    }

    SwitcherPanel* widget() const { return m_panel; }

    bool isVisible() const override { return m_panel && m_panel->isVisible(); }
    void orderOut() override {
        // A panel already hidden must not report going away again, as that would discard the focus
        // change recorded since the first time.
        if (!m_panel || !m_panel->isVisible())
            return;
        // This has to come before hide(): the platform records the window that is active now, and
        // a focus change is recognised by differing from it.
        if (m_platform)
            m_platform->panelWentAway();
        m_panel->hide();
    }
    void makeKeyAndOrderFront() override {
        if (m_panel)
            m_panel->makeKeyAndOrderFront(m_userTime ? m_userTime() : 0);
    }
    QSize frameSize() const override { return m_panel ? m_panel->frameGeometry().size() : QSize(); }
    void setFrameOrigin(QPoint origin) override {
        if (m_panel)
            m_panel->move(origin);
    }
    void center() override {
        if (!m_panel)
            return;
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // Uses the frame's size, not the content's. A 400 by 300 frame on an available area of
        // 1920 by 1040 at the origin is centred on (959, 519) and so moves to (760, 370).
        QRect frame(QPoint(), frameSize());
        frame.moveCenter(screen->availableGeometry().center());
        m_panel->move(frame.topLeft());
    }
    SwitcherRemoval observeResignKey(std::function<void()> handler) override {
        if (!m_panel)
            return {};
        // With the panel as the context object the connection ends with the panel, and calling the
        // returned function after that does nothing.
        const QMetaObject::Connection connection =
            QObject::connect(m_panel, &SwitcherPanel::resignedKey, m_panel, std::move(handler));
        return [connection] { QObject::disconnect(connection); };
    }

private:
    QPointer<SwitcherPlatform> m_platform;
    std::function<std::uint32_t()> m_userTime;
    QPointer<SwitcherPanel> m_panel;
};

// The app's key presses and left and right presses, seen by one filter of the application's events before its
// widgets get them.
class LocalMonitor final : public QObject {
public:
    LocalMonitor(QPointer<QWidget> panel, std::function<bool(const SwitcherKeyPress&)> keys,
                 std::function<void(const SwitcherClick&)> clicks)
        : m_panel(std::move(panel))
        , m_keys(std::move(keys))
        , m_clicks(std::move(clicks)) {
        // Installed on the application object, the filter sees the events of its widgets before
        // they do, whichever window they are in.
        qApp->installEventFilter(this);
    }
    ~LocalMonitor() override {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt delivers input to the native window object first and then to a widget. Taking only
        // widgets keeps one press from being reported for both.
        if (!watched->isWidgetType())
            return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::MouseButtonPress)
            return false;
        // An event a widget leaves goes on to its parents, past this filter again: it is seen once.
        const auto* input = static_cast<QInputEvent*>(event);
        auto* receiver = static_cast<QWidget*>(watched);
        // If a child ignores a key press and its parent then receives the same event, the parent
        // is an ancestor of the last receiver and the second pass is skipped.
        const bool passedOn =
            input == m_last && m_lastReceiver && receiver != m_lastReceiver && receiver->isAncestorOf(m_lastReceiver);
        // The pointer is only compared later, never followed, because the event is gone by then.
        m_last = input;
        m_lastReceiver = receiver;
        if (passedOn)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Shift does not count as a command modifier, so capitals and shifted symbols still
            // arrive as plain typing.
            const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            const std::function<bool(const SwitcherKeyPress&)> keys = m_keys; // the handler may end this monitor
            // Returning true stops the event, so a key the handler takes never reaches the focused
            // widget. No member may be touched after the call.
            return keys && keys(SwitcherKeyPress{command, key->text()});
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
                return false;
            // A menu opened from the panel belongs to it.
            bool inPanel = false;
            // Once the panel is gone m_panel is null, which no widget in this walk equals, so the
            // press counts as outside.
            for (const QWidget* widget = receiver; widget && !inPanel; widget = widget->parentWidget())
                inPanel = widget == m_panel.data();
            const SwitcherClick click{inPanel, mouse->globalPosition().toPoint()};
            const std::function<void(const SwitcherClick&)> clicks = m_clicks;
            if (clicks)
                clicks(click);
        }
        // The event always continues to its window.
        return false;
    }

private:
    QPointer<QWidget> m_panel;
    const QInputEvent* m_last = nullptr;
    QPointer<QWidget> m_lastReceiver;
    std::function<bool(const SwitcherKeyPress&)> m_keys;
    std::function<void(const SwitcherClick&)> m_clicks;
};

// Left and right presses anywhere on the display: XInput 2 raw presses, selected on the root under all master
// devices. The toolkit keeps its own root selection under all devices, which a selection under the same device
// id would replace. Raw presses come also for the app's own windows, which the local monitor sees: those are left
// out here.
class OutsidePressMonitor final {
public:
    OutsidePressMonitor(X11Connection& x11, SwitcherPlatform& platform, std::function<void(QPoint)> handler)
        : m_x11(&x11)
        , m_platform(&platform)
        , m_handler(std::move(handler)) {
        select(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
        m_listener = x11.listen([this](const xcb_generic_event_t& event) { handle(event); });
    }
    ~OutsidePressMonitor() {
        if (!m_x11)
            return;
        // The listener captures this, so it is removed before the object goes; the empty mask then
        // ends the selection on the root.
        m_x11->stopWatching(m_listener);
        select(0);
    }

private:
    void select(std::uint32_t bits) {
        // The request expects the mask words directly after the header. The 1 in the header is the
        // mask's length in 32-bit words, so the two members must stay adjacent and in this order.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
        xcb_input_xi_select_events(m_x11->xcb(), m_x11->root(), 1, &mask.head);
        // XCB only buffers the request; without the flush the selection could stay unsent until
        // something else writes to the connection.
        xcb_flush(m_x11->xcb());
    }
    void handle(const xcb_generic_event_t& event) {
        // The top bit marks events sent by another client and is masked off: 163 becomes 35, the
        // generic event type.
        if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
            return;
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        // Extensions share the generic event type, and their event numbers overlap, so the number
        // means something only together with the extension's opcode.
        if (generic.extension != m_x11->xinputOpcode() || generic.event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return;
        const auto& press = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        // Button 1 is left and 3 is right. The wheel arrives as buttons too and is dropped here
        // with the middle one.
        if (press.detail != 1 && press.detail != 3)
            return;
        // Where the pointer is at this moment, and which of the display's windows it is over.
        xcb_connection_t* c = m_x11->xcb();
        // The query blocks for a round trip. Waiting for a reply can leave events in XCB's queue
        // with nothing new on the socket to announce them; each direct query in this code is
        // followed by drainSoon.
        XReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x11->root()), nullptr));
        m_x11->drainSoon();
        if (!pointer || !m_platform || m_platform->isAppWindow(pointer->child))
            return;
        // The server counts device pixels and the toolkit logical ones: at a ratio of 2, (3000,
        // 1600) becomes (1500, 800).
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        const QPoint at(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
        const std::function<void(QPoint)> handler = m_handler; // the handler may end this monitor
        if (handler)
            handler(at);
    }

    QPointer<X11Connection> m_x11;
    QPointer<SwitcherPlatform> m_platform;
    std::function<void(QPoint)> m_handler;
    int m_listener = 0;
};

} // namespace

SwitcherPlatform::SwitcherPlatform(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_x11(m_services.x11 && m_services.x11->isApplicationConnection() && m_services.x11->isUsable() ? m_services.x11
                                                                                                      : nullptr) {
    if (m_x11)
        // The window the focus went to when the panel went away: the first change of the active window after it.
        m_activeWatch = m_x11->watchRootProperty(m_x11->ewmh()->_NET_ACTIVE_WINDOW, [this] {
            // Only the first change after the panel went away is kept. If P was active then, a
            // notice that still finds P is ignored, a later one finding W stores W, and further
            // ones are ignored until the panel goes away again.
            if (!m_watchingFocus || m_tookFocus)
                return;
            const std::optional<std::uint32_t> active = activeWindow();
            if (active != m_activeWhenHidden)
                m_tookFocus = active.value_or(XCB_NONE);
        });
}

SwitcherPlatform::~SwitcherPlatform() {
    if (m_x11 && m_activeWatch != 0)
        m_x11->stopWatching(m_activeWatch);
}

// The callbacks hold a guarded pointer, so the controller may keep them longer than this object:
// they then return an empty result or false. The quit callback is a plain copy and does not depend
// on this object.
WorkspaceSwitcherController::Platform SwitcherPlatform::platform() {
    const QPointer<SwitcherPlatform> self(this);
    WorkspaceSwitcherController::Platform platform;
    platform.makePanel = [self](std::shared_ptr<SwitcherState> state,
                                const SwitcherActions& actions) -> std::shared_ptr<SwitcherPanelWindow> {
        return self ? self->makePanel(std::move(state), actions) : nullptr;
    };
    platform.isApplicationActive = [self] { return self && self->isApplicationActive(); };
    platform.quit = m_services.quit;
    platform.buttonPlace = [self](QObject* button) { return self ? self->buttonPlace(button) : std::nullopt; };
    platform.pointer = [self] { return self ? self->pointer() : PointerState{}; };
    platform.monitorOutsideClicks = [self](std::function<void(QPoint)> handler) {
        return self ? self->monitorOutsideClicks(std::move(handler)) : SwitcherRemoval{};
    };
    platform.monitorLocalEvents = [self](SwitcherPanelWindow& panel, std::function<bool(const SwitcherKeyPress&)> keys,
                                         std::function<void(const SwitcherClick&)> clicks) {
        return self ? self->monitorLocalEvents(panel, std::move(keys), std::move(clicks)) : SwitcherRemoval{};
    };
    return platform;
}

std::shared_ptr<SwitcherPanelWindow> SwitcherPlatform::makePanel(std::shared_ptr<SwitcherState> state,
                                                                 const SwitcherActions& actions) {
    Announcer* announcer = m_services.announcer ? m_services.announcer() : nullptr;
    return std::make_shared<HostedPanel>(*this, m_x11.data(), m_services.userTime, std::move(state), actions,
                                         announcer);
}

std::optional<StatusButtonPlace> SwitcherPlatform::buttonPlace(QObject* button) const {
    const std::optional<QRect> rect = button && m_services.buttonRect ? m_services.buttonRect(button) : std::nullopt;
    if (!rect)
        return std::nullopt;
    // The screen is chosen by the middle of the button. With no screen at all the rectangle is
    // still returned, just without an available area.
    QScreen* screen = QGuiApplication::screenAt(rect->center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return StatusButtonPlace{*rect, screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt};
}

PointerState SwitcherPlatform::pointer() const {
    if (!m_x11)
        return {QGuiApplication::mouseButtons() != Qt::NoButton, QCursor::pos()};
    // The toolkit knows only of buttons pressed in the app's own windows, so the server is asked
    // for the state of the whole display.
    xcb_connection_t* c = m_x11->xcb();
    XReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x11->root()), nullptr));
    m_x11->drainSoon();
    if (!reply)
        return {};
    // The reply's mask also holds modifier keys such as Shift, which must not count as a pressed
    // button.
    constexpr std::uint16_t buttons =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return {(reply->mask & buttons) != 0, QPoint(qRound(reply->root_x / ratio), qRound(reply->root_y / ratio))};
}

SwitcherRemoval SwitcherPlatform::monitorOutsideClicks(std::function<void(QPoint)> handler) {
    // An empty function tells the caller that no monitor runs; the opcode 0 is treated as having
    // no XInput.
    if (!m_x11 || m_x11->xinputOpcode() == 0)
        return {};
    auto monitor = std::make_shared<OutsidePressMonitor>(*m_x11, *this, std::move(handler));
    // The returned function owns the monitor. Calling it drops its hold, and so does destroying it
    // uncalled; with copies of the function, the monitor ends with the last hold.
    return [monitor]() mutable { monitor.reset(); };
}

SwitcherRemoval SwitcherPlatform::monitorLocalEvents(SwitcherPanelWindow& panel,
                                                     std::function<bool(const SwitcherKeyPress&)> keys,
                                                     std::function<void(const SwitcherClick&)> clicks) {
    if (!qApp)
        return {};
    // A panel of another class gives a null widget, and every press is then reported as outside
    // the panel.
    auto* hosted = dynamic_cast<HostedPanel*>(&panel);
    auto monitor = std::make_shared<LocalMonitor>(QPointer<QWidget>(hosted ? hosted->widget() : nullptr),
                                                  std::move(keys), std::move(clicks));
    return [monitor]() mutable { monitor.reset(); };
}

bool SwitcherPlatform::isAppWindow(std::uint32_t topLevel) const {
    if (!m_x11 || topLevel == XCB_NONE)
        return false;
    xcb_connection_t* c = m_x11->xcb();
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        // The handle is tested before winId() is used, because asking a window without one for its
        // id would create it.
        if (!window->isVisible() || !window->handle())
            continue;
        // The window, or the frame the window manager put it in: its ancestor just below the root.
        auto id = static_cast<xcb_window_t>(window->winId());
        // Climbs from the app's window towards the root. With window 50 inside frame 40, a
        // topLevel of 40 matches after one step; for 70 the climb stops at 40, whose parent is the
        // root, and the next window is tried. A failed reply ends the climb as well.
        while (id != XCB_NONE && id != topLevel) {
            XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
            if (!tree || tree->parent == tree->root)
                break;
            id = tree->parent;
        }
        if (id == topLevel) {
            m_x11->drainSoon();
            return true;
        }
    }
    m_x11->drainSoon();
    return false;
}

// Starts a new round of focus watching: the previous answer is dropped, and the next active window
// that differs from this one becomes the answer.
void SwitcherPlatform::panelWentAway() {
    m_activeWhenHidden = activeWindow();
    m_tookFocus.reset();
    m_watchingFocus = true;
}

std::optional<std::uint32_t> SwitcherPlatform::activeWindow() const {
    if (!m_x11)
        return std::nullopt;
    return m_x11->activeWindow();
}

bool SwitcherPlatform::isApplicationActive() {
    if (!m_x11)
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    const std::uint32_t active = activeWindow().value_or(XCB_NONE);
    // Any window of the app being active is enough, whatever took the focus after the panel.
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && static_cast<std::uint32_t>(window->winId()) == active)
            return true;
    // The window that took the focus when the panel went away for the switch, when no other took it since. A
    // change not yet read counts as that first one.
    if (!m_tookFocus)
        m_tookFocus = active;
    return *m_tookFocus == active;
}

} // namespace tolvan
