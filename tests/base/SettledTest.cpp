/*
 * Covers how the outcome of a coroutine is kept as a value: settle turns a thrown error into a
 * result that can be asked for its type, its text or the error itself. It also covers how a
 * coroutine learns after a wait that its result is no longer wanted. QCoro tasks start running
 * when they are called, so the order of the calls decides which load is the older one.
 */
#include "base/Settled.h"
#include "base/DescribedError.h"
#include "base/PostedTask.h"
#include "base/RequestGuard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>

namespace tolvan {
namespace {

// Carries a code beside the text, so that reading back 42 and 7 shows that the thrown object
// itself was kept and not just its message.
class TestError : public DescribedError {
public:
    explicit TestError(QString text, int code = 0)
        : DescribedError(std::move(text))
        , m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// Has no what() to read and no base class to catch it by, which leaves the general text for it.
struct NotAnException {};

TEST(DescribeError, givesTheUserTextOfEachKindOfError) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString text;
    };
    const Case cases[] = {
        {"described error", std::make_exception_ptr(TestError(QStringLiteral("The card \u201CPlans\u201D is gone."))),
         QStringLiteral("The card \u201CPlans\u201D is gone.")},
        {"other std::exception", std::make_exception_ptr(std::runtime_error("disk on fire")),
         QStringLiteral("disk on fire")},
        {"not an exception", std::make_exception_ptr(NotAnException{}), QStringLiteral("An unknown error occurred.")},
        {"no error", nullptr, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeError(c.error), c.text) << c.name;
}

TEST(DescribeError, aDescribedErrorsWhatIsItsTextInUtf8) {
    const TestError error(QStringLiteral("\u201CPlans\u201D"));
    // The curly quotes lie outside ASCII, so this comparison would fail if what() held them in
    // another encoding.
    EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("\u201CPlans\u201D"));
}

TEST(ExceptionAs, findsTheErrorOnlyWhenItHasThatType) {
    const auto error = std::make_exception_ptr(TestError(QStringLiteral("x"), 42));
    ASSERT_TRUE(exceptionAs<TestError>(error));
    EXPECT_EQ(exceptionAs<TestError>(error)->code(), 42);
    EXPECT_TRUE(exceptionAs<DescribedError>(error)); // through its base
    EXPECT_FALSE(exceptionAs<std::runtime_error>(error));
    // Rethrowing a null std::exception_ptr is undefined, so null has to be answered before a type
    // can be matched.
    EXPECT_FALSE(exceptionAs<TestError>(nullptr));
}

// Waits one turn before it answers, so that settle meets a task that is still unfinished. An empty
// value picks the throw.
QCoro::Task<int> answerLater(QObject* context, std::optional<int> value) {
    co_await yieldToEventLoop(context);
    if (!value)
        throw TestError(QStringLiteral("No answer."), 7);
    co_return *value;
}

TEST(Settle, aTaskThatSucceedsGivesItsValue) {
    QObject context;
    auto settling = settle(answerLater(&context, 5));
    const Settled<int> settled = test::await(std::move(settling));
    ASSERT_TRUE(settled);
    EXPECT_EQ(*settled, 5);
    EXPECT_EQ(settled.value(), 5);
    EXPECT_FALSE(settled.error());
    EXPECT_TRUE(settled.errorText().isEmpty());
}

TEST(Settle, aTaskThatThrowsGivesItsErrorWithTypeAndText) {
    QObject context;
    auto settling = settle(answerLater(&context, std::nullopt));
    const Settled<int> settled = test::await(std::move(settling)); // does not throw
    ASSERT_TRUE(settled.failed());
    EXPECT_EQ(settled.errorText(), QStringLiteral("No answer."));
    ASSERT_TRUE(settled.errorAs<TestError>());
    EXPECT_EQ(settled.errorAs<TestError>()->code(), 7);
    EXPECT_THROW(settled.value(), TestError); // asking for the value rethrows the original
}

TEST(Settle, aTaskWithoutValueSettlesToDoneOrItsError) {
    QObject context;
    // The captures live in the lambda object and not in the coroutine frame, so body has to
    // outlive both tasks. The flag is a parameter and is copied into the frame.
    auto body = [&](bool fail) -> QCoro::Task<> {
        co_await yieldToEventLoop(&context);
        if (fail)
            throw std::runtime_error("broken");
    };
    auto fine = settle(body(false));
    auto broken = settle(body(true));
    EXPECT_TRUE(test::await(std::move(fine)).succeeded());
    const Settled<void> failed = test::await(std::move(broken));
    EXPECT_EQ(failed.errorText(), QStringLiteral("broken"));
    EXPECT_THROW(failed.value(), std::runtime_error);
}

TEST(Settle, keepsAMoveOnlyValue) {
    auto body = []() -> QCoro::Task<std::unique_ptr<int>> { co_return std::make_unique<int>(3); };
    auto settling = settle(body());
    // Not const, because value() on an rvalue moves the pointer out, and a unique_ptr cannot be
    // copied.
    Settled<std::unique_ptr<int>> settled = test::await(std::move(settling));
    const std::unique_ptr<int> value = std::move(settled).value();
    EXPECT_EQ(*value, 3);
}

// A model-like owner whose loads may be superseded by newer ones.
class Loader : public QObject {
public:
    QCoro::Task<> load(QObject* context, int value, int turns) {
        // Taken before the first wait, so that a later call of load on the same object outdates
        // this one while it is suspended.
        const RequestGuard guard(this, m_loads);
        for (int i = 0; i < turns; ++i) {
            // Yields on the context and not on the loader, so a load goes on through its turns
            // after its loader is destroyed.
            auto turn = yieldToEventLoop(context);
            co_await std::move(turn);
        }
        // Tested before stored is touched: if the loader is gone, stored went with it and even
        // reading it would be undefined.
        if (!guard)
            co_return;
        stored.push_back(value);
    }
    void forgetLoads() { m_loads.supersede(); }
    std::vector<int> stored;

private:
    RequestGeneration m_loads;
};

TEST(RequestGuard, onlyTheNewestRequestStoresItsResult) {
    QObject context;
    Loader loader;
    // The older load finishes last, yet the newer one is the only one that stores.
    auto older = loader.load(&context, 1, 3);
    auto newer = loader.load(&context, 2, 1);
    test::await(std::move(older));
    test::await(std::move(newer));
    EXPECT_EQ(loader.stored, std::vector<int>{2});
}

TEST(RequestGuard, aSupersededRequestStoresNothing) {
    QObject context;
    Loader loader;
    auto load = loader.load(&context, 1, 1);
    loader.forgetLoads();
    test::await(std::move(load));
    EXPECT_TRUE(loader.stored.empty());
}

TEST(RequestGuard, failsOnceItsObjectIsGoneAndReadsNothingOfIt) {
    auto owner = std::make_unique<Loader>();
    // Lives outside the loader and is not superseded below, so the ticketed guard fails because
    // its owner is gone and for no other reason.
    RequestGeneration outside;
    const RequestGuard plain(owner.get());
    const RequestGuard ticketed(owner.get(), outside);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(ticketed);
    EXPECT_EQ(plain.get(), owner.get());
    owner.reset();
    EXPECT_FALSE(plain);
    EXPECT_FALSE(plain.isAlive());
    EXPECT_FALSE(ticketed);
    EXPECT_EQ(plain.get(), nullptr);
}

TEST(RequestGuard, aGuardWithoutGenerationIsNeverSuperseded) {
    Loader loader;
    RequestGeneration generation;
    const RequestGuard plain(&loader);
    const RequestGuard first(&loader, generation);
    const RequestGuard second(&loader, generation);
    EXPECT_TRUE(plain);
    // Making the second guard outdated this one, while isAlive() stays true because it answers for
    // the object alone.
    EXPECT_FALSE(first);
    EXPECT_TRUE(first.isAlive());
    EXPECT_TRUE(second);
}

TEST(RequestGuard, aLoadWhoseOwnerGoesAwayStoresNothing) {
    QObject context;
    auto loader = std::make_unique<Loader>();
    auto load = loader->load(&context, 1, 2);
    loader.reset(); // the coroutine resumes with its object gone and must not touch it
    test::await(std::move(load));
    SUCCEED();
}

} // namespace
} // namespace tolvan
