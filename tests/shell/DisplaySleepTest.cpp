// The displays' sleep and wake from the X screen saver, on the run's X display.
#include "platform/X11Connection.h"
#include "shell/ScreenSaverDisplaySleep.h"
#include "support/TestEnvironment.h"
#include "support/X11Fixtures.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

TEST(DisplaySleepTest, theScreenSaverTurningOnAndOffIsTheDisplaysSleepingAndWaking) {
    if (!test::displayOpens())
        GTEST_SKIP() << "no X display could be started";
    X11Connection connection;
    ASSERT_TRUE(connection.isUsable());
    ScreenSaverDisplaySleep displays(connection);
    if (!displays.isListening())
        GTEST_SKIP() << "the X server has no screen saver extension";
    QSignalSpy slept(&displays, &DisplaySleepNotices::displaysSlept);
    QSignalSpy woke(&displays, &DisplaySleepNotices::displaysWoke);

    test::XClient other; // as the idle timer or a user's command would
    ASSERT_TRUE(other.isOpen());
    xcb_force_screen_saver(other.connection(), XCB_SCREEN_SAVER_ACTIVE);
    other.sync();
    ASSERT_TRUE(test::waitUntil([&] { return slept.count() == 1; })) << "no sleep notice";
    EXPECT_EQ(woke.count(), 0);
    xcb_force_screen_saver(other.connection(), XCB_SCREEN_SAVER_RESET);
    other.sync();
    ASSERT_TRUE(test::waitUntil([&] { return woke.count() == 1; })) << "no wake notice";
    EXPECT_EQ(slept.count(), 1);
}

} // namespace
} // namespace tolvan
