/*
 * Checks X11SpaceProvider at three levels: with no display at all, on a bare X server where a test
 * client plays the window manager, and on the display of the test run with a real one. On the bare
 * server a virtual clock drives the provider's polling: a test starts a task, advances the clock
 * and reads the result from a shared Outcome. The openbox tests wait in real time instead and skip
 * themselves when the display or its window manager is not there. In both, a separate X client
 * sets and reads properties, so results are checked from outside the provider's own connection.
 */
#include "support/BareServerTest.h"

#include "base/VirtualClock.h"
#include "desktops/X11SpaceProvider.h"
#include "platform/X11Connection.h"
#include "support/TestEnvironment.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

using namespace std::chrono_literals;

namespace tolvan {
namespace {

// Runs a provider task on the event loop and hands back its result once it has one.
struct Outcome {
    // Empty until the task has finished, which lets a test tell a task that is still waiting from
    // one that answered false.
    std::optional<bool> value;
};
// Both parameters are taken by value so that they live in the coroutine frame. References would
// dangle once start() returns while the task is still waiting.
QCoro::Task<> collect(QCoro::Task<bool> task, std::shared_ptr<Outcome> outcome) {
    outcome->value = co_await task;
}
// A QCoro task runs at once up to its first real wait, so an answer that needs no pause is already
// in the outcome when this returns. The collecting coroutine runs on by itself after its task
// object is dropped.
std::shared_ptr<Outcome> start(QCoro::Task<bool> task) {
    auto outcome = std::make_shared<Outcome>();
    collect(std::move(task), outcome);
    return outcome;
}

// Succeeds only if the program started, ended by itself within 10 s and returned 0. A program that
// cannot be started gives false as well.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(X11DesktopIdentifiers, areStableUpperCaseUUIDsPerIndex) {
    QSet<QString> seen;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const QString uuid = X11SpaceProvider::desktopUUID(i);
        // 32 hexadecimal digits and 4 hyphens make 36; the braces QUuid adds by default would make
        // it 38.
        EXPECT_EQ(uuid.size(), 36);
        EXPECT_EQ(uuid, uuid.toUpper());
        // fromString() returns a null UUID for text it cannot parse.
        EXPECT_FALSE(QUuid::fromString(uuid).isNull());
        EXPECT_EQ(uuid, X11SpaceProvider::desktopUUID(i));
        seen.insert(uuid);
    }
    // Eight different entries mean that no two indexes share an identifier.
    EXPECT_EQ(seen.size(), 8);
    // Bindings are stored with these texts (name-based UUIDs, version 5); they must never change from one version
    // of the app to the next.
    EXPECT_EQ(X11SpaceProvider::desktopUUID(0), QStringLiteral("2B17C8A1-8EAA-5C24-9906-0CA04407A92B"));
    EXPECT_EQ(X11SpaceProvider::desktopUUID(3), QStringLiteral("18BFA4A0-EFB8-5346-9C3B-FB93282E2FC3"));
}

TEST(X11SpaceProviderWithoutDisplay, answersEverythingNegatively) {
    // The connection is expected to fail, which the assertion below confirms. The provider must
    // still be constructible on it and answer each call without waiting for a server.
    X11Connection x11(QByteArrayLiteral(":65000"));
    ASSERT_FALSE(x11.isUsable());
    X11SpaceProvider provider(x11);
    EXPECT_FALSE(provider.isAvailable());
    EXPECT_FALSE(provider.canPlaceWindows());
    EXPECT_EQ(provider.activeSpaceUUID(), std::nullopt);
    EXPECT_TRUE(provider.displays().isEmpty());
    EXPECT_FALSE(test::await(provider.switchToSpace(X11SpaceProvider::desktopUUID(0))));
    EXPECT_FALSE(test::await(provider.moveWindow(1, X11SpaceProvider::desktopUUID(0))));
    int calls = 0;
    provider.observeActiveSpace([&](const std::optional<QString>&) { ++calls; });
    provider.stopObservingActiveSpace();
    EXPECT_EQ(calls, 0);
}

// ---- A display of our own without a window manager, and the same display with a pretend one. -------------

