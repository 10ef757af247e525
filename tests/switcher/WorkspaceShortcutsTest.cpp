/*
 * Checks how the shortcut that opens the switcher is read from stored settings, registered as a
 * hot key and written as text. The fixture joins a settings file in a temporary directory, a fake
 * hot key backend and a registry, so a test reads backend.grabs instead of grabbing real keys.
 * Setting a shortcut only stores it; install() reads the stored value and registers it, so each
 * change needs another install. The last tests need no fixture and check the table of system
 * shortcuts and the display text on a fake keyboard layout.
 */
#include "switcher/WorkspaceShortcuts.h"
#include "support/FakeHotKeys.h"
#include "support/TestEnvironment.h"
#include "switcher/SystemShortcuts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeySequence>

namespace tolvan {
namespace {

using Action = WorkspaceShortcuts::Action;

// The order of the members matters: the registry is built from the backend, and the shortcuts from
// the settings and the registry. Members are constructed from top to bottom and destroyed in
// reverse, so each exists as long as what is built on it.
class WorkspaceShortcutsTest : public ::testing::Test {
protected:
    Defaults defaults{test::makeTempDirectory(u"shortcuts"_qs) + u"/suite.json"_qs};
    test::FakeHotKeyBackend backend;
    HotKeyRegistry registry{backend};
    WorkspaceShortcuts shortcuts{defaults, SystemShortcuts::standard(), registry};
    int toggles = 0;

