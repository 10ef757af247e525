// The switcher's panel on the run's X display (scripts/with-x11, openbox): when it resigns as the key window.
#include "support/X11Fixtures.h"

#include "platform/X11Connection.h"
#include "support/TestEnvironment.h"
#include "switcher/ui/SwitcherPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstring>

namespace tolvan {
namespace {

std::uint32_t activeWindow(X11Connection& x11) {
    const std::optional<X11Connection::Property> active = x11.rootProperty(x11.ewmh()->_NET_ACTIVE_WINDOW, 1);
    std::uint32_t window = 0;
    if (active && active->format == 32 && active->value.size() >= 4)
        std::memcpy(&window, active->value.constData(), sizeof window);
    return window;
}

// The toolkit can report a deactivation while the display's focus stays on the panel (around the keyboard grab
// of the hot key that opened it, on a loaded display): the panel stays the key window until the window manager
// names another window active.
TEST(SwitcherPanelX11Test, aDeactivationWhileThePanelKeepsTheDisplaysFocusResignsOnlyOnceAnotherWindowIsActive) {
    if (!test::displayOpens() || qEnvironmentVariable("TOLVAN_X11_WM").isEmpty())
        GTEST_SKIP() << "no X display with a window manager (run under scripts/with-x11)";
    const QString xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    std::unique_ptr<X11Connection> x11 = X11Connection::forApplication();
    ASSERT_TRUE(x11->isUsable() && x11->ewmh());
    SwitcherPanel panel(x11.get());
    auto* content = new QWidget;
    content->setMinimumSize(200, 150);
    panel.setContent(content);
    int resigned = 0;
    QObject::connect(&panel, &SwitcherPanel::resignedKey, [&] { ++resigned; });
    panel.makeKeyAndOrderFront(0);
    const auto panelId = static_cast<std::uint32_t>(panel.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow(*x11) == panelId && panel.isActiveWindow(); }, 5000))
        << "the panel did not become the active window";

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&panel, &deactivate);
    QTest::qWait(300);
    EXPECT_EQ(resigned, 0) << "the panel resigned while the display kept it active";

    test::XClient other;
    ASSERT_TRUE(other.isOpen());
    const xcb_window_t window = other.createWindow();
    other.map(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isManaged(window); }, 5000));
    QProcess::execute(xdotool, {u"windowactivate"_qs, QString::number(window)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return resigned == 1; }, 5000)) << "the panel did not resign";
    QTest::qWait(100);
    EXPECT_EQ(resigned, 1);
}

} // namespace
} // namespace tolvan
