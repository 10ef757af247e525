/*
 * Checks X11Connection in three settings: with a display that does not open, on a bare X server
 * without a window manager, and on the display of the run with a window manager. A second X client
 * or xprop often makes the change or reads the result, so that X11Connection is held against what
 * the server has. Events and the window manager's work arrive in their own time: cases poll for
 * what must happen, and wait a fixed time where nothing may happen. The window manager cases skip
 * themselves when the display, the manager or xprop is absent.
 */
#include "platform/X11Connection.h"
#include "support/BareServerTest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <cstdlib>

namespace tolvan {
namespace {

// What `xprop` says about the window's property, on the display of the run unless another is named.
QString xprop(xcb_window_t window, const char* property, const QByteArray& displayName = {}) {
    QStringList arguments;
    if (!displayName.isEmpty())
        arguments << QStringLiteral("-display") << QString::fromLatin1(displayName);
    arguments << QStringLiteral("-id") << QString::number(window) << QString::fromLatin1(property);
    QProcess process;
    process.start(QStringLiteral("xprop"), arguments);
    // False as well when xprop could not be started, so the caller gets an empty text in both
    // cases.
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLatin1(process.readAllStandardOutput());
}

// The mask is the one this connection selected itself; the selections of other clients on the root
// do not show in it. A failed request reads as 0. xcb allocates the reply with malloc and leaves
// it to the caller to free.
std::uint32_t rootEventMask(X11Connection& x11) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(x11.xcb(), xcb_get_window_attributes(x11.xcb(), x11.root()), nullptr);
    const std::uint32_t mask = reply ? reply->your_event_mask : 0;
    std::free(reply);
    return mask;
}

TEST(X11ConnectionWithoutDisplay, answersEverythingNegatively) {
    // With no display behind it, readers must give their empty value and registrations must return
    // 0, which is never a valid id in these cases. The setters and sync have no result, so for
    // them it is enough that they return.
    X11Connection x11(QByteArrayLiteral(":65000"));
    EXPECT_FALSE(x11.isUsable());
    EXPECT_FALSE(x11.isApplicationConnection());
    EXPECT_EQ(x11.ewmh(), nullptr);
    EXPECT_EQ(x11.atom("_NET_CURRENT_DESKTOP"), static_cast<xcb_atom_t>(XCB_NONE));
    EXPECT_EQ(x11.rootCardinal(1), std::nullopt);
    EXPECT_EQ(x11.watchRootProperty(1, [] {}), 0);
    EXPECT_EQ(x11.listen([](const xcb_generic_event_t&) {}), 0);
    x11.setWindowStates(1, WindowState::above, true);
    x11.sendToRoot(1, 1, {});
    x11.sync();
    EXPECT_EQ(x11.windowStates(1), WindowStates());
}

// ---- A bare X server of our own, without a window manager. ----------------------------------------------------

class BareServer : public test::BareServerTest {
protected:
    BareServer()
        : BareServerTest({"_TOLVAN_WATCHED", "_TOLVAN_OTHER"}) {}
};

TEST_F(BareServer, rootPropertiesAreReadAsTheServerHoldsThem) {
    const xcb_atom_t watched = x11->atom("_TOLVAN_WATCHED");
    // The server hands out one number per name, so two clients must get the same one, and asking
    // again must not change it.
    EXPECT_EQ(watched, client->atom("_TOLVAN_WATCHED"));
    EXPECT_EQ(x11->atom("_TOLVAN_WATCHED"), watched);
    EXPECT_EQ(x11->rootCardinal(watched), std::nullopt) << "not set";

    client->setCardinal(client->root(), "_TOLVAN_WATCHED", 7);
    EXPECT_EQ(x11->rootCardinal(watched), 7u);

    client->setAtoms(client->root(), "_TOLVAN_WATCHED", {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY"});
    EXPECT_EQ(x11->rootCardinal(watched), std::nullopt) << "atoms are no cardinal";
    const std::optional<X11Connection::Property> atoms = x11->rootProperty(watched);
    ASSERT_TRUE(atoms.has_value());
    EXPECT_EQ(atoms->type, static_cast<xcb_atom_t>(XCB_ATOM_ATOM));
    EXPECT_EQ(atoms->format, 32);
    // Two atoms of 32 bits each make 8 bytes.
    EXPECT_EQ(atoms->value.size(), 8);
}

TEST_F(BareServer, theActiveWindowIsTheOneTheRootNames) {
    EXPECT_EQ(x11->activeWindow(), std::nullopt) << "not set";
    // No window with this id is made here; only the number in the property counts.
    client->setCardinal(client->root(), "_NET_ACTIVE_WINDOW", 0x400007);
    EXPECT_EQ(x11->activeWindow(), std::optional<xcb_window_t>(0x400007));
    xcb_delete_property(client->connection(), client->root(), client->atom("_NET_ACTIVE_WINDOW"));
    client->sync();
    EXPECT_EQ(X11Connection(QByteArrayLiteral(":65000")).activeWindow(), std::nullopt) << "no display";
}

TEST_F(BareServer, aWatchHearsChangesOfItsPropertyOnTheMainThreadUntilItStops) {
    const xcb_atom_t watched = x11->atom("_TOLVAN_WATCHED");
    int calls = 0;
    bool onMainThread = true;
    const int watch = x11->watchRootProperty(watched, [&] {
        ++calls;
        // Once false it stays false, so a single call on another thread is enough to fail the
        // case.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_NE(watch, 0);
    int otherEvents = 0;
    const xcb_atom_t other = x11->atom("_TOLVAN_OTHER");
    const int listener = x11->listen([&](const xcb_generic_event_t& event) {
        // The top bit of response_type marks events sent by another client; without it the type
        // remains. A sent property event has 0x9c, and 0x9c & 0x7f is 0x1c, XCB_PROPERTY_NOTIFY.
        if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == other)
            ++otherEvents;
    });

    // Waiting for the listener proves that the event has arrived, so the zero calls checked
    // afterwards are no mere early look.
    client->setCardinal(client->root(), "_TOLVAN_OTHER", 1);
    ASSERT_TRUE(test::waitUntil([&] { return otherEvents == 1; })) << "a listener sees every event";
    EXPECT_EQ(calls, 0) << "another property is no change of the watched one";

    for (std::uint32_t value : {1u, 2u, 3u})
        client->setCardinal(client->root(), "_TOLVAN_WATCHED", value);
    ASSERT_TRUE(test::waitUntil([&] { return calls >= 1; }));
    // Gives late calls time to come in, so that the upper limit below means something. Three
    // changes may make one, two or three calls, depending on how they are read.
    QTest::qWait(100);
    EXPECT_LE(calls, 3) << "changes read in one go are one call";
    EXPECT_TRUE(onMainThread);
    // Property events carry no value. However many calls were made, reading the property gives the
    // latest value, 3.
    EXPECT_EQ(x11->rootCardinal(watched), 3u);

    x11->stopWatching(watch);
    x11->stopWatching(listener);
    // Looked at only after both registrations have ended, since either may need events from the
    // root.
    EXPECT_EQ(rootEventMask(*x11) & XCB_EVENT_MASK_PROPERTY_CHANGE, 0u) << "the root is left as it was";
    const int before = calls;
    client->setCardinal(client->root(), "_TOLVAN_WATCHED", 4);
    client->setCardinal(client->root(), "_TOLVAN_OTHER", 2);
    // Silence has no event to wait for, so a fixed time has to do. Both properties were changed,
    // one for each registration that ended.
    QTest::qWait(150);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(otherEvents, 1);
}

TEST_F(BareServer, aWatchMayEndItselfAndOthersFromItsHandler) {
    const xcb_atom_t watched = x11->atom("_TOLVAN_WATCHED");
    int first = 0;
    int second = 0;
    // Both ids are declared before the handlers because the first handler captures them by
    // reference. It runs only once events are processed, and by then both have been assigned.
    int secondWatch = 0;
    int firstWatch = 0;
    firstWatch = x11->watchRootProperty(watched, [&] {
        ++first;
        x11->stopWatching(firstWatch);
        x11->stopWatching(secondWatch);
    });
    secondWatch = x11->watchRootProperty(watched, [&] { ++second; });
    client->setCardinal(client->root(), "_TOLVAN_WATCHED", 1);
    ASSERT_TRUE(test::waitUntil([&] { return first == 1; }));
    // The second change shows that both watches stay ended after the round in which they were
    // stopped.
    client->setCardinal(client->root(), "_TOLVAN_WATCHED", 2);
    QTest::qWait(150);
    EXPECT_EQ(first, 1);
    // The first change was due to both watches. Ending the second from within the first handler
    // must also cancel the call it would have had in the same round.
    EXPECT_EQ(second, 0) << "ended before its turn";
}

TEST_F(BareServer, aConnectionReleasedBeforeItsEventsAreReadTellsNobody) {
    int calls = 0;
    x11->watchRootProperty(x11->atom("_TOLVAN_WATCHED"), [&] { ++calls; });
    client->setCardinal(client->root(), "_TOLVAN_WATCHED", 1);
    x11->sync();
    // The connection goes while the change may already be waiting on it and before the event loop
    // has run. The loop runs only afterwards, and the handler must not be called then.
    x11.reset();
    QTest::qWait(100);
    EXPECT_EQ(calls, 0);
}

TEST_F(BareServer, aWindowNoWindowManagerTookOnCarriesItsStatesItself) {
    const xcb_window_t window = client->createWindow();
    // The modal state is not among those windowStates reports below, yet it has to survive each
    // rewrite of the property.
    client->setAtoms(window, "_NET_WM_STATE", {"_NET_WM_STATE_MODAL"});

    x11->setWindowStates(window, WindowState::above | WindowState::sticky, true);
    x11->sync();
    EXPECT_EQ(x11->windowStates(window), WindowState::above | WindowState::sticky);
    // Sticky is kept in two places, as a state and as the desktop number that stands for all
    // desktops.
    EXPECT_EQ(client->cardinal(window, "_NET_WM_DESKTOP"), X11Connection::allDesktops);
    // Skip-pager was not set, and taking it away must do nothing. Above and sticky minus sticky
    // leaves above; with skip-taskbar added, the two states checked below.
    x11->setWindowStates(window, WindowState::sticky | WindowState::skipPager, false);
    x11->setWindowStates(window, WindowState::skipTaskbar, true);
    x11->sync();
    EXPECT_EQ(x11->windowStates(window), WindowState::above | WindowState::skipTaskbar);
    const QString seen = xprop(window, "_NET_WM_STATE", server->displayName());
    EXPECT_TRUE(seen.contains(QStringLiteral("_NET_WM_STATE_MODAL")))
        << "a state of another kind is kept: " << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    EXPECT_FALSE(seen.contains(QStringLiteral("_NET_WM_STATE_STICKY")));
    EXPECT_EQ(client->cardinal(window, "_NET_WM_DESKTOP"), std::nullopt) << "no desktop is current without a manager";
    client->destroy(window);
}

// ---- The display of the test run, with openbox (scripts/with-x11). -------------------------------------------

bool hasWindowManager() {
    if (!test::displayOpens())
        return false;
    X11Connection probe;
    // The order matters: ewmh() is null on a connection that is not usable, so isUsable() must be
    // asked before it is dereferenced. An EWMH window manager sets the number of desktops on the
    // root, and its presence is taken as the sign of one.
    return probe.isUsable() && probe.rootCardinal(probe.ewmh()->_NET_NUMBER_OF_DESKTOPS).has_value();
}

// Both helpers poll because a window manager acts on a request in its own time. They read through
// xprop, a client of its own, and so see what other programs see rather than what X11Connection
// believes.
class OpenboxStates : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasWindowManager())
            GTEST_SKIP() << "needs an X display with an EWMH window manager (run under scripts/with-x11)";
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            GTEST_SKIP() << "xprop is not installed";
    }

    // Waits until xprop shows the window's states to contain every one of present and none of absent.
    static bool showsStates(xcb_window_t window, const QStringList& present, const QStringList& absent = {}) {
        // Kept outside the lambda so that the last answer is still there for the failure message.
        QString seen;
        const bool shown = test::waitUntil([&] {
            seen = xprop(window, "_NET_WM_STATE");
            return std::all_of(present.begin(), present.end(), [&](const QString& s) { return seen.contains(s); }) &&
                   std::none_of(absent.begin(), absent.end(), [&](const QString& s) { return seen.contains(s); });
        });
        if (!shown)
            ADD_FAILURE() << "xprop says: " << seen.toStdString();
        return shown;
    }
    // Waits until xprop shows the window on every desktop (openbox has no sticky state of its own; EWMH says so
    // with the desktop number).
    static bool isOnEveryDesktop(xcb_window_t window) {
        QString seen;
        const bool shown = test::waitUntil([&] {
            seen = xprop(window, "_NET_WM_DESKTOP");
            // 4294967295 is 0xFFFFFFFF, the desktop number by which EWMH means all desktops.
            return seen.contains(QStringLiteral("= 4294967295"));
        });
        if (!shown)
            ADD_FAILURE() << "xprop says: " << seen.toStdString();
        return shown;
    }
};

TEST_F(OpenboxStates, aManagedWindowSetAboveAndStickyIsSeenSoByXprop) {
    X11Connection x11;
    test::XClient client;
    const xcb_window_t window = client.createWindow();
    client.map(window);
    // The manager takes on a mapped window some time later. Until then the window would carry its
    // states itself, as on the bare server, and the case would not test requests to the manager.
    ASSERT_TRUE(test::waitUntil([&] { return client.isManaged(window); }));

    x11.setWindowStates(window, WindowState::above | WindowState::sticky | WindowState::skipTaskbar, true);
    EXPECT_TRUE(
        showsStates(window, {QStringLiteral("_NET_WM_STATE_ABOVE"), QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")}));
    EXPECT_TRUE(isOnEveryDesktop(window));
    // Read after the two waits above, when the manager has written the new states.
    EXPECT_EQ(x11.windowStates(window), WindowState::above | WindowState::sticky | WindowState::skipTaskbar);

    x11.setWindowStates(window, WindowState::sticky | WindowState::skipTaskbar, false);
    EXPECT_TRUE(
        showsStates(window, {QStringLiteral("_NET_WM_STATE_ABOVE")}, {QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")}));
    EXPECT_TRUE(test::waitUntil([&] { return xprop(window, "_NET_WM_DESKTOP").contains(QStringLiteral("= 0")); }))
        << "back on the current desktop";
    EXPECT_EQ(x11.windowStates(window), WindowStates(WindowState::above));
    client.destroy(window);
}

// The app's connection is Qt's: a window Qt has made a moment earlier is known to our requests at once.
TEST_F(OpenboxStates, aWindowQtHasJustShownTakesItsStatesOnQtsConnection) {
    // Only on the xcb platform does Qt have an X connection that could be shared.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "the application does not run on X11";
    const std::unique_ptr<X11Connection> x11 = X11Connection::forApplication();
    ASSERT_TRUE(x11->isApplicationConnection());
    ASSERT_TRUE(x11->isUsable());

    QWindow window;
    window.setGeometry(40, 40, 160, 90);
    window.show();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The server handles the requests of one connection in order, so it has made the window before
    // it sees this request. A connection of our own would have no such guarantee.
    x11->setWindowStates(id, WindowState::above | WindowState::sticky | WindowState::skipPager, true);
    EXPECT_TRUE(showsStates(id, {QStringLiteral("_NET_WM_STATE_ABOVE"), QStringLiteral("_NET_WM_STATE_SKIP_PAGER")}));
    EXPECT_TRUE(isOnEveryDesktop(id));
}

TEST_F(OpenboxStates, rootChangesArriveThroughQtsEventsAndQtsSelectionIsKept) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "the application does not run on X11";
    const std::unique_ptr<X11Connection> x11 = X11Connection::forApplication();
    ASSERT_TRUE(x11->isApplicationConnection());
    // Taken before the watch begins. Selecting events replaces a connection's whole mask for a
    // window, so a watch on Qt's connection must add to Qt's bits, and ending it must bring back
    // exactly these.
    const std::uint32_t qtMask = rootEventMask(*x11);
    const xcb_atom_t mark = x11->atom("_TOLVAN_MARK");
    int calls = 0;
    const int watch = x11->watchRootProperty(mark, [&] { ++calls; });
    test::XClient client;
    client.setCardinal(client.root(), "_TOLVAN_MARK", 1);
    EXPECT_TRUE(test::waitUntil([&] { return calls >= 1; }));
    EXPECT_EQ(x11->rootCardinal(mark), 1u);
    x11->stopWatching(watch);
    EXPECT_EQ(rootEventMask(*x11), qtMask);
    // This display outlives the case, so the property is removed again. The atom came from the
    // other connection, but atoms hold for the whole server.
    xcb_delete_property(client.connection(), client.root(), mark);
    client.sync();
}

} // namespace
} // namespace tolvan
