/*
 * Runs the focus panel against a real X server and window manager, and checks what they report
 * about its desktop, stacking and keyboard focus. The controller reacts to the timer, so tests
 * drive the timer and then watch the panel's window. A second X client reads the window from
 * outside Qt, while wmctrl and xdotool act as the user. Window manager changes arrive late, so
 * most checks poll, and a test is skipped where the display or desktops are lacking.
 */
#include "platform/X11Connection.h"
#include "support/X11Fixtures.h"
#include "timing/ui/FocusPanel.h"
#include "timing/ui/FocusPanelController.h"
#include "timing/ui/FocusTimerFixture.h"
#include "timing/ui/MoodButton.h"

#include <QGuiApplication>
#include <QProcess>
#include <QThread>

#include <cstdlib>

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using Stage = FocusPresentation::Stage;

// True just for a program that started, ended normally within ten seconds and returned 0. A
// missing tool therefore fails the assertion around the call.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The focus panel under openbox with four desktops (scripts/with-x11).
class FocusPanelX11Test : public test::FocusTimerFixture {
protected:
    void SetUp() override {
        // Skipping before the base set-up leaves the timer null, which the tear-down relies on to
        // know there is nothing to undo.
        if (QGuiApplication::platformName() != u"xcb"_qs)
            GTEST_SKIP() << "needs the X11 test display (scripts/with-x11)";
        FocusTimerFixture::SetUp();
        x11 = X11Connection::forApplication();
        ASSERT_TRUE(x11->isUsable());
        ASSERT_TRUE(x11->isApplicationConnection());
        client = std::make_unique<test::XClient>();
        ASSERT_TRUE(client->isOpen());
        // The window manager publishes this property on the root window, so its absence means
        // desktops cannot be tested. The base fixture is already built here and is still torn
        // down.
        if (!x11->rootCardinal(x11->atom("_NET_NUMBER_OF_DESKTOPS")))
            GTEST_SKIP() << "needs a window manager with desktops";
        card = addCard(u"Panel"_qs);
        controller = std::make_unique<FocusPanelController>(*timer, *defaults, x11.get());
    }
    void TearDown() override {
        // The controller was given the timer, the settings and the X connection, so it goes before
        // any of them. The tear-down also runs after a skip or a failed set-up, hence the null
        // checks below.
        controller.reset();
        // The desktop belongs to the display and outlives the test, so the next test would
        // otherwise start wherever this one left it.
        if (client && client->isOpen())
            run(u"wmctrl"_qs, {u"-s"_qs, u"0"_qs});
        if (timer)
            FocusTimerFixture::TearDown();
    }

    // Needs an existing panel, since the pointer is not checked; startAndShow asserts that first.
    xcb_window_t panelWindow() { return static_cast<xcb_window_t>(controller->panel()->winId()); }
    bool waitFor(const std::function<bool()>& condition) {
        return test::waitUntil([&] {
            client->sync();
            return condition();
        });
    }
    // The window the window manager has made active (a WINDOW property, not a CARDINAL).
    std::optional<std::uint32_t> activeWindow() {
        xcb_connection_t* c = client->connection();
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, client->root(), client->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        std::optional<std::uint32_t> value;
        // A missing property comes back with format 0 and leaves the result empty. The value lies
        // inside the reply, so it is copied out before the reply is freed, which is the caller's
        // duty in xcb.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }
    // Whether the window tells the window manager it takes keyboard input (ICCCM WM_HINTS, input field).
    std::optional<bool> takesInput(xcb_window_t window) {
        xcb_connection_t* c = client->connection();
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
        std::optional<bool> input;
        // Two 32-bit words are needed, the flags and the input field, hence at least 8 bytes. An
        // unset flag gives an empty result, which does not equal false, so a test expecting false
        // demands an explicit refusal.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 8) {
            const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            if (hints[0] & 1u) // InputHint
                input = hints[1] != 0;
        }
        std::free(reply);
        return input;
    }
    std::optional<std::uint32_t> currentDesktop() { return client->cardinal(client->root(), "_NET_CURRENT_DESKTOP"); }

    void startAndShow() {
        test::await(timer->start(card, 1500));
        settle();
        ASSERT_NE(controller->panel(), nullptr);
        // Being managed and being viewable are awaited together: the window manager must have
        // taken the window over before its desktop and states mean anything.
        ASSERT_TRUE(waitFor([&] { return client->isManaged(panelWindow()) && client->isViewable(panelWindow()); }));
    }

    std::unique_ptr<X11Connection> x11;
    std::unique_ptr<test::XClient> client;
    Card card;
    std::unique_ptr<FocusPanelController> controller;
};

