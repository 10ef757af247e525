/*
 * Drives the shortcut row with clicks and synthetic key presses, then checks the stored value, the
 * number of reinstallations and what the row shows. A click starts a recording; an accepted press
 * is stored as JSON, the closure given to the section installs the shortcuts again, and the
 * section builds a new row. A button pointer taken before a change therefore belongs to the old
 * row, and the tests fetch the button again to see the new one. The keyboard layout is a fake, set
 * as the current one for the length of each test.
 */
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/FakeHotKeys.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"
#include "switcher/WorkspaceShortcuts.h"
#include "switcher/ui/ShortcutRecorderView.h"
#include "switcher/ui/WorkspaceShortcutsSection.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace tolvan {
namespace {

using Action = WorkspaceShortcuts::Action;

// X keycodes of the fake US keyboard.
constexpr quint32 keyQ = 24, keyK = 45, keyA = 38, keySpace = 65, keyEscape = 9, keyLeftControl = 37;

class ShortcutRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { KeyboardLayout::setCurrent(&layout); }
    void TearDown() override {
        // The fixture's members are destroyed after TearDown, so the shared pointer has to be
        // cleared here, while the layout still exists.
        KeyboardLayout::setCurrent(nullptr);
        // The palette belongs to the whole application and would otherwise carry over into the
        // next test.
        QApplication::setPalette(QPalette());
    }

    test::FakeKeyboardLayout layout;
    Defaults defaults{test::makeTempDirectory(u"recorder"_qs) + u"/suite.json"_qs};
    test::FakeHotKeyBackend backend;
    HotKeyRegistry registry{backend};
    // Built from the defaults and the registry, so it has to stay below both of them.
    WorkspaceShortcuts shortcuts{defaults, SystemShortcuts::standard(), registry};
    int reinstalls = 0;
    int beeps = 0;

    std::unique_ptr<WorkspaceShortcutsSection> makeSection() {
        // This first installation gives the row an outcome to report. It does not pass through the
        // section's closure, so reinstalls is still 0 when a test begins.
        shortcuts.install([] {});
        auto section = std::make_unique<WorkspaceShortcutsSection>(shortcuts, [this] {
            ++reinstalls;
            shortcuts.install([] {});
        });
        section->resize(520, 60);
        section->show();
        QApplication::processEvents();
        // Set on this one button. The row built after a change has another button.
        button(*section)->beep = [this] { ++beeps; };
        return section;
    }
    static RecorderButton* button(WorkspaceShortcutsSection& section) { return section.recorder()->button(); }
    // A key press as the X server delivers it: with its keycode.
    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                      quint32 nativeModifiers = 0) {
        // Sent straight to the target, which passes by Qt's shortcut map; a test that needs the
        // map uses QTest::keyClick instead.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, nativeModifiers);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }
    // No value means that nothing is stored under this key, which is how the tests tell a
    // cancelled or refused recording from an accepted one.
    std::optional<QByteArray> stored() const { return defaults.dataValue(u"workspaceShortcut.openSwitcher"_qs); }
    static void screenshots(QWidget& widget, const QString& name) {
        test::saveScreenshotsInBothLooks(widget, u"switcher-shortcuts-"_qs + name);
    }
};

TEST_F(ShortcutRecorderTest, escapeCancelsWhateverIsHeldAndStoresNothing) {
    auto section = makeSection();
    RecorderButton* recorder = button(*section);
    EXPECT_EQ(recorder->text(), u"Ctrl+Shift+Space"_qs);
    screenshots(*section, u"idle"_qs);
    recorder->click();
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->text(), u"Press keys\u2026"_qs);
    screenshots(*section, u"recording"_qs);
    // Control is held, which with a letter such as K would make a valid shortcut; Escape cancels
    // all the same.
    press(recorder, Qt::Key_Escape, Qt::ControlModifier, keyEscape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->text(), u"Ctrl+Shift+Space"_qs);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(reinstalls, 0);
    EXPECT_EQ(beeps, 0);
}

TEST_F(ShortcutRecorderTest, refusedCombinationsBeepAndTheRecordingGoesOn) {
    auto section = makeSection();
    RecorderButton* recorder = button(*section);
    recorder->click();
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
    };
    // The names follow the stored modifiers: Qt's Control counts as command (256) and Qt's Meta as
    // control (4096). So the third case, Meta+Alt+Space, is control-option-space.
    const Case cases[] = {
        {"option-shift-K", Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier, keyK},
        {"a plain letter", Qt::Key_A, Qt::NoModifier, keyA},
        {"control-option-space, the system's", Qt::Key_Space, Qt::MetaModifier | Qt::AltModifier, keySpace},
        {"command and a key outside the keyboard's table", Qt::Key_F35, Qt::ControlModifier, 250},
    };
    int expected = 0;
    for (const Case& c : cases) {
        press(recorder, c.key, c.modifiers, c.scanCode);
        // The count goes up by one for each case, so a missing beep and a doubled beep both fail,
        // and the case's name tells which one it was.
        EXPECT_EQ(beeps, ++expected) << c.name;
        EXPECT_TRUE(recorder->isRecording()) << c.name;
    }
    // Holding a modifier alone is not a combination: no beep.
    press(recorder, Qt::Key_Control, Qt::ControlModifier, keyLeftControl);
    press(recorder, Qt::Key_Meta, Qt::MetaModifier, 133);
    EXPECT_EQ(beeps, expected);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ShortcutRecorderTest, controlKWithCapsLockOnIsStoredAsCommandKAndShowsOnceTheRowIsNew) {
    auto section = makeSection();
    RecorderButton* old = button(*section);
    old->click();
    // Caps Lock on: X reports the Lock modifier and Qt an upper-case letter.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, keyK, 0, 0x2 | 0x4);
    QApplication::sendEvent(old, &event);
    // X keycode 45 is stored as key code 40 and Control as 256. The native state 0x6 holds Lock
    // (0x2) beside Control (0x4), and Lock leaves no trace in the stored modifiers.
    EXPECT_EQ(stored(), QByteArray(R"({"keyCode":40,"modifiers":256})"));
    EXPECT_EQ(reinstalls, 1);
    EXPECT_EQ(section->revision(), 1);
    // The old button can still be read because its row is removed by a deferred deletion, which
    // has not been carried out yet.
    EXPECT_EQ(old->text(), u"Ctrl+Shift+Space"_qs); // the old row still shows what it was made with
    RecorderButton* made = button(*section);
    EXPECT_NE(made, old);
    EXPECT_EQ(made->text(), u"Ctrl+K"_qs);
    EXPECT_FALSE(made->isRecording());
}

