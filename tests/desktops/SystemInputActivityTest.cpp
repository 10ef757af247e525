/*
 * Reads the idle time from an X server. The first test names a display that is not expected to
 * open; the second needs a usable display and xdotool, and is skipped without them. It lets the
 * idle time grow, moves the pointer and checks that the figure fell.
 */
#include "support/X11Fixtures.h"

#include "desktops/SystemInputActivity.h"
#include "platform/X11Connection.h"
#include "support/TestEnvironment.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

namespace tolvan {
namespace {

TEST(SystemInputActivity, withoutADisplayThereIsNoReading) {
    X11Connection x11(QByteArrayLiteral(":65000"));
    SystemInputActivity input(x11);
    EXPECT_EQ(input.secondsSinceLastInput(), std::nullopt);
    // Asking again after a failure must give the same empty answer.
    EXPECT_EQ(input.secondsSinceLastInput(), std::nullopt);
}

TEST(SystemInputActivity, idleTimeDropsAfterPointerInput) {
    if (!test::displayOpens())
        GTEST_SKIP() << "no X display: DISPLAY is unset or cannot be opened (run under scripts/with-x11)";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    const std::unique_ptr<X11Connection> x11 = X11Connection::forApplication();
    SystemInputActivity input(*x11);
    ASSERT_TRUE(input.secondsSinceLastInput().has_value()) << "the X server offers MIT-SCREEN-SAVER";

    std::optional<double> idle;
    // Idle time has to build up first, or there would be no drop to see.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            idle = input.secondsSinceLastInput();
            return idle && *idle >= 1.0;
        },
        5000));

    // Two different places, so that at least one of them is a real movement.
    QElapsedTimer sinceInput;
    // Started before the first move, so the elapsed time is an upper bound for the idle time after
    // it.
    sinceInput.start();
    for (const char* x : {"31", "57"}) {
        QProcess process;
        process.start(xdotool, {QStringLiteral("mousemove"), QString::fromLatin1(x), QStringLiteral("44")});
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0);
    }
    const std::optional<double> after = input.secondsSinceLastInput();
    ASSERT_TRUE(after.has_value());
    // Counted from the synthetic input, however long the tools took to run on a busy machine (the server counts
    // in whole milliseconds).
    const double sinceFirstMove = static_cast<double>(sinceInput.elapsed()) / 1000.0;
    EXPECT_LE(*after, sinceFirstMove + 0.01);
    // A drop is certain only if the tools took less time than the earlier idle figure. With 1.0 s
    // before and 1.4 s spent on the moves, a correct reading could be 1.2 s.
    if (sinceFirstMove < *idle) {
        EXPECT_LT(*after, *idle);
    }
}

} // namespace
} // namespace tolvan
