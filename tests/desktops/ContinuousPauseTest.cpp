/*
 * Tests a cancellable pause that answers true when its time runs out and false when it is
 * cancelled or its owner is destroyed. Each pause runs in a detached coroutine that stores the
 * answer in shared memory, while the test turns the event loop until it arrives.
 */
#include "desktops/ContinuousPause.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <optional>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

// Starts a pause and records its answer when it ends.
QCoro::Task<> record(Pause pause, std::chrono::milliseconds duration, CancelToken cancel,
                     std::shared_ptr<std::optional<bool>> answer) {
    // The parameters are taken by value because the coroutine outlives the calling statement.
    auto pausing = pause(duration, std::move(cancel));
    *answer = co_await std::move(pausing);
}

TEST(ContinuousPauseTest, endsWhenItsTimeHasPassedAndFailsWhenCancelled) {
    ContinuousPause pauses;
    auto passed = std::make_shared<std::optional<bool>>();
    auto cancelled = std::make_shared<std::optional<bool>>();
    CancelToken cancel;
    QElapsedTimer elapsed;
    elapsed.start();
    record(pauses.pause(), 80ms, CancelToken(), passed);
    record(pauses.pause(), 40ms, cancel, cancelled);
    EXPECT_EQ(pauses.waiting(), 2u);
    cancel.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return passed->has_value(); }, 2000));
    // The clock started before the pause did, so a smaller value means it ended early.
    EXPECT_GE(elapsed.elapsed(), 80);
    EXPECT_EQ(*passed, true);
    EXPECT_EQ(*cancelled, false);
    EXPECT_EQ(pauses.waiting(), 0u);
}

TEST(ContinuousPauseTest, aPauseStillWaitingWhenItsOwnerGoesFailsAndALaterOneFailsAtOnce) {
    auto pauses = std::make_unique<ContinuousPause>();
    const Pause pause = pauses->pause();
    auto answer = std::make_shared<std::optional<bool>>();
    record(pause, 60s, CancelToken(), answer);
    // The copied pause function outlives its owner and must stay callable.
    pauses.reset();
    ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }, 2000));
    EXPECT_EQ(*answer, false);
    auto later = std::make_shared<std::optional<bool>>();
    record(pause, 1ms, CancelToken(), later);
    // Checked without waiting, so the refusal must come synchronously.
    EXPECT_EQ(*later, false);
}

} // namespace
} // namespace tolvan