TEST_F(FocusPanelX11Test, thePanelIsOnEveryDesktopOutOfTaskbarAndPagerAndStaysVisibleAfterADesktopSwitch) {
    startAndShow();
    ASSERT_TRUE(
        waitFor([&] { return client->cardinal(panelWindow(), "_NET_WM_DESKTOP") == X11Connection::allDesktops; }));
    const WindowStates states = x11->windowStates(panelWindow());
    EXPECT_TRUE(states & WindowState::skipTaskbar);
    EXPECT_TRUE(states & WindowState::skipPager);
    EXPECT_FALSE(states & WindowState::above);

    const std::uint32_t before = currentDesktop().value_or(0);
    // Two steps on, wrapped at four desktops: 0 leads to 2 and 3 leads to 1, so the target always
    // differs from the start.
    const QString next = QString::number((before + 2) % 4);
    ASSERT_TRUE(run(u"wmctrl"_qs, {u"-s"_qs, next}));
    ASSERT_TRUE(waitFor([&] { return currentDesktop() == next.toUInt(); }));
    // The desktop number can change before windows are hidden, so a pause gives a wrongly hidden
    // panel time to disappear before it is checked.
    QThread::msleep(100);
    client->sync();
    // The server's view and Qt's own are both checked, because Qt can count a widget as visible
    // while its window is not viewable.
    EXPECT_TRUE(client->isViewable(panelWindow()));
    EXPECT_TRUE(controller->panel()->isVisible());
}

TEST_F(FocusPanelX11Test, thePanelIsAboveOtherWindowsOnlyWhileRating) {
    startAndShow();
    EXPECT_FALSE(x11->windowStates(panelWindow()) & WindowState::above);
    test::await(timer->stop());
    settle();
    // The state is set on request by the window manager, so it is polled rather than read once.
    ASSERT_TRUE(waitFor([&] { return bool(x11->windowStates(panelWindow()) & WindowState::above); }));
    EXPECT_TRUE(client->isViewable(panelWindow()));

    // A Focus started while the rating shows brings back the running stage, no longer above.
    test::await(timer->start(card, 1500));
    settle();
    EXPECT_EQ(timer->presentation().stage(), Stage::running);
    ASSERT_TRUE(waitFor([&] { return !(x11->windowStates(panelWindow()) & WindowState::above); }));
    EXPECT_TRUE(client->isViewable(panelWindow()));
    // Still on every desktop after the change.
    EXPECT_EQ(client->cardinal(panelWindow(), "_NET_WM_DESKTOP"), X11Connection::allDesktops);
}

TEST_F(FocusPanelX11Test, theRunningPanelLeavesTheKeyboardAndTheRatingTakesItForTabAndReturn) {
    QWidget other;
    other.setWindowTitle(u"Other"_qs);
    other.resize(300, 200);
    other.move(900, 500);
    other.show();
    const auto otherWindow = static_cast<std::uint32_t>(other.winId());
    ASSERT_TRUE(waitFor([&] { return client->isViewable(otherWindow); }));
    // As a pager asks, so focus-stealing prevention does not hold it back.
    ASSERT_TRUE(run(u"wmctrl"_qs, {u"-i"_qs, u"-a"_qs, QString::number(otherWindow)}));
    // The other window must be active before the panel appears; otherwise the later check could
    // not show that the panel left the focus alone.
    ASSERT_TRUE(waitFor([&] { return activeWindow() == otherWindow; }));

    // While the session runs the panel declines the keyboard (a click on it leaves the active window as it was,
    // under a window manager that focuses on a click; the test display's focuses nothing on a click).
    startAndShow();
    EXPECT_EQ(takesInput(panelWindow()), false);
    EXPECT_EQ(activeWindow(), otherWindow);

    // The rating takes the keyboard, so it is answered without the pointer.
    test::await(timer->stop());
    settle();
    // Read while the rating is still up, because the presentation is hidden once it is answered
    // and the id is needed to look up the mood.
    const QString sessionID = timer->presentation().session()->id;
    ASSERT_TRUE(waitFor([&] { return bool(x11->windowStates(panelWindow()) & WindowState::above); }));
    EXPECT_EQ(takesInput(panelWindow()), true);
    ASSERT_TRUE(waitFor([&] { return activeWindow() == panelWindow(); }));
    // The window manager's property and Qt's own activation arrive separately. Keys sent before Qt
    // has caught up might not reach the panel's buttons.
    ASSERT_TRUE(test::waitUntil([&] { return controller->panel()->isActiveWindow(); }));
    clock.advance(1s); // past the double-click guard
    // Real key events go through the server to the focused window, so this covers focus as well as
    // the buttons: one Tab and Return must store the mood expected below.
    ASSERT_TRUE(run(u"xdotool"_qs, {u"key"_qs, u"Tab"_qs, u"Return"_qs}));
    ASSERT_TRUE(test::waitUntil([&] { return timer->presentation().isHidden(); }));
    EXPECT_EQ(storedMood(sessionID), u"deep"_qs);
}

} // namespace
} // namespace tolvan
