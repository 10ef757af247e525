/*
 * Checks sleeping coroutines against a clock that moves when the test advances it, and waits tied
 * to an owner on that clock and on the system clock. A sleeper runs up to its first sleep when it
 * is called, so its deadline is set before the test moves the time.
 */
#include "base/VirtualClock.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace tolvan {
namespace {

TEST(VirtualClock, sleepersWakeInDeadlineOrderAtTheirDeadline) {
    VirtualClock clock;
    const QDateTime start = clock.now();
    QStringList log;
    auto sleeper = [&](QString name, std::chrono::milliseconds d) -> QCoro::Task<> {
        co_await clock.sleep(d);
        log << QStringLiteral("%1@%2").arg(name).arg(start.msecsTo(clock.now()));
    };
    auto a = sleeper(QStringLiteral("a"), 3s);
    auto b = sleeper(QStringLiteral("b"), 1s);
    auto c = sleeper(QStringLiteral("c"), 1s);
    clock.advance(500ms);
    EXPECT_TRUE(log.isEmpty());
    // One step passes both deadlines, yet each sleeper reads the time of its own deadline and not
    // the end of the step. Equal deadlines wake in the order in which the sleeps began, b before
    // c.
    clock.advance(10s);
    EXPECT_EQ(log, (QStringList{"b@1000", "c@1000", "a@3000"}));
    EXPECT_EQ(start.msecsTo(clock.now()), 10500);
    EXPECT_EQ(clock.sleepers(), 0u);
}

TEST(VirtualClock, aLoopOfSleepsTicksOncePerInterval) {
    VirtualClock clock;
    int ticks = 0;
    bool running = true;
    auto tickerBody = [&]() -> QCoro::Task<> {
        while (running) {
            co_await clock.sleep(1s);
            if (running)
                ++ticks;
        }
    };
    auto ticker = tickerBody();
    // Each sleep begins during this step, after the tick before it, and is still served within it,
    // which gives five ticks.
    clock.advance(5s);
    EXPECT_EQ(ticks, 5);
    running = false;
    // The ticker is asleep when the flag falls, so it needs one more second to wake, skip the
    // count and leave its loop.
    clock.advance(1s);
    EXPECT_EQ(ticks, 5);
}

// A wait tied to an owner ends when the owner goes, on either clock, so that a loop of the owner's ends with it
// instead of waiting on; an owner that stays sees the whole wait.
TEST(ClockOwnedSleep, endsWhenItsOwnerIsDestroyedAndOtherwiseLastsItsDuration) {
    VirtualClock virtualClock;
    struct Case {
        const char* name;
        Clock& clock;
    };
    for (const Case& c : {Case{"virtual", virtualClock}, Case{"system", SystemClock::shared()}}) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        auto staying = std::make_unique<QObject>();
        QStringList woke;
        auto sleeper = [&](QString name, const QObject& by) -> QCoro::Task<> {
            co_await c.clock.sleep(std::chrono::minutes(10), by);
            woke << name;
        };
        QElapsedTimer elapsed;
        elapsed.start();
        auto gone = sleeper(QStringLiteral("gone"), *owner);
        auto stays = sleeper(QStringLiteral("stays"), *staying);
        EXPECT_TRUE(woke.isEmpty());
        owner.reset();
        // No event is processed in between: destroying the owner resumes the sleeper before
        // reset() returns.
        EXPECT_EQ(woke, QStringList{QStringLiteral("gone")});
        EXPECT_TRUE(gone.isReady());
        EXPECT_LT(elapsed.elapsed(), 5'000);
        EXPECT_FALSE(stays.isReady());
        // Ten minutes can be skipped on the virtual clock alone. On the system clock the second
        // sleeper is still waiting here and ends with its owner below.
        if (&c.clock == &virtualClock) {
            EXPECT_EQ(virtualClock.sleepers(), 1u);
            virtualClock.advance(std::chrono::minutes(10));
            EXPECT_EQ(woke, (QStringList{QStringLiteral("gone"), QStringLiteral("stays")}));
            EXPECT_EQ(virtualClock.sleepers(), 0u);
        }
        staying.reset();
        EXPECT_TRUE(stays.isReady());
    }
}

} // namespace
} // namespace tolvan