    void install() {
        shortcuts.install([this] { ++toggles; });
    }
    // Writes raw bytes under the settings key, past setShortcut, so that tests can also store data
    // that setShortcut would not produce.
    void store(const QByteArray& data) { ASSERT_TRUE(defaults.setData(u"workspaceShortcut.openSwitcher"_qs, data)); }
};

TEST_F(WorkspaceShortcutsTest, withNothingStoredCommandShiftSpaceIsRegisteredAndToggles) {
    install();
    ASSERT_EQ(backend.grabs.size(), 1u);
    EXPECT_EQ(backend.grabs[0].keyCode, 49u);
    // 0x300 is Command (0x100) plus Shift (0x200).
    EXPECT_EQ(backend.grabs[0].modifiers, 0x300u);
    EXPECT_TRUE(shortcuts.failedToRegister().isEmpty());
    EXPECT_TRUE(shortcuts.reservedBySystem().isEmpty());
    backend.pressID(backend.grabs[0].id);
    // Events are processed before counting, so a toggle that is delivered through the event loop
    // is counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(toggles, 1);
}

TEST_F(WorkspaceShortcutsTest, installingTwiceLeavesOneRegistrationUnderANewIdentifier) {
    install();
    const std::uint32_t first = shortcuts.registered(Action::openSwitcher)->id();
    // The second install must release the first registration: one grab and one handler remain, and
    // the new identifier keeps a late press of the old one from being taken for the new.
    install();
    ASSERT_EQ(backend.grabs.size(), 1u);
    EXPECT_NE(backend.grabs[0].id, first);
    EXPECT_EQ(shortcuts.registered(Action::openSwitcher)->id(), backend.grabs[0].id);
    EXPECT_EQ(registry.handlerCount(), 1u);
}

TEST_F(WorkspaceShortcutsTest, theStoredShortcutDecidesWhatIsRegisteredAndWhatIsReported) {
    struct Case {
        const char* name;
        QByteArray stored;
        bool registered;
        bool failed;
        bool reserved;
    };
    // 512 is Shift alone, which is refused and reported as failed. 256 is Command and 4096 is
    // Control. A shortcut that the system uses is only reported; it is registered all the same.
    const Case cases[] = {
        {"shift-A lacks Command and Control", R"({"keyCode":0,"modifiers":512})", false, true, false},
        {"command-space is the system's, still registered", R"({"keyCode":49,"modifiers":256})", true, false, true},
        {"control-K", R"({"keyCode":40,"modifiers":4096})", true, false, false},
    };
    // The cases share one fixture, so each install also has to replace the result of the case
    // before, including its failed and reserved sets.
    for (const Case& c : cases) {
        store(c.stored);
        install();
        EXPECT_EQ(shortcuts.registered(Action::openSwitcher) != nullptr, c.registered) << c.name;
        EXPECT_EQ(shortcuts.failedToRegister().contains(Action::openSwitcher), c.failed) << c.name;
        EXPECT_EQ(shortcuts.reservedBySystem().contains(Action::openSwitcher), c.reserved) << c.name;
    }
}

TEST_F(WorkspaceShortcutsTest, aCombinationAnotherClientHoldsFailsToRegister) {
    // Has to come before install(), since registering is the moment when the backend can refuse
    // the combination.
    backend.holdElsewhere(49, 0x300);
    install();
    EXPECT_TRUE(shortcuts.failedToRegister().contains(Action::openSwitcher));
    EXPECT_FALSE(shortcuts.registered(Action::openSwitcher));
}

TEST_F(WorkspaceShortcutsTest, dataThatIsNoShortcutGivesTheDefaultWithoutAFailure) {
    // The rejected data are: no JSON, an array, a missing modifier mask, a negative, a fractional
    // and a quoted key code, and 4294967296, which is one more than 32 bits can hold. Each counts
    // as nothing stored, so the default is registered.
    for (const QByteArray& data :
         {QByteArray("not json"), QByteArray("[49, 768]"), QByteArray(R"({"keyCode":40})"),
          QByteArray(R"({"keyCode":-1,"modifiers":256})"), QByteArray(R"({"keyCode":40.5,"modifiers":256})"),
          QByteArray(R"({"keyCode":"40","modifiers":256})"), QByteArray(R"({"keyCode":4294967296,"modifiers":256})")}) {
        store(data);
        EXPECT_EQ(shortcuts.shortcut(Action::openSwitcher), WorkspaceShortcut::defaultShortcut()) << data.constData();
        install();
        EXPECT_TRUE(shortcuts.failedToRegister().isEmpty()) << data.constData();
        EXPECT_TRUE(shortcuts.registered(Action::openSwitcher)) << data.constData();
    }
    // The order of the keys and an unknown extra key do no harm.
    store(R"({"modifiers":256,"keyCode":40,"extra":true})");
    EXPECT_EQ(shortcuts.shortcut(Action::openSwitcher), (WorkspaceShortcut{40, 256}));
}

TEST_F(WorkspaceShortcutsTest, settingStoresCompactJsonAndNothingRemovesTheKey) {
    // The mask 0x100 is stored as the decimal number 256.
    shortcuts.setShortcut(WorkspaceShortcut{40, 0x100}, Action::openSwitcher);
    EXPECT_EQ(defaults.dataValue(u"workspaceShortcut.openSwitcher"_qs),
              QByteArray(R"({"keyCode":40,"modifiers":256})"));
    EXPECT_TRUE(backend.grabs.empty()); // registers nothing until the next install
    shortcuts.setShortcut(std::nullopt, Action::openSwitcher);
    EXPECT_FALSE(defaults.contains(u"workspaceShortcut.openSwitcher"_qs));
    EXPECT_EQ(shortcuts.shortcut(Action::openSwitcher), WorkspaceShortcut::defaultShortcut());
}

TEST(SystemShortcutsTest, theReservedTableMatchesExactModifiersOnly) {
    const SystemShortcuts& system = SystemShortcuts::standard();
    EXPECT_EQ(system.reserved.size(), 28);
    EXPECT_TRUE(system.contains({49, 0x100}));
    EXPECT_FALSE(system.contains({49, 0x300})); // Command-Shift-Space is not Command-Space
    EXPECT_FALSE(system.contains(WorkspaceShortcut::defaultShortcut()));
    // 0x1800 is Control (0x1000) plus Option (0x800).
    EXPECT_TRUE(system.contains({49, 0x1800}));
    EXPECT_TRUE(system.contains({50, 0x100}));
}

TEST(WorkspaceShortcutTextTest, theKeysReadAsThisDesktopWritesThemInQtsOrder) {
    const test::FakeKeyboardLayout us;
    struct Case {
        const char* name;
        WorkspaceShortcut shortcut;
        QString text;
        // The same keys as Qt writes them for a menu, where Qt has a key for them.
        std::optional<QKeySequence> qt;
    };
    // Command is written as Ctrl and Control as Meta, the way Qt names them, and the modifiers
    // always come in the order Meta, Ctrl, Alt, Shift. In the case with every modifier, 0x1B00 is
    // 0x1000 + 0x800 + 0x200 + 0x100. Keys without a printable name become "?".
    const Case cases[] = {
        {"Command-Option-Return",
         {36, 0x900},
         u"Ctrl+Alt+Return"_qs,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return)},
        {"Command-grave", {50, 0x100}, u"Ctrl+`"_qs, QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft)},
        {"Control-Command-A", {0, 0x1100}, u"Meta+Ctrl+A"_qs, QKeySequence(Qt::CTRL | Qt::META | Qt::Key_A)},
        {"the default", WorkspaceShortcut::defaultShortcut(), u"Ctrl+Shift+Space"_qs,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space)},
        {"every modifier",
         {49, 0x1B00},
         u"Meta+Ctrl+Alt+Shift+Space"_qs,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::META | Qt::Key_Space)},
        {"Command-Tab", {48, 0x100}, u"Ctrl+Tab"_qs, QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        {"Command-Left", {123, 0x100}, u"Ctrl+Left"_qs, QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"Shift-Right", {124, 0x200}, u"Shift+Right"_qs, QKeySequence(Qt::SHIFT | Qt::Key_Right)},
        {"Option-Down", {125, 0x800}, u"Alt+Down"_qs, QKeySequence(Qt::ALT | Qt::Key_Down)},
        {"Command-Up", {126, 0x100}, u"Ctrl+Up"_qs, QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"Command-1", {18, 0x100}, u"Ctrl+1"_qs, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"Backspace types a control character", {51, 0x100}, u"Ctrl+?"_qs, std::nullopt},
        {"so does Escape", {53, 0x100}, u"Ctrl+?"_qs, std::nullopt},
        {"L is not on this keyboard", {37, 0x100}, u"Ctrl+?"_qs, std::nullopt},
        {"outside the table", {200, 0x100}, u"Ctrl+?"_qs, std::nullopt},
        {"wider than 16 bits", {0x10000, 0x100}, u"Ctrl+?"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shortcut.displayText(&us), c.text);
        // Where Qt knows the key, its own text must be the same, so that a shortcut reads alike
        // here and in a menu.
        if (c.qt) {
            EXPECT_EQ(c.qt->toString(QKeySequence::NativeText), c.text);
        }
    }
    // Key code 0 is "A" with the layout above; without a layout it has no name.
    EXPECT_EQ(WorkspaceShortcut::keyName(0, nullptr), u"?"_qs);
}

TEST(WorkspaceShortcutTextTest, aShortcutStoredByAnEarlierRunReadsBackAsTheSameKeys) {
    // Command-Shift-K as an earlier run stored it: key code 40 and the modifier mask 0x300.
    const std::optional<WorkspaceShortcut> stored = WorkspaceShortcut::fromJson(R"({"keyCode":40,"modifiers":768})");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (WorkspaceShortcut{40, WorkspaceShortcut::command | WorkspaceShortcut::shift}));
    const test::FakeKeyboardLayout us;
    EXPECT_EQ(stored->displayText(&us), u"Ctrl+Shift+K"_qs);
    // Writing the value back gives the same bytes, so reading and saving again doesn't alter the
    // stored setting.
    EXPECT_EQ(stored->json(), QByteArray(R"({"keyCode":40,"modifiers":768})"));
}

} // namespace
} // namespace tolvan
