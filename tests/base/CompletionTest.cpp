/*
 * Checks a one-time result that several coroutines can await, before or after it arrives. The
 * waiters are started first and suspend; finish or fail then settles the object, and awaiting the
 * tasks lets them run to their ends.
 */
#include "base/Completion.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvan {
namespace {

TEST(Completion, everyAwaiterReceivesTheOneResult) {
    QObject context;
    Completion<int> done(&context);
    QList<int> seen;
    auto waiter = [&]() -> QCoro::Task<> { seen << co_await done; };
    auto a = waiter();
    auto b = waiter();
    // Both waiters have run up to their co_await by now, so an empty list shows that they are
    // suspended there.
    EXPECT_TRUE(seen.isEmpty());
    done.finish(7);
    done.finish(9); // the first result wins
    test::await(std::move(a));
    test::await(std::move(b));
    EXPECT_EQ(seen, (QList<int>{7, 7}));
    // A late awaiter gets the result at once.
    auto lateBody = [&]() -> QCoro::Task<int> { co_return co_await done; };
    auto late = lateBody();
    EXPECT_EQ(test::await(std::move(late)), 7);
}

TEST(Completion, aFailureReachesEveryAwaiterWithItsType) {
    QObject context;
    Completion<> done(&context);
    int failures = 0;
    auto waiter = [&]() -> QCoro::Task<> {
        try {
            co_await done;
        } catch (const std::runtime_error& e) {
            // Counts a waiter just when both the exception's type and its text have come through
            // the exception_ptr.
            if (QString::fromUtf8(e.what()) == u"broken")
                ++failures;
        }
    };
    auto a = waiter();
    auto b = waiter();
    done.fail(std::make_exception_ptr(std::runtime_error("broken")));
    test::await(std::move(a));
    test::await(std::move(b));
    EXPECT_EQ(failures, 2);
}

} // namespace
} // namespace tolvan
