/*
 * Runs FolderWatcher on real folders and checks which changes lead to a callback, how changes are
 * gathered into batches, and what happens on release. The fixture counts callbacks in an atomic,
 * because they arrive on the watcher's own thread. Tests wait for the expected count and then for
 * a settling time, so that surplus calls are noticed as well. The later tests release the watcher
 * during a batch, during a callback and from inside one, and the last applies the path filter
 * without a watcher.
 */
#include "folders/FolderWatcher.h"
#include "ThreadStartHold.h"
#include "folders/FolderFixture.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using test::FolderFixture;

// Short batches keep the tests quick; the rules do not depend on the length.
constexpr auto kLatency = 80ms;
// Long enough for any batch that is coming to have been handed on.
constexpr auto kSettle = kLatency * 6;

class FolderWatcherTest : public FolderFixture {
protected:
    void SetUp() override {
        // Creates the temporary root that the relative paths below depend on, so it has to come
        // first.
        FolderFixture::SetUp();
        // One item for each level the cases need: a direct file, a child folder with a file, a
        // folder two levels down, and a hidden folder.
        makeFolder(QStringLiteral("card/01-plan"));
        makeFolder(QStringLiteral("card/01-plan/drafts"));
        makeFolder(QStringLiteral("card/.cache"));
        writeFile(QStringLiteral("card/notes.md"));
        writeFile(QStringLiteral("card/01-plan/BRIEFING.md"));
    }

    // Call it after laying out whatever should count as already there, since changes made before
    // the watcher exists are not reported.
    void startWatching(std::chrono::milliseconds latency = kLatency) {
        m_latency = latency;
        m_watcher = FolderWatcher::create(
            url(QStringLiteral("card")), [this] { m_calls.fetch_add(1); }, latency);
        ASSERT_TRUE(m_watcher);
    }

    int calls() const { return m_calls.load(); }
    // Waits until at least `count` calls came, then for any late ones; returns the number of calls.
    int callsAfterSettling(int count) {
        // The outcome of the wait is not checked here: after a timeout the returned count is too
        // low and the caller's comparison fails. For a count of 0 the condition holds at once,
        // leaving only the settling time.
        test::waitUntil([&] { return calls() >= count; }, 3000);
        std::this_thread::sleep_for(m_latency * 6);
        return calls();
    }

    // Remembered so that the settling time follows the watcher in use: 80 ms gives 480 ms, and a
    // test with a longer latency waits longer in proportion.
    std::chrono::milliseconds m_latency = kLatency;
    std::unique_ptr<FolderWatcher> m_watcher;
    std::atomic<int> m_calls{0};
};

TEST_F(FolderWatcherTest, isNotCreatedForAnAbsentFolderOrAFile) {
    EXPECT_FALSE(FolderWatcher::create(url(QStringLiteral("absent")), [] {}));
    // Something does exist at this path, so the refusal is due to its being a file.
    EXPECT_FALSE(FolderWatcher::create(url(QStringLiteral("card/notes.md")), [] {}));
}

TEST_F(FolderWatcherTest, manyChangesInOneBatchCallOnce) {
    startWatching(FolderWatcher::defaultLatency); // ample time for all the changes to fall into one batch
    for (int i = 0; i < 20; ++i)
        writeFile(QStringLiteral("card/file %1.md").arg(i));
    remove(QStringLiteral("card/notes.md"));
    writeFile(QStringLiteral("card/01-plan/tolvan.md"));
    // Twenty new files, one removal and one file inside a child folder make 22 changes, and
    // together they must give a single call.
    EXPECT_EQ(callsAfterSettling(1), 1);
}

TEST_F(FolderWatcherTest, changesInLaterBatchesCallAgain) {
    startWatching();
    writeFile(QStringLiteral("card/a.md"));
    // Settling here is what separates the batches. Without it both files could fall into one
    // batch, and the total, which is never reset, would stop at 1.
    ASSERT_EQ(callsAfterSettling(1), 1);
    writeFile(QStringLiteral("card/b.md"));
    EXPECT_EQ(callsAfterSettling(2), 2);
}

// The change is applied to the fixture once the watcher runs. In the cases below expectedCalls is
// 1 for something visible in the folder or directly inside a child folder, and 0 for hidden
// entries and anything deeper.
struct ChangeCase {
    const char* name;
    std::function<void(FolderFixture&)> change;
    int expectedCalls;
};

class FolderWatcherChangeTest : public FolderWatcherTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(FolderWatcherChangeTest, callsForVisibleChangesOnly) {
    startWatching();
    GetParam().change(*this);
    EXPECT_EQ(callsAfterSettling(GetParam().expectedCalls), GetParam().expectedCalls);
    if (GetParam().expectedCalls == 0) {
        // The watcher was alive all along: a visible change still gets through.
        writeFile(QStringLiteral("card/proof.md"));
        EXPECT_EQ(callsAfterSettling(1), 1);
    }
}

