#include "support/X11Fixtures.h"

#include "platform/X11Connection.h"
#include "support/TestEnvironment.h"
#include "switcher/GlobalHotKey.h"
#include "switcher/WorkspaceShortcuts.h"
#include "switcher/X11HotKeyBackend.h"
#include "switcher/X11KeyboardLayout.h"
#include "switcher/ui/WorkspaceShortcutsSection.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>

namespace tolvan {
namespace {

using Action = WorkspaceShortcuts::Action;

class X11HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::displayOpens())
            GTEST_SKIP() << "no X display: DISPLAY is unset or cannot be opened (run under scripts/with-x11)";
        xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        x11 = X11Connection::forApplication();
        layout = std::make_unique<X11KeyboardLayout>(*x11);
        ASSERT_TRUE(layout->isUsable()) << "the X server offers XKB";
        backend = std::make_unique<X11HotKeyBackend>(*x11, *layout);
        registry = std::make_unique<HotKeyRegistry>(*backend);
        KeyboardLayout::setCurrent(layout.get());
    }
    void TearDown() override {
        KeyboardLayout::setCurrent(nullptr);
        if (key)
            key->unregister();
    }
    void xdo(const QStringList& arguments) {
        QProcess process;
        process.start(xdotool, arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString();
    }
    void registerDefault() {
        key = GlobalHotKey::create(*registry, 49, 0x300, [this] { ++presses; });
        ASSERT_TRUE(key);
        x11->sync();
    }
    // Presses the combination and waits until the count reaches what is expected, then a little more to see that
    // nothing else comes.
    void pressAndExpect(int expected, const char* what) {
        xdo({u"key"_qs, u"ctrl+shift+space"_qs});
        EXPECT_TRUE(test::waitUntil([&] { return presses >= expected; }, 5000)) << what;
        QTest::qWait(200);
        EXPECT_EQ(presses, expected) << what;
    }
    // A grab of the other client, checked; true when the server granted it.
    static bool grabElsewhere(test::XClient& other, std::uint8_t keycode, std::uint16_t modifiers) {
        xcb_generic_error_t* error = xcb_request_check(
            other.connection(), xcb_grab_key_checked(other.connection(), 0, other.root(), modifiers, keycode,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    std::uint8_t spaceKeycode() const { return static_cast<std::uint8_t>(*layout->keycode("SPCE")); }

    QString xdotool;
    std::unique_ptr<X11Connection> x11;
    std::unique_ptr<X11KeyboardLayout> layout;
    std::unique_ptr<X11HotKeyBackend> backend;
    std::unique_ptr<HotKeyRegistry> registry;
    std::unique_ptr<GlobalHotKey> key;
    int presses = 0;
};

TEST_F(X11HotKeyTest, keyNamesAreReadThroughTheServersLayout) {
    EXPECT_EQ((WorkspaceShortcut{0, 0x1100}.displayText()), u"Meta+Ctrl+A"_qs);
    EXPECT_EQ(WorkspaceShortcut::keyName(40, layout.get()), u"K"_qs);
    EXPECT_EQ(WorkspaceShortcut::keyName(51, layout.get()), u"?"_qs); // Backspace types a control character
}

TEST_F(X11HotKeyTest, aNewKeymapIsReadWhenTheServerChangesIt) {
    const QString setxkbmap = QStandardPaths::findExecutable(u"setxkbmap"_qs);
    if (setxkbmap.isEmpty())
        GTEST_SKIP() << "setxkbmap is not installed";
    ASSERT_EQ(WorkspaceShortcut::keyName(16, layout.get()), u"Y"_qs); // the key right of T on a US keyboard
    ASSERT_EQ(QProcess::execute(setxkbmap, {u"-layout"_qs, u"de"_qs}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return WorkspaceShortcut::keyName(16, layout.get()) == u"Z"_qs; }, 5000));
    ASSERT_EQ(QProcess::execute(setxkbmap, {u"-layout"_qs, u"us"_qs}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return WorkspaceShortcut::keyName(16, layout.get()) == u"Y"_qs; }, 5000));
}

TEST_F(X11HotKeyTest, thePressTogglesAlsoWithTheLocksOnAndOnceWhileHeld) {
    registerDefault();
    pressAndExpect(1, "plain");
    EXPECT_NE(registry->newestUserTime(), 0u);

    xdo({u"key"_qs, u"Num_Lock"_qs});
    pressAndExpect(2, "with Num Lock on");
    xdo({u"key"_qs, u"Caps_Lock"_qs});
    pressAndExpect(3, "with Num Lock and Caps Lock on");
    xdo({u"key"_qs, u"Num_Lock"_qs});
    pressAndExpect(4, "with Caps Lock on");
    xdo({u"key"_qs, u"Caps_Lock"_qs});

    // Held for two seconds, the server repeats the key; only the physical press counts.
    xdo({u"keydown"_qs, u"ctrl+shift+space"_qs});
    QTest::qWait(2000);
    xdo({u"keyup"_qs, u"ctrl+shift+space"_qs});
    QTest::qWait(300);
    EXPECT_EQ(presses, 5);
    pressAndExpect(6, "pressed again after the hold");

    key->unregister();
    key.reset();
    xdo({u"key"_qs, u"ctrl+shift+space"_qs});
    QTest::qWait(300);
    EXPECT_EQ(presses, 6);
}

TEST_F(X11HotKeyTest, aCombinationAnotherClientHoldsIsRefusedAndNothingOfTheAttemptStays) {
    test::XClient other;
    ASSERT_TRUE(other.isOpen());
    // The other client holds only the Caps Lock variant: our plain grab succeeds first, then is let go again.
    const std::uint16_t controlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    ASSERT_TRUE(grabElsewhere(other, spaceKeycode(), controlShift | XCB_MOD_MASK_LOCK));
    EXPECT_FALSE(GlobalHotKey::create(*registry, 49, 0x300, [] {}));
    x11->sync();
    EXPECT_TRUE(grabElsewhere(other, spaceKeycode(), controlShift)); // ours was released

    // Held as a whole by the other client: the shortcuts tell, and the settings row says so.
    Defaults defaults(test::makeTempDirectory(u"x11shortcuts"_qs) + u"/suite.json"_qs);
    WorkspaceShortcuts shortcuts(defaults, SystemShortcuts::standard(), *registry);
    shortcuts.install([] {});
    EXPECT_TRUE(shortcuts.failedToRegister().contains(Action::openSwitcher));
    EXPECT_FALSE(shortcuts.reservedBySystem().contains(Action::openSwitcher));
    WorkspaceShortcutsSection section(shortcuts, [] {});
    EXPECT_EQ(section.warningText(), u"in use by another app"_qs);

    // Once the other client lets go, the next installation gets it.
    xcb_ungrab_key(other.connection(), XCB_GRAB_ANY, other.root(), XCB_MOD_MASK_ANY);
    other.sync();
    shortcuts.install([] {});
    EXPECT_TRUE(shortcuts.failedToRegister().isEmpty());
}

} // namespace
} // namespace tolvan