TEST_F(ShortcutRecorderTest, theAppsOwnShortcutsAreRecordedNotRun) {
    auto section = makeSection();
    QAction quit(u"Quit"_qs);
    quit.setShortcut(QKeySequence(u"Ctrl+Q"_qs));
    quit.setShortcutContext(Qt::ApplicationShortcut);
    // A QAction's shortcut works only once the action has been added to a widget.
    section->addAction(&quit);
    int quits = 0;
    QObject::connect(&quit, &QAction::triggered, [&quits] { ++quits; });
    // Qt runs an application shortcut only while one of the application's windows is active.
    section->activateWindow();
    // Shows first that the action does fire. Without this, an unchanged count during the recording
    // would prove nothing.
    QTest::keyClick(section.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(quits, 1); // not recording: the shortcut runs

    button(*section)->click();
    // Through the shortcut map as a real key press goes (without a keycode, so this one is not recorded).
    QTest::keyClick(section.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    // With its keycode, 24, the same combination is recorded, as key code 12, and the action still
    // does not run.
    press(button(*section), Qt::Key_Q, Qt::ControlModifier, keyQ);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(stored(), QByteArray(R"({"keyCode":12,"modifiers":256})"));
}

TEST_F(ShortcutRecorderTest, aClickOrTheWindowLosingActivationStopsTheRecording) {
    auto section = makeSection();
    RecorderButton* recorder = button(*section);
    recorder->click();
    // The second click ends the recording that the first one began.
    recorder->click();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->text(), u"Ctrl+Shift+Space"_qs);

    recorder->click();
    QEvent deactivate(QEvent::WindowDeactivate);
    // The event goes to the section, the top-level window here, and not to the button, so the
    // recording has to follow the state of its window.
    QApplication::sendEvent(section.get(), &deactivate);
    EXPECT_FALSE(recorder->isRecording());
    // The monitor is gone: key presses reach the window again and nothing is recorded.
    press(recorder, Qt::Key_K, Qt::ControlModifier, keyK);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ShortcutRecorderTest, resetWithNothingStoredStillReinstalls) {
    auto section = makeSection();
    section->findChild<QPushButton*>(u"resetShortcut"_qs)->click();
    QApplication::processEvents();
    // Nothing was stored, so the reset changes no value, yet it installs again and makes a new
    // row. A grab that failed earlier can thus be tried again.
    EXPECT_EQ(reinstalls, 1);
    EXPECT_EQ(section->revision(), 1);
    EXPECT_EQ(button(*section)->text(), u"Ctrl+Shift+Space"_qs);

    // Changes the shortcut without going through the row, so reinstalls stays at 1 until the reset
    // below raises it to 2.
    shortcuts.setShortcut(WorkspaceShortcut{40, 0x100}, Action::openSwitcher);
    section->findChild<QPushButton*>(u"resetShortcut"_qs)->click();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(reinstalls, 2);
}

TEST_F(ShortcutRecorderTest, theRowWarnsOfTheLastInstallation) {
    // Set before makeSection(), whose installation then meets the reserved combination; the row
    // reports the outcome of that installation.
    shortcuts.setShortcut(WorkspaceShortcut{49, 0x100}, Action::openSwitcher);
    auto section = makeSection();
    EXPECT_EQ(section->warningText(), u"your desktop uses this shortcut"_qs);
    auto* text = section->findChild<QLabel*>(u"shortcutWarningText"_qs);
    ASSERT_TRUE(text && text->isVisible());
    EXPECT_EQ(text->text(), u"your desktop uses this shortcut"_qs);
    // The recorder is wide enough for the longest keys it can show, every modifier held.
    const QPushButton* recorder = button(*section);
    EXPECT_EQ(recorder->height(), scaledPixels(22));
    EXPECT_GE(recorder->width(), scaledPixels(110));
    // Strictly wider than the text alone, so some room is left around it.
    EXPECT_GT(recorder->width(), recorder->fontMetrics().horizontalAdvance(u"Meta+Ctrl+Alt+Shift+Space"_qs));
    screenshots(*section, u"reserved"_qs);

    // Recorded while another client holds it: accepted and stored, and the new row tells.
    backend.holdElsewhere(40, 0x1000);
    button(*section)->click();
    press(button(*section), Qt::Key_K, Qt::MetaModifier, keyK);
    EXPECT_EQ(stored(), QByteArray(R"({"keyCode":40,"modifiers":4096})"));
    EXPECT_EQ(section->warningText(), u"in use by another app"_qs);
    // Deferred deletions have to be carried out by hand here; until then findChild() could return
    // the old row's label with the earlier warning.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old row
    text = section->findChild<QLabel*>(u"shortcutWarningText"_qs);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), u"in use by another app"_qs);
    screenshots(*section, u"in-use"_qs);
}

} // namespace
} // namespace tolvan
