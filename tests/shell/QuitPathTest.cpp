#include "shell/QuitPath.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

TEST(QuitPath, theFirstRequestExitsOnALaterTurnAndLaterRequestsDoNothing) {
    int exits = 0;
    QuitPath quit([&] { ++exits; });
    QSignalSpy requested(&quit, &QuitPath::quitRequested);
    EXPECT_FALSE(quit.isQuitting());

    quit.requestQuit();
    EXPECT_TRUE(quit.isQuitting());
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(exits, 0); // the caller returns before the app exits

    quit.requestQuit(); // the menu and a termination signal at once
    ASSERT_TRUE(test::waitUntil([&] { return exits > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(requested.count(), 1);
}

} // namespace
} // namespace tolvan
