/*
 * Tests that a notice posted under one name reaches observers in this process and in others, and
 * that a burst of notices costs few reloads. A helper program plays the other process, posting or
 * observing under the name it is given. Tests wait for delivery instead of checking right after a
 * post.
 */
#include "store/DatabaseChangeNotifier.h"
#include "base/Completion.h"
#include "base/ReloadCoalescer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <vector>

namespace tolvan {
namespace {

const DatabaseChangeNotifier notifier = DatabaseChangeNotifier::forAppGroup(u"TEAM.group.test.Tolvan"_qs);

// start() does not wait for the helper to finish, so callers wait on the process. The parent owns
// it and deletes it with the test's context.
QProcess* startHelper(QObject* parent, const QString& mode) {
    auto* process = new QProcess(parent);
    process->setProgram(QStringLiteral(TOLVAN_NOTICE_HELPER));
    process->setArguments({mode, notifier.name()});
    process->start();
    return process;
}

TEST(DatabaseChangeNotifier, isNamedAfterTheAppGroup) {
    EXPECT_EQ(notifier.name(), u"TEAM.group.test.Tolvan.databaseDidChange"_qs);
}

TEST(DatabaseChangeNotifier, aNoticePostedByAnotherProcessArrivesOnTheMainThread) {
    QObject context;
    int calls = 0;
    QThread* deliveredOn = nullptr;
    auto observation = notifier.observe(&context, [&] {
        ++calls;
        deliveredOn = QThread::currentThread();
    });
    ASSERT_TRUE(observation);
    QProcess* helper = startHelper(&context, u"post"_qs);
    ASSERT_TRUE(helper->waitForFinished(10000));
    EXPECT_EQ(helper->exitCode(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(DatabaseChangeNotifier, anotherProcessObservesOurPost) {
    QObject context;
    QProcess* helper = startHelper(&context, u"observe"_qs);
    // The helper must be observing before the post, or the notice could go by unseen; "ready"
    // tells when.
    ASSERT_TRUE(helper->waitForReadyRead(10000));
    EXPECT_EQ(helper->readLine().trimmed(), "ready");
    notifier.post();
    ASSERT_TRUE(helper->waitForFinished(10000));
    EXPECT_EQ(helper->exitCode(), 0);
    EXPECT_EQ(helper->readAll().trimmed(), "notice");
}

TEST(DatabaseChangeNotifier, releasingTheObservationStopsDelivery) {
    QObject context;
    int kept = 0, released = 0;
    // This observer is the control: once it has counted the later notice, a released count still
    // at 1 is not just a late delivery.
    auto keep = notifier.observe(&context, [&] { ++kept; });
    auto observation = notifier.observe(&context, [&] { ++released; });
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return kept == 1 && released == 1; }));
    observation.reset();
    QProcess* helper = startHelper(&context, u"post"_qs);
    ASSERT_TRUE(helper->waitForFinished(10000));
    ASSERT_TRUE(test::waitUntil([&] { return kept == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(released, 1);
}

TEST(DatabaseChangeNotifier, copiesShareTheName) {
    QObject context;
    int calls = 0;
    const DatabaseChangeNotifier copy = notifier;
    auto observation = copy.observe(&context, [&] { ++calls; });
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(copy, notifier);
}

// A reload that reads until the test lets it end.
struct HeldReload {
    int runs = 0;
    std::vector<Completion<>> releases;
    QCoro::Task<> run() {
        ++runs;
        // The stored copy and the awaited one share state, so finish() on the copy ends this run.
        // Storing comes first, or the test could not reach it.
        Completion<> release(QCoreApplication::instance());
        releases.push_back(release);
        co_await release;
    }
};

TEST(DatabaseChangeNotifier, aBurstOfFiftyNoticesDuringASlowReloadCostsTwoReloads) {
    QObject context;
    HeldReload reload;
    ReloadCoalescer coalescer([&reload] { return reload.run(); });
    int notices = 0;
    auto observation = notifier.observe(&context, [&] {
        ++notices;
        coalescer.request();
    });
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return reload.runs == 1; }));

    for (int i = 0; i < 50; ++i)
        notifier.post();
    // Two notices suffice here: the first post's and one of the burst's. Requests during a reload
    // collapse into one pending, so 1 running and 1 pending give 2 runs, not 51.
    ASSERT_TRUE(test::waitUntil([&] { return notices >= 2 && coalescer.hasPending(); }));
    QTest::qWait(100); // the rest of the burst arrives while the first reload still reads
    reload.releases.back().finish();
    ASSERT_TRUE(test::waitUntil([&] { return reload.runs == 2; }));
    reload.releases.back().finish();
    ASSERT_TRUE(test::waitUntil([&] { return !coalescer.isReloading() && !coalescer.hasPending(); }));
    // Leaves time for an unwanted third reload to show up.
    QTest::qWait(100);
    EXPECT_EQ(reload.runs, 2);
}

} // namespace
} // namespace tolvan