// A rename touches two names, and deleting 01-plan removes its contents as well, yet each expects
// one call because the changes fall into the same batch.
INSTANTIATE_TEST_SUITE_P(
    Changes, FolderWatcherChangeTest,
    ::testing::Values(
        ChangeCase{"fileCreated", [](FolderFixture& f) { f.writeFile(QStringLiteral("card/new.md")); }, 1},
        ChangeCase{"fileWritten", [](FolderFixture& f) { f.writeFile(QStringLiteral("card/notes.md"), "changed"); }, 1},
        ChangeCase{"fileDeleted", [](FolderFixture& f) { f.remove(QStringLiteral("card/notes.md")); }, 1},
        ChangeCase{"fileRenamed",
                   [](FolderFixture& f) { f.move(QStringLiteral("card/notes.md"), QStringLiteral("card/n.md")); }, 1},
        ChangeCase{"fileCreatedInTaskFolder",
                   [](FolderFixture& f) { f.writeFile(QStringLiteral("card/01-plan/tolvan.md")); }, 1},
        ChangeCase{"fileDeletedInTaskFolder",
                   [](FolderFixture& f) { f.remove(QStringLiteral("card/01-plan/BRIEFING.md")); }, 1},
        ChangeCase{"taskFolderDeleted", [](FolderFixture& f) { f.remove(QStringLiteral("card/01-plan")); }, 1},
        ChangeCase{"hiddenFileInRoot", [](FolderFixture& f) { f.writeFile(QStringLiteral("card/.notes.swp")); }, 0},
        ChangeCase{"fileInHiddenFolder", [](FolderFixture& f) { f.writeFile(QStringLiteral("card/.cache/blob")); }, 0},
        ChangeCase{"hiddenFileInTaskFolder",
                   [](FolderFixture& f) { f.writeFile(QStringLiteral("card/01-plan/.tolvan.md.swp")); }, 0},
        ChangeCase{"fileTwoLevelsDown",
                   [](FolderFixture& f) { f.writeFile(QStringLiteral("card/01-plan/drafts/one.md")); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderWatcherTest, aNewSubfolderIsWatchedToo) {
    startWatching();
    makeFolder(QStringLiteral("card/02-build"));
    // Waiting for this call first gives the watcher time to take in the new folder, and puts the
    // next write into a batch of its own.
    ASSERT_EQ(callsAfterSettling(1), 1);
    writeFile(QStringLiteral("card/02-build/BRIEFING.md"));
    EXPECT_EQ(callsAfterSettling(2), 2);
}

TEST_F(FolderWatcherTest, aSubfolderRenamedInsideIsFollowedUnderItsNewName) {
    startWatching();
    move(QStringLiteral("card/01-plan"), QStringLiteral("card/01-design"));
    ASSERT_EQ(callsAfterSettling(1), 1);
    writeFile(QStringLiteral("card/01-design/tolvan.md"));
    // The total reaches 2 only if the watcher still covers the folder after its rename.
    EXPECT_EQ(callsAfterSettling(2), 2);
}

TEST_F(FolderWatcherTest, aSubfolderMovedOutIsNoLongerWatched) {
    // Made before watching starts and outside card, so it adds no call of its own.
    makeFolder(QStringLiteral("elsewhere"));
    startWatching();
    move(QStringLiteral("card/01-plan"), QStringLiteral("elsewhere/01-plan"));
    // The move takes a visible child away from card, which is itself a change and accounts for
    // this one call.
    ASSERT_EQ(callsAfterSettling(1), 1);
    writeFile(QStringLiteral("elsewhere/01-plan/tolvan.md"));
    // The total must stay at 1; a watch that had travelled with the moved folder would raise it to
    // 2.
    EXPECT_EQ(callsAfterSettling(1), 1);
}

TEST_F(FolderWatcherTest, changesFromBeforeItsCreationAreNotDelivered) {
    writeFile(QStringLiteral("card/before.md"));
    remove(QStringLiteral("card/notes.md"));
    startWatching();
    // There is no event to wait for, so the whole settling time has to pass before a count of 0
    // means anything.
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(calls(), 0);
}

TEST_F(FolderWatcherTest, nothingIsCalledAfterRelease) {
    startWatching();
    m_watcher.reset();
    writeFile(QStringLiteral("card/after.md"));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(calls(), 0);
}

TEST_F(FolderWatcherTest, releaseDuringABatchDropsIt) {
    // Here the change happens while the watcher is alive, unlike in the test above. The pending
    // batch must be discarded, not handed over as a last call during release.
    startWatching();
    writeFile(QStringLiteral("card/pending.md"));
    m_watcher.reset(); // well inside the batch's latency
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(calls(), 0);
}

TEST_F(FolderWatcherTest, releaseWaitsForARunningCallbackAndCallsOnOwnThread) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // Starts as true, so the final check also fails if the callback never stored its answer.
    std::atomic<bool> onMainThread{true};
    QThread* const mainThread = QThread::currentThread();
    auto watcher = FolderWatcher::create(
        url(QStringLiteral("card")),
        [&] {
            onMainThread = QThread::currentThread() == mainThread;
            started = true;
            // Keeps the callback busy so that the release below begins while it is still running.
            // As finished is set only after the sleep, finding it true right after reset() shows
            // that reset() waited.
            std::this_thread::sleep_for(200ms);
            finished = true;
        },
        kLatency);
    ASSERT_TRUE(watcher);
    writeFile(QStringLiteral("card/new.md"));
    ASSERT_TRUE(test::waitUntil([&] { return started.load(); }, 3000));
    // The callback refers to local variables of this test, so it has to be over before they go out
    // of scope.
    watcher.reset();
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(onMainThread.load());
}

TEST_F(FolderWatcherTest, canBeReleasedFromItsOwnCallback) {
    std::atomic<bool> released{false};
    // Declared ahead of create() because the callback captures it by reference and resets it.
    std::unique_ptr<FolderWatcher> watcher;
    watcher = FolderWatcher::create(
        url(QStringLiteral("card")),
        [&] {
            // This runs on the watcher's own thread. Waiting for the running callback to end, as a
            // release from another thread does, would here mean waiting for itself forever.
            watcher.reset();
            released = true;
        },
        kLatency);
    ASSERT_TRUE(watcher);
    writeFile(QStringLiteral("card/new.md"));
    EXPECT_TRUE(test::waitUntil([&] { return released.load(); }, 3000));
}

// The watcher's thread is held up just after it started, with a change already waiting and no latency: the callback
// must not run before the watcher has its thread's handle, since a callback that releases the watcher reads it.
TEST_F(FolderWatcherTest, isReleasedFromItsOwnCallbackOnlyOnceItHoldsItsThread) {
    std::atomic<bool> assigned{false};
    std::atomic<bool> ranWhileStarting{false};
    std::atomic<bool> released{false};
    // Set up before create(), since it must be in place when the watcher's thread starts.
    test::ThreadStartHold hold([&] { writeFile(QStringLiteral("card/new.md")); }, 500ms);
    std::unique_ptr<FolderWatcher> watcher;
    watcher = FolderWatcher::create(
        url(QStringLiteral("card")),
        [&] {
            if (hold.holding()) {
                // The creator has not got the handle back: releasing now would race with its store.
                ranWhileStarting = true;
                // Lets the creator go on, so a callback that came too early shows up as a failed
                // assertion below.
                hold.release();
                return;
            }
            // The callback may run before create()'s result has been stored in watcher, so it
            // waits for the flag. The limit of 3 seconds keeps the thread from spinning forever.
            const auto latest = std::chrono::steady_clock::now() + 3s;
            while (!assigned.load() && std::chrono::steady_clock::now() < latest)
                std::this_thread::yield();
            watcher.reset();
            released = true;
        },
        0ms);
    // Read before assigned is set: from then on the callback may reset watcher on its own thread,
    // and a later read here would race with that.
    const bool made = watcher != nullptr;
    assigned = true;
    ASSERT_TRUE(made);
    // Either outcome ends the wait, so a callback that came too early is reported without sitting
    // out the timeout.
    EXPECT_TRUE(test::waitUntil([&] { return released.load() || ranWhileStarting.load(); }, 3000));
    ASSERT_FALSE(ranWhileStarting.load());
    EXPECT_TRUE(test::waitUntil([&] { return released.load(); }, 3000));
}

// The filter on its own, over paths as the watcher builds them.
TEST_F(FolderWatcherTest, theBatchFilterPassesTheFolderItsChildrenAndEntriesInsideChildren) {
    const QString root = path(QStringLiteral("card"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &status), 0);
    // The filter gets the folder's device and inode, not its path. The cast brings st_dev, whose
    // type differs between platforms, to the field's signed 64-bit type.
    const FolderWatcher::FileIdentity identity{static_cast<std::int64_t>(status.st_dev), status.st_ino};
    const auto passes = [&](std::initializer_list<QString> relative) {
        QList<QByteArray> paths;
        for (const QString& r : relative)
            paths.append(QFile::encodeName(r.isEmpty() ? root : root + u'/' + r));
        return FolderWatcher::batchPasses(paths, identity);
    };
    EXPECT_TRUE(passes({QString()}));
    EXPECT_TRUE(passes({QStringLiteral("notes.md")}));
    // No such file exists. A removed entry can no longer be looked up, so the filter must pass it
    // without finding it on disk.
    EXPECT_TRUE(passes({QStringLiteral("removed-long-ago.md")}));
    EXPECT_TRUE(passes({QStringLiteral("01-plan/tolvan.md")}));
    EXPECT_FALSE(passes({QStringLiteral(".hidden")}));
    EXPECT_FALSE(passes({QStringLiteral(".cache/blob")}));
    EXPECT_FALSE(passes({QStringLiteral("01-plan/.swap")}));
    EXPECT_FALSE(passes({QStringLiteral("01-plan/drafts/one.md")}));
    EXPECT_FALSE(passes({}));
    // One passing path is enough for the whole batch; the first two are of kinds refused above.
    EXPECT_TRUE(passes({QStringLiteral(".hidden"), QStringLiteral("01-plan/drafts/x"), QStringLiteral("notes.md")}));
    // A visible name next to card, not inside it, does not count.
    EXPECT_FALSE(FolderWatcher::batchPasses({QFile::encodeName(path(QStringLiteral("elsewhere.md")))}, identity));
}

} // namespace
} // namespace tolvan