class BareDisplay : public test::BareServerTest {
protected:
    BareDisplay()
        : BareServerTest(
              {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"}) {}

    // Handed to the providers on the bare server, so their polling pauses pass through advance()
    // and the tests can check times to the millisecond.
    VirtualClock clock;
};

TEST_F(BareDisplay, withoutAWindowManagerDesktopsAreUnavailable) {
    X11SpaceProvider provider(*x11, clock);
    EXPECT_FALSE(provider.isAvailable());
    EXPECT_FALSE(provider.canPlaceWindows());
    EXPECT_EQ(provider.activeSpaceUUID(), std::nullopt);
    EXPECT_TRUE(provider.displays().isEmpty());
    // The clock is not advanced in this test, so the refusals must come before any pause.
    auto switched = start(provider.switchToSpace(X11SpaceProvider::desktopUUID(1)));
    EXPECT_EQ(switched->value, false);
    const xcb_window_t window = client->createWindow();
    auto moved = start(provider.moveWindow(window, X11SpaceProvider::desktopUUID(1)));
    EXPECT_EQ(moved->value, false);
    EXPECT_EQ(client->desktopRequests(), 0);
}

TEST_F(BareDisplay, propertiesLeftByAWindowManagerThatHasGoneDoNotCount) {
    client->actAsWindowManager(4, 1);
    X11SpaceProvider provider(*x11, clock);
    EXPECT_TRUE(provider.isAvailable());
    EXPECT_TRUE(provider.canPlaceWindows());
    EXPECT_EQ(provider.activeSpaceUUID(), X11SpaceProvider::desktopUUID(1));

    // Only the check window goes; the desktop count and the current desktop stay on the root
    // window. The provider said it was available a moment ago, so its answer cannot be one
    // remembered from construction.
    client->destroy(client->checkWindow());
    EXPECT_FALSE(provider.isAvailable());
    EXPECT_FALSE(provider.canPlaceWindows());
}

TEST_F(BareDisplay, windowPlacementNeedsTheWindowManagerToAnnounceIt) {
    client->actAsWindowManager(4, 1);
    // The list leaves out _NET_WM_DESKTOP. Desktops can still be read and switched, but the window
    // manager does not claim to place windows on them.
    client->setAtoms(client->root(), "_NET_SUPPORTED", {"_NET_CURRENT_DESKTOP", "_NET_NUMBER_OF_DESKTOPS"});
    X11SpaceProvider provider(*x11, clock);
    EXPECT_TRUE(provider.isAvailable());
    EXPECT_FALSE(provider.canPlaceWindows());
}

TEST_F(BareDisplay, aSwitchThatNeverHappensGivesFalseAfterTwoSeconds) {
    client->actAsWindowManager(4, 1);
    X11SpaceProvider provider(*x11, clock);
    auto switched = start(provider.switchToSpace(X11SpaceProvider::desktopUUID(2)));
    EXPECT_EQ(client->desktopRequests(), 1);
    // Probes both sides of the limit: at 1950 ms the answer is still open, and at 2000 ms it is
    // false.
    clock.advance(1950ms);
    EXPECT_FALSE(switched->value.has_value());
    clock.advance(50ms);
    EXPECT_EQ(switched->value, false);
    EXPECT_EQ(client->desktopRequests(), 1) << "asked once, then only polled";
}

TEST_F(BareDisplay, aSwitchIsConfirmedAtThePollAfterItHappened) {
    client->actAsWindowManager(4, 1);
    X11SpaceProvider provider(*x11, clock);
    auto switched = start(provider.switchToSpace(X11SpaceProvider::desktopUUID(3)));
    // 520 ms falls between two polls 50 ms apart, at 500 and 550. The change made now stays
    // unnoticed until the clock reaches 550 ms, which is why the outcome is still empty right
    // after it.
    clock.advance(520ms);
    client->setCardinal(client->root(), "_NET_CURRENT_DESKTOP", 3);
    EXPECT_FALSE(switched->value.has_value());
    clock.advance(30ms);
    EXPECT_EQ(switched->value, true);
}

TEST_F(BareDisplay, aCancelledSwitchGivesFalseAtItsNextPause) {
    client->actAsWindowManager(4, 1);
    X11SpaceProvider provider(*x11, clock);
    CancelToken cancel;
    auto switched = start(provider.switchToSpace(X11SpaceProvider::desktopUUID(2), cancel));
    // Cancelling does not wake the task. It sees the token when its current pause of 50 ms is
    // over, long before the two-second limit.
    cancel.cancel();
    clock.advance(50ms);
    EXPECT_EQ(switched->value, false);
}

TEST_F(BareDisplay, aProviderReleasedDuringItsWaitsEndsThemWithFalse) {
    client->actAsWindowManager(4, 0);
    auto provider = std::make_unique<X11SpaceProvider>(*x11, clock);
    const xcb_window_t window = client->createWindow();
    // The window has to be mapped: for one that was never shown the move would be confirmed at
    // once and there would be no wait to interrupt.
    client->map(window);
    auto switched = start(provider->switchToSpace(X11SpaceProvider::desktopUUID(2)));
    auto moved = start(provider->moveWindow(window, X11SpaceProvider::desktopUUID(2)));
    provider->observeActiveSpace([](const std::optional<QString>&) {});
    // Both tasks are suspended here. When the clock wakes them they must find out that the
    // provider is gone before using it.
    provider.reset();
    clock.advance(50ms);
    EXPECT_EQ(switched->value, false);
    EXPECT_EQ(moved->value, false);
    // The watch of the released provider has gone with it.
    client->setCardinal(client->root(), "_NET_CURRENT_DESKTOP", 1);
    // There is nothing to assert here. The event loop turns long enough for the property notice to
    // arrive, and a watch left behind would run into the released provider.
    QTest::qWait(50);
}

TEST_F(BareDisplay, aWithdrawnWindowNamesItsDesktopAtOnce) {
    client->actAsWindowManager(4, 0);
    X11SpaceProvider provider(*x11, clock);
    const xcb_window_t window = client->createWindow();
    // The window was never mapped, so no window manager looks after it yet. The provider writes
    // the property on the window itself and can confirm without a pause; the clock stands still
    // here.
    auto moved = start(provider.moveWindow(window, X11SpaceProvider::desktopUUID(2)));
    EXPECT_EQ(moved->value, true);
    EXPECT_EQ(client->cardinal(window, "_NET_WM_DESKTOP"), 2u);
}

TEST_F(BareDisplay, aWindowNoWindowManagerTakesOnIsNotConfirmed) {
    client->actAsWindowManager(4, 0);
    X11SpaceProvider provider(*x11, clock);
    const xcb_window_t window = client->createWindow();
    client->map(window);
    auto moved = start(provider.moveWindow(window, X11SpaceProvider::desktopUUID(2)));
    // The window is mapped but nothing manages it, as the pretend window manager is only a set of
    // properties. The wait is shorter than for a switch: still open at 480 ms, false at 500 ms.
    clock.advance(480ms);
    EXPECT_FALSE(moved->value.has_value());
    clock.advance(20ms);
    EXPECT_EQ(moved->value, false);
}

TEST_F(BareDisplay, windowsThatCannotBePlacedAreRefusedAtOnce) {
    client->actAsWindowManager(4, 0);
    X11SpaceProvider provider(*x11, clock);
    // An override-redirect window is one that window managers leave alone, so a desktop would mean
    // nothing for it.
    const xcb_window_t overrideRedirect = client->createWindow(true);
    const xcb_window_t window = client->createWindow();
    const QString target = X11SpaceProvider::desktopUUID(2);
    EXPECT_EQ(start(provider.moveWindow(0, target))->value, false) << "no window yet";
    EXPECT_EQ(start(provider.moveWindow(overrideRedirect, target))->value, false);
    EXPECT_EQ(start(provider.moveWindow(window + 1000, target))->value, false) << "no such window";
    // With four desktops the indexes run from 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(start(provider.moveWindow(window, X11SpaceProvider::desktopUUID(4)))->value, false) << "no desktop 4";
    // The last refusal concerned a valid window, and it must not leave a desktop written on it.
    EXPECT_EQ(client->cardinal(window, "_NET_WM_DESKTOP"), std::nullopt);
}

TEST_F(BareDisplay, observerHearsRealChangesOnly) {
    client->actAsWindowManager(4, 0);
    X11SpaceProvider provider(*x11, clock);
    QList<std::optional<QString>> heard;
    provider.observeActiveSpace([&](const std::optional<QString>& uuid) { heard.append(uuid); });

    client->setCardinal(client->root(), "_NET_CURRENT_DESKTOP", 3);
    ASSERT_TRUE(test::waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, (QList<std::optional<QString>>{X11SpaceProvider::desktopUUID(3)}));

    // Rewriting the same desktop is no change; losing the property is one.
    client->setCardinal(client->root(), "_NET_CURRENT_DESKTOP", 3);
    xcb_delete_property(client->connection(), client->root(), client->atom("_NET_CURRENT_DESKTOP"));
    // The delete request was only queued by xcb; the sync sends it to the server.
    client->sync();
    ASSERT_TRUE(test::waitUntil([&] { return heard.size() >= 2; }));
    // Gives an unwanted third notice time to arrive before the whole list is compared.
    QTest::qWait(100);
    EXPECT_EQ(heard, (QList<std::optional<QString>>{X11SpaceProvider::desktopUUID(3), std::nullopt}));
}

TEST_F(BareDisplay, aNewObserverReplacesTheOldAndStoppingEndsIt) {
    client->actAsWindowManager(4, 0);
    X11SpaceProvider provider(*x11, clock);
    int first = 0;
    int second = 0;
    provider.observeActiveSpace([&](const std::optional<QString>&) { ++first; });
    provider.observeActiveSpace([&](const std::optional<QString>&) { ++second; });
    client->setCardinal(client->root(), "_NET_CURRENT_DESKTOP", 1);
    ASSERT_TRUE(test::waitUntil([&] { return second == 1; }));
    // Registering the second observer dropped the first, so one change reaches one observer and
    // not both.
    EXPECT_EQ(first, 0);

    provider.stopObservingActiveSpace();
    client->setCardinal(client->root(), "_NET_CURRENT_DESKTOP", 2);
    // The absence of a notice cannot be waited for, so the loop runs for a fixed time.
    QTest::qWait(200);
    EXPECT_EQ(second, 1);
}

TEST_F(BareDisplay, anAbsurdDesktopCountIsCapped) {
    // The largest 32-bit count would ask for 4294967295 identifiers in one list. The list stops at
    // maximumDesktops, and the current desktop 2, which lies below that, is still read normally.
    client->actAsWindowManager(0xFFFFFFFFu, 2);
    X11SpaceProvider provider(*x11, clock);
    const QList<SpaceDisplay> displays = provider.displays();
    ASSERT_EQ(displays.size(), 1);
    EXPECT_EQ(displays.at(0).spaceUUIDs.size(), static_cast<qsizetype>(X11SpaceProvider::maximumDesktops));
    EXPECT_EQ(provider.activeSpaceUUID(), X11SpaceProvider::desktopUUID(2));
}

// ---- The display of the test run, with openbox and four desktops (scripts/with-x11). ------------------------

class OpenboxDesktops : public ::testing::Test {
protected:
    // GTEST_SKIP and a failing ASSERT both return from here at once, so later members can still be
    // null when TearDown runs. A test that does run starts on desktop 0.
    void SetUp() override {
        if (!test::displayOpens())
            GTEST_SKIP() << "no X display: DISPLAY is unset or cannot be opened (run under scripts/with-x11)";
        x11 = X11Connection::forApplication();
        provider = std::make_unique<X11SpaceProvider>(*x11);
        if (!provider->isAvailable())
            GTEST_SKIP() << "the display has no EWMH window manager with desktops";
        client = std::make_unique<test::XClient>();
        ASSERT_TRUE(client->isOpen());
        // value(0) yields an empty display when the list is empty, so the assertion fails cleanly
        // instead of reading out of range.
        ASSERT_GE(provider->displays().value(0).spaceUUIDs.size(), 4) << "scripts/with-x11 sets up four desktops";
        ASSERT_TRUE(test::await(provider->switchToSpace(X11SpaceProvider::desktopUUID(0))));
    }
    // Also called after SetUp has skipped or failed, hence the check for a provider. Going back to
    // desktop 0 keeps a test from leaving the shared display on another desktop.
    void TearDown() override {
        if (provider && provider->isAvailable())
            test::await(provider->switchToSpace(X11SpaceProvider::desktopUUID(0)));
    }

    // Declared before the provider that is built on it, so it is destroyed after it.
    std::unique_ptr<X11Connection> x11;
    std::unique_ptr<X11SpaceProvider> provider;
    std::unique_ptr<test::XClient> client;
};

TEST_F(OpenboxDesktops, fourStableIdentifiersAcrossProviders) {
    // A second provider over its own connection must give the same identifiers, because they
    // depend on the desktop's index and not on the connection.
    X11Connection otherConnection;
    const X11SpaceProvider other(otherConnection);
    const QList<SpaceDisplay> displays = provider->displays();
    ASSERT_EQ(displays.size(), 1);
    const SpaceDisplay& main = displays.at(0);
    EXPECT_EQ(main.displayID, QStringLiteral("Main"));
    EXPECT_EQ(main.spaceUUIDs, (QStringList{X11SpaceProvider::desktopUUID(0), X11SpaceProvider::desktopUUID(1),
                                            X11SpaceProvider::desktopUUID(2), X11SpaceProvider::desktopUUID(3)}));
    for (const QString& uuid : main.spaceUUIDs)
        EXPECT_EQ(main.spaceTypes.value(uuid, -1), 0) << "ordinary desktops";
    EXPECT_EQ(main.currentSpaceUUID, X11SpaceProvider::desktopUUID(0));
    EXPECT_EQ(main.screenNumber, std::nullopt);
    EXPECT_EQ(other.displays(), displays);
    EXPECT_EQ(provider->activeSpaceUUID(), X11SpaceProvider::desktopUUID(0));
    EXPECT_TRUE(provider->canPlaceWindows());
}

TEST_F(OpenboxDesktops, switchingIsConfirmedAndTheCurrentDesktopNeedsNoRequest) {
    // The counter keeps running and SetUp may already have caused a request, so the test compares
    // differences.
    const int before = client->desktopRequests();
    EXPECT_TRUE(test::await(provider->switchToSpace(X11SpaceProvider::desktopUUID(3))));
    EXPECT_EQ(client->cardinal(client->root(), "_NET_CURRENT_DESKTOP"), 3u);
    EXPECT_EQ(provider->activeSpaceUUID(), X11SpaceProvider::desktopUUID(3));
    EXPECT_EQ(client->desktopRequests(), before + 1);

    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(test::await(provider->switchToSpace(X11SpaceProvider::desktopUUID(3))));
    // Well under the two-second limit of a switch, so the answer did not come from a wait that ran
    // out.
    EXPECT_LT(elapsed.elapsed(), 1000);
    EXPECT_EQ(client->desktopRequests(), before + 1) << "nothing was sent for the current desktop";
}

TEST_F(OpenboxDesktops, anUnknownIdentifierGivesFalseWithoutARequest) {
    const int before = client->desktopRequests();
    EXPECT_FALSE(test::await(provider->switchToSpace(QStringLiteral("00000000-0000-0000-0000-000000000000"))));
    // Counts on exactly four desktops, as does the list of identifiers above, although SetUp also
    // accepts more.
    EXPECT_FALSE(test::await(provider->switchToSpace(X11SpaceProvider::desktopUUID(4))));
    EXPECT_EQ(client->desktopRequests(), before);
    EXPECT_EQ(provider->activeSpaceUUID(), X11SpaceProvider::desktopUUID(0));
}

TEST_F(OpenboxDesktops, aWindowOfOursIsMovedToDesktopThree) {
    const xcb_window_t window = client->createWindow();
    client->map(window);
    // No waiting for the window manager to take the window on: a panel is moved right after it is shown.
    EXPECT_TRUE(test::await(provider->moveWindow(window, X11SpaceProvider::desktopUUID(3))));
    // The window manager may take the window on after the move was confirmed; it then honours the desktop.
    ASSERT_TRUE(test::waitUntil([&] { return client->isManaged(window); }));
    EXPECT_TRUE(test::waitUntil([&] { return client->cardinal(window, "_NET_WM_DESKTOP") == 3u; }));
    EXPECT_TRUE(test::waitUntil([&] { return !client->isViewable(window); })) << "desktop 3 is not shown";

    // Moving it on once it is managed goes through the window manager.
    EXPECT_TRUE(test::await(provider->moveWindow(window, X11SpaceProvider::desktopUUID(1))));
    // Read without waiting: a confirmed move means that the property already holds the new
    // desktop.
    EXPECT_EQ(client->cardinal(window, "_NET_WM_DESKTOP"), 1u);
    EXPECT_TRUE(test::await(provider->switchToSpace(X11SpaceProvider::desktopUUID(1))));
    EXPECT_TRUE(test::waitUntil([&] { return client->isViewable(window); }));
    client->destroy(window);
}

TEST_F(OpenboxDesktops, aWindowPlacedBeforeItIsShownAppearsOnThatDesktop) {
    const xcb_window_t window = client->createWindow();
    // The window is not mapped yet, so the desktop is written on it in advance and the window
    // manager finds it there when it takes the window on.
    EXPECT_TRUE(test::await(provider->moveWindow(window, X11SpaceProvider::desktopUUID(3))));
    client->map(window);
    ASSERT_TRUE(test::waitUntil([&] { return client->isManaged(window); }));
    EXPECT_EQ(client->cardinal(window, "_NET_WM_DESKTOP"), 3u);
    EXPECT_FALSE(client->isViewable(window));
    EXPECT_EQ(provider->activeSpaceUUID(), X11SpaceProvider::desktopUUID(0)) << "showing it did not switch";
    client->destroy(window);
}

// The app's connection is Qt's, so a window Qt has made a moment earlier is known to the provider at once: our
// requests travel behind Qt's, also behind those still waiting in its buffer.
TEST_F(OpenboxDesktops, aWindowQtHasJustMadeIsPlacedAtOnce) {
    if (!x11->isApplicationConnection())
        GTEST_SKIP() << "the application does not run on X11";
    QWindow window;
    window.setGeometry(30, 30, 200, 120);
    // Makes the native window without showing it, so winId() refers to an existing window that is
    // still withdrawn when it is moved.
    window.create();
    EXPECT_TRUE(test::await(provider->moveWindow(window.winId(), X11SpaceProvider::desktopUUID(2))));
    window.show();
    const auto id = static_cast<xcb_window_t>(window.winId());
    ASSERT_TRUE(test::waitUntil([&] { return client->isManaged(id); }));
    EXPECT_EQ(client->cardinal(id, "_NET_WM_DESKTOP"), 2u);
    EXPECT_FALSE(client->isViewable(id)) << "desktop 2 is not shown";
    EXPECT_EQ(provider->activeSpaceUUID(), X11SpaceProvider::desktopUUID(0));

    // A window whose making has not left Qt's buffer yet (no other connection could see it).
    const xcb_window_t unsent = xcb_generate_id(x11->xcb());
    xcb_create_window(x11->xcb(), XCB_COPY_FROM_PARENT, unsent, x11->root(), 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    EXPECT_TRUE(test::await(provider->moveWindow(unsent, X11SpaceProvider::desktopUUID(3))));
    EXPECT_EQ(client->cardinal(unsent, "_NET_WM_DESKTOP"), 3u);
    xcb_destroy_window(x11->xcb(), unsent);
    // Without the flush the destroy request could stay in the buffer.
    xcb_flush(x11->xcb());
}

TEST_F(OpenboxDesktops, aChangeMadeByAnotherClientReachesTheObserver) {
    const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));
    if (wmctrl.isEmpty())
        GTEST_SKIP() << "wmctrl is not installed";
    QList<std::optional<QString>> heard;
    provider->observeActiveSpace([&](const std::optional<QString>& uuid) { heard.append(uuid); });
    // wmctrl counts desktops from zero, as desktopUUID() does, so 2 is the third desktop in both.
    ASSERT_TRUE(run(wmctrl, {QStringLiteral("-s"), QStringLiteral("2")}));
    ASSERT_TRUE(test::waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard.first(), X11SpaceProvider::desktopUUID(2));
    // The callback refers to the local list, so observing has to stop before the list goes out of
    // scope.
    provider->stopObservingActiveSpace();
}

} // namespace
} // namespace tolvan
