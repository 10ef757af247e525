/*
 * Pins down when a posted coroutine runs: on a later pass of the event loop and not inside the
 * postTask call, and not at all if its context is destroyed first.
 */
#include "base/PostedTask.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace tolvan {
namespace {

TEST(PostedTask, startsOnALaterTurnAfterTheCallerHasReturned) {
    QObject context;
    QStringList log;
    postTask(&context, [&log]() -> QCoro::Task<> {
        log << QStringLiteral("task");
        co_return;
    });
    log << QStringLiteral("caller");
    EXPECT_EQ(log, QStringList{"caller"});
    ASSERT_TRUE(test::waitUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (QStringList{"caller", "task"}));
}

TEST(PostedTask, isDroppedWhenItsContextGoesFirst) {
    bool ran = false;
    auto context = std::make_unique<QObject>();
    postTask(context.get(), [&ran]() -> QCoro::Task<> {
        ran = true;
        co_return;
    });
    // Goes before any event has been processed, so the task is still waiting and could run in the
    // two calls below.
    context.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace tolvan
