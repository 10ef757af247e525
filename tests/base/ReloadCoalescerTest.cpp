#include "base/ReloadCoalescer.h"
#include "base/Completion.h"
#include "base/Settled.h"
#include "base/VirtualClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

// A reload the test finishes by hand: each run records the data version it read at its start and waits until the
// test lets it end.
class FakeReload {
public:
    QCoro::Task<> run() {
        versionsRead.push_back(version);
        Completion<> release(QCoreApplication::instance());
        m_releases.push_back(release);
        co_await release;
        if (failNext) {
            failNext = false;
            throw std::runtime_error("reading failed");
        }
    }
    void finishRunning() {
        ASSERT_FALSE(m_releases.empty());
        m_releases.back().finish();
    }
    std::size_t runs() const { return versionsRead.size(); }

    int version = 0;
    bool failNext = false;
    std::vector<int> versionsRead;

private:
    std::vector<Completion<>> m_releases;
};

QCoro::Task<> awaitReload(Completion<> reloaded) {
    co_await reloaded;
}

void drain() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A reload that reads for a second of virtual time, counting how many run in all and at once.
class SlowReload {
public:
    explicit SlowReload(VirtualClock& clock)
        : m_clock(clock) {}
    QCoro::Task<> run() {
        ++runs;
        mostAtOnce = std::max(mostAtOnce, ++m_running);
        auto reading = m_clock.sleep(1000ms);
        co_await std::move(reading);
        --m_running;
    }
    int runs = 0;
    int mostAtOnce = 0;

private:
    VirtualClock& m_clock;
    int m_running = 0;
};

TEST(ReloadCoalescer, aBurstOfFiftyNoticesDuringASlowReloadCostsAtMostTwoReloads) {
    VirtualClock clock;
    SlowReload slow(clock);
    ReloadCoalescer coalescer([&slow] { return slow.run(); });

    // The first notice starts a reload; fifty more arrive, 10 ms apart, while it runs for a second.
    std::vector<QCoro::Task<>> waiters;
    waiters.push_back(awaitReload(coalescer.request()));
    drain();
    ASSERT_TRUE(coalescer.isReloading());
    for (int i = 0; i < 50; ++i) {
        waiters.push_back(awaitReload(coalescer.request()));
        clock.advance(10ms);
    }
    clock.advance(2000ms); // the first reload ends and the one pending runs

    EXPECT_EQ(slow.runs, 2);
    EXPECT_EQ(slow.mostAtOnce, 1);
    EXPECT_FALSE(coalescer.isReloading());
    EXPECT_FALSE(coalescer.hasPending());
    for (auto& waiter : waiters)
        test::await(std::move(waiter)); // every caller's wait ended
}

TEST(ReloadCoalescer, everyRequestIsAnsweredByAReloadThatBeganAfterIt) {
    FakeReload fake;
    ReloadCoalescer coalescer([&fake] { return fake.run(); });

    // Requests of one turn share one reload that has not begun yet.
    fake.version = 1;
    auto first = coalescer.request();
    fake.version = 2;
    auto joined = coalescer.request();
    drain();
    EXPECT_EQ(fake.versionsRead, std::vector<int>{2});

    // Requests during the run wait for the next one, which reads after all of them.
    fake.version = 3;
    auto during = coalescer.request();
    fake.version = 4;
    auto alsoDuring = coalescer.request();
    EXPECT_TRUE(coalescer.hasPending());
    EXPECT_FALSE(during.isDone());
    fake.finishRunning();
    drain();
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(joined.isDone());
    EXPECT_FALSE(during.isDone());
    EXPECT_EQ(fake.versionsRead, (std::vector<int>{2, 4}));

    fake.finishRunning();
    drain();
    EXPECT_TRUE(during.isDone());
    EXPECT_TRUE(alsoDuring.isDone());

    // Once idle, a new request reloads again.
    auto later = coalescer.request();
    drain();
    EXPECT_EQ(fake.runs(), 3u);
    fake.finishRunning();
    EXPECT_NO_THROW(test::await(awaitReload(later)));
}

TEST(ReloadCoalescer, theErrorOfAReloadReachesTheCallersItAnswered) {
    FakeReload fake;
    ReloadCoalescer coalescer([&fake] { return fake.run(); });
    fake.failNext = true;
    auto failing = coalescer.request();
    drain();
    auto next = coalescer.request(); // pending while the failing one runs
    fake.finishRunning();
    drain();
    auto settling = settle(awaitReload(failing));
    EXPECT_EQ(test::await(std::move(settling)).errorText(), QStringLiteral("reading failed"));
    // The pending reload still runs, and succeeds.
    EXPECT_EQ(fake.runs(), 2u);
    fake.finishRunning();
    EXPECT_NO_THROW(test::await(awaitReload(next)));
}

TEST(ReloadCoalescer, afterItIsDestroyedNoReloadBeginsAndItsWaitersResume) {
    FakeReload fake;
    auto coalescer = std::make_unique<ReloadCoalescer>([&fake] { return fake.run(); });
    auto running = coalescer->request();
    drain();
    auto pending = coalescer->request();
    coalescer.reset();
    fake.finishRunning();
    drain();
    EXPECT_EQ(fake.runs(), 1u);
    EXPECT_NO_THROW(test::await(awaitReload(running)));
    EXPECT_NO_THROW(test::await(awaitReload(pending)));

    // A reload that was only scheduled never begins.
    FakeReload idle;
    auto scheduledOnly = std::make_unique<ReloadCoalescer>([&idle] { return idle.run(); });
    auto scheduled = scheduledOnly->request();
    scheduledOnly.reset();
    drain();
    EXPECT_EQ(idle.runs(), 0u);
    EXPECT_NO_THROW(test::await(awaitReload(scheduled)));
}

} // namespace
} // namespace tolvan
