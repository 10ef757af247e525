/*
 * Drives coroutines through a gate that one holder at a time may pass, and checks the order in
 * which they run. A QCoro::Task starts running when its function is called, so the order of the
 * calls is the order of arrival at the gate. The coroutines write to a shared string list, and
 * test::await then runs each awaited task to its end before the list is compared.
 */
#include "base/AsyncGate.h"
#include "base/PostedTask.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QObject>

namespace tolvan {
namespace {

QCoro::Task<> holdFor(AsyncGate& gate, QObject* context, QStringList& log, QString name, int turns) {
    auto lease = co_await gate.acquire();
    log << name + QStringLiteral(" in");
    for (int i = 0; i < turns; ++i)
        co_await yieldToEventLoop(context);
    lease.release();
    // Code that runs after giving the gate up, before this coroutine's next suspension.
    log << name + QStringLiteral(" after release");
}

TEST(AsyncGate, waitersAreServedInArrivalOrder) {
    QObject context;
    AsyncGate gate(&context);
    QStringList log;
    auto a = holdFor(gate, &context, log, QStringLiteral("a"), 3);
    auto b = holdFor(gate, &context, log, QStringLiteral("b"), 0);
    auto c = holdFor(gate, &context, log, QStringLiteral("c"), 1);
    auto d = holdFor(gate, &context, log, QStringLiteral("d"), 0);
    // The first call took the free gate at once and is still in its three turns of the loop, so b,
    // c and d are the three that wait.
    EXPECT_EQ(gate.waiting(), 3u);
    test::await(std::move(a));
    // d is served last, so b and c have written their lines by the time it ends and need no await.
    test::await(std::move(d));
    EXPECT_EQ(log, (QStringList{"a in", "a after release", "b in", "b after release", "c in", "c after release",
                                "d in", "d after release"}));
    EXPECT_FALSE(gate.isHeld());
}

TEST(AsyncGate, leaverFinishesItsCodeBeforeTheNextHolderStarts) {
    QObject context;
    AsyncGate gate(&context);
    QStringList log;
    // The closure stays in a named variable because the coroutine reaches its captures through it,
    // also after a suspension; a temporary closure would be gone by then.
    auto firstBody = [&]() -> QCoro::Task<> {
        auto lease = co_await gate.acquire();
        // Keeps the gate held across a suspension, so that the second coroutine has to queue for
        // it.
        co_await yieldToEventLoop(&context);
        lease.release();
        log << QStringLiteral("first continues");
        log << QStringLiteral("first done");
    };
    auto first = firstBody();
    auto secondBody = [&]() -> QCoro::Task<> {
        auto lease = co_await gate.acquire();
        log << QStringLiteral("second holds");
    };
    auto second = secondBody();
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_EQ(log, (QStringList{"first continues", "first done", "second holds"}));
}

TEST(AsyncGate, aFreeGateIsTakenAtOnceAndALeaseReleasesOnlyOnce) {
    QObject context;
    AsyncGate gate(&context);
    bool entered = false;
    auto taskBody = [&]() -> QCoro::Task<> {
        auto lease = co_await gate.acquire();
        entered = true;
        lease.release();
        lease.release();
    };
    auto task = taskBody();
    EXPECT_TRUE(entered); // no turn of the loop was needed
    EXPECT_FALSE(gate.isHeld());
    test::await(std::move(task));
}

} // namespace
} // namespace tolvan
