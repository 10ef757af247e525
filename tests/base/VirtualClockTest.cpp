#include "base/VirtualClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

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
    clock.advance(5s);
    EXPECT_EQ(ticks, 5);
    running = false;
    clock.advance(1s);
    EXPECT_EQ(ticks, 5);
}

} // namespace
} // namespace tolvan
