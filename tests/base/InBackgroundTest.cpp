/*
 * Checks that inBackground runs a callable on another thread and hands its result or exception to
 * the coroutine that awaits it. The tests start the work, await the task on the main thread and
 * compare values, thread pointers or error types. Where both threads use the same data, a promise,
 * a shared atomic flag or the await itself orders their accesses.
 */
#include "base/InBackground.h"
#include "base/DescribedError.h"
#include "base/Settled.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QThread>

#include <future>
#include <memory>
#include <stdexcept>

namespace tolvan {
namespace {

// Carries a code beside its text, so a test can tell that the exception arrived as this type with
// its data and not just as a message.
class BackgroundError : public DescribedError {
public:
    explicit BackgroundError(int code)
        : DescribedError(QStringLiteral("Background error %1.").arg(code))
        , m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

TEST(InBackground, runsOffTheMainThreadAndResumesOnIt) {
    QThread* const main = QThread::currentThread();
    QThread* worker = nullptr;
    QThread* resumedOn = nullptr;
    auto body = [&]() -> QCoro::Task<int> {
        // The worker variable is captured by reference, which works because the body awaits the
        // task before the variable goes out of scope.
        auto working = inBackground([&worker]() {
            worker = QThread::currentThread();
            return 6 * 7;
        });
        const int answer = co_await std::move(working);
        // Runs after the co_await, so it records the thread on which the coroutine was resumed.
        resumedOn = QThread::currentThread();
        co_return answer;
    };
    EXPECT_EQ(test::await(body()), 42);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, main);
    EXPECT_EQ(resumedOn, main);
}

TEST(InBackground, theWorksOwnErrorTypeRethrowsAtTheAwait) {
    auto failing = inBackground([](int code) -> int { throw BackgroundError(code); }, 13);
    try {
        test::await(std::move(failing));
        FAIL() << "no error";
    } catch (const BackgroundError& e) {
        EXPECT_EQ(e.code(), 13);
        EXPECT_EQ(e.description(), QStringLiteral("Background error 13."));
    }
    // The same through settle(), as the models use it.
    auto settling = settle(inBackground([] { throw std::logic_error("bad input"); }));
    const Settled<void> settled = test::await(std::move(settling));
    EXPECT_EQ(settled.errorText(), QStringLiteral("bad input"));
    EXPECT_TRUE(settled.errorAs<std::logic_error>());
}

TEST(InBackground, takesItsInputsByValue) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QString name = QStringLiteral("Plans");
    auto working = inBackground(
        [released](const QString& given) {
            // Holds the work back until the caller has changed its variable. If the argument were
            // taken by reference, the result would be "changed 2".
            released.wait();
            return given + QStringLiteral(" 2");
        },
        name);
    // The caller changes its own copy while the work has not read it yet.
    name = QStringLiteral("changed");
    // Must come before the await, because the work is blocked until then and the await would not
    // end.
    release.set_value();
    EXPECT_EQ(test::await(std::move(working)), QStringLiteral("Plans 2"));
}

TEST(InBackground, carriesAMoveOnlyResultAndAcceptsAFunctionPointer) {
    auto making = inBackground([] { return std::make_unique<int>(9); });
    EXPECT_EQ(*test::await(std::move(making)), 9);
    // A pointer to a member function takes its object as the first argument, here the string "17";
    // nullptr and 10 follow as toInt's own parameters, the success flag and the base.
    auto parsing = inBackground(&QString::toInt, QStringLiteral("17"), nullptr, 10);
    EXPECT_EQ(test::await(std::move(parsing)), 17);
}

TEST(InBackground, aDroppedTaskStillRunsToItsEnd) {
    // The work shares ownership of the flag through its captured copy of the pointer, so the flag
    // lives as long as either side needs it. It is atomic because the worker writes it while this
    // thread reads it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        auto dropped = inBackground([done] { done->store(true); });
    }
    // No task is left to await after the block, so the flag is the one sign that the work has run.
    EXPECT_TRUE(test::waitUntil([&] { return done->load(); }));
}

} // namespace
} // namespace tolvan
