/*
 * Drives the model behind a card's detail pane against real folders and a migrated database, while
 * the clock, the workspace and the access backend are test doubles. A test adds rows and files,
 * sets closures if it needs other behaviour, calls makeModel() and awaits load(), then compares
 * what the pane shows with what the database holds. Much of it is about timing: loads, refreshes
 * and edits are started, the pane is moved to another card, and the late result must not land on
 * the wrong card. The rest covers change notices, key files, time sessions, tasks and links.
 */
#include "card_detail/CardDetailModel.h"

#include "base/InBackground.h"
#include "base/Text.h"
#include "base/VirtualClock.h"
#include "folders/FileSystemError.h"
#include "folders/FileSystemFaults.h"
#include "folders/FolderContentsNotice.h"
#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"
#include "store/KeyFileRepository.h"
#include "store/LinkRepository.h"
#include "store/TimeSessionRepository.h"

#include "../folders/FolderFixture.h"
#include "support/DatabaseFixture.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

// Counts the folder accesses taken and given back, by path.
class CountingAccess final : public SecurityScopedBookmark::AccessBackend {
public:
    bool startAccessing(const QUrl& url) override {
        // Folders are resolved in the background, so calls may come from another thread than the
        // one that runs the test.
        const std::lock_guard lock(m_mutex);
        m_open[url.toLocalFile()] += 1;
        return true;
    }
    void stopAccessing(const QUrl& url) override {
        const std::lock_guard lock(m_mutex);
        // The count may fall below zero, so giving back an access that was not taken shows up as a
        // wrong number in a test.
        m_open[url.toLocalFile()] -= 1;
    }
    int open(const QString& path) {
        const std::lock_guard lock(m_mutex);
        // A path that was not seen gives 0, the same as one whose accesses were all given back.
        return m_open.value(path);
    }

private:
    std::mutex m_mutex;
    // Guarded by m_mutex. The key is the local path, so tests can ask with the same string that
    // path() gives them.
    QHash<QString, int> m_open;
};

// A resolution that waits on the virtual clock for the slow card, as a folder on a sleeping disk would.
QCoro::Task<CardResolution> resolveSlowly(VirtualClock* clock, QString slowCardID, Card card) {
    // The card and the identifier are taken by value because they have to live in the coroutine
    // frame across the waits. The clock is a bare pointer and has to outlive the task.
    if (card.id == slowCardID) {
        auto sleeping = clock->sleep(5s);
        co_await std::move(sleeping);
    }
    // After the wait the real resolution runs, so the slow card ends up with a genuine bookmark
    // and access, just later than the other one.
    auto resolving = inBackground(&CardResolution::resolve, std::move(card));
    co_return co_await std::move(resolving);
}

// Shared setup for the model's tests: a database, counted folder access, a recorded folder watch
// and a clock that moves when told to. The helpers write rows straight into the database, past the
// model, so a test can compare the two.
class CardDetailModelTest : public test::FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        database = test::makeMigratedDatabase(notifier);
        // The backend is set for the whole process, so it is put in place before a model exists
        // and taken out again in TearDown.
        SecurityScopedBookmark::setAccessBackend(access);
        closures = CardDetailModel::Closures::defaults();
        // Stands in for the real folder watch. The returned handle keeps the watch alive, and the
        // fixture holds it weakly, so an expired entry means that the model has let go of it.
        closures.watchFolder = [this](const QUrl& folder, std::function<void()> onChange) -> std::shared_ptr<void> {
            auto handle = std::make_shared<QUrl>(folder);
            watches.append(handle);
            // Keeping the callback lets a test play the watcher and report changes whenever it
            // wants, from whichever thread it wants.
            watchCallbacks.append(std::move(onChange));
            return handle;
        };
    }
    void TearDown() override {
        // The model goes first, while the database, the clock and the access backend that it works
        // with are still there.
        model.reset();
        // Re-reads still waiting for the database (the notices of the last writes start some) resume once it has
        // finished its jobs, find the model gone and end.
        database.reset();
        // The condition is never true, so this waits out its limit and gives those re-reads time
        // to end before the backend is removed.
        test::waitUntil([] { return false; }, 50);
        SecurityScopedBookmark::setAccessBackend(nullptr);
    }

    CardDetailModel& makeModel() {
        // The closures are handed over here, so a test that wants another resolver, watcher or
        // status check has to set it before calling makeModel().
        model = std::make_unique<CardDetailModel>(
            TolvanServices{AppGroupContainer{}, database, notifier, MigrationOutcome{}},
            [this](const QString& text) { boardReports.append(text); }, workspace, clock, closures);
        return *model;
    }

    // Without lastSeen the card counts as not opened yet. The order values rise with each call, so
    // cards keep the order in which they were added.
    Card addCard(const QString& name, std::optional<qint64> lastSeen = std::nullopt, bool makeItsFolder = true) {
        if (makeItsFolder)
            makeFolder(name);
        // Without a folder there is nothing to make a bookmark from, and the bytes used instead
        // cannot be resolved.
        const QByteArray bookmark =
            makeItsFolder ? SecurityScopedBookmark::create(url(name)) : QByteArray("not a bookmark");
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
        Card card(text::newIdentifier(), bookmark, path(name), name, CardStatus::inProgress, Priority::today,
                  std::nullopt, std::nullopt, static_cast<double>(++cardCount), false, created, created, lastSeen);
        // The row is committed before the helper returns, so a load started next is sure to find
        // it.
        test::awaitOrThrow(database->run([card](SQLiteConnection& c) { CardRepository::insertCard(c, card); }));
        return card;
    }

    std::optional<qint64> storedCount(const QString& cardID) {
        // Reads the row itself and not the model. The card has to exist, since the result is
        // dereferenced without a check.
        return test::awaitOrThrow(database->run(&CardRepository::card, cardID))->lastSeenFileCount;
    }

    ChecklistItem addKeyFileRow(const Card& card, const QString& name, const QByteArray& bookmark, bool missing) {
        // Takes any bookmark bytes and any missing flag, so a row can start out broken or wrongly
        // flagged, which adding through the model would not give.
        ChecklistItem item{text::newIdentifier(), card.id, bookmark, name, false, missing, static_cast<double>(++keys)};
        test::awaitOrThrow(database->run(&KeyFileRepository::insertChecklistItem, item));
        return item;
    }

    Link addLinkRow(const Card& card, const QString& label, const QString& address) {
        // Saving a link and attaching it to a card are two steps, as one saved link can belong to
        // several cards.
        auto added = test::awaitOrThrow(database->run(&LinkRepository::addLink, label, address, std::nullopt));
        test::awaitOrThrow(database->run(&LinkRepository::attachLink, added.link.id, card.id));
        return added.link;
    }

    // Counts the watches whose handle the model still holds. watches.size() in contrast counts
    // those that were ever started.
    int liveWatches() const {
        return static_cast<int>(
            std::count_if(watches.cbegin(), watches.cend(), [](const auto& watch) { return !watch.expired(); }));
    }

    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    std::shared_ptr<Database> database;
    std::shared_ptr<CountingAccess> access = std::make_shared<CountingAccess>();
    // Stands at 09:30 UTC on 4 March 2026 until a test advances it. The session tests measure
    // "now" and the future from here.
    VirtualClock clock{QDateTime(QDate(2026, 3, 4), QTime(9, 30), Qt::UTC)};
    test::RecordingWorkspace workspace;
    CardDetailModel::Closures closures;
    // Weak on purpose: a strong pointer here would keep the watches alive and hide a handle the
    // model forgot to drop.
    QList<std::weak_ptr<QUrl>> watches;
    QList<std::function<void()>> watchCallbacks;
    QStringList boardReports;
    // Declared after the clock, the workspace and the closures it is given, so that it would also
    // be destroyed before them.
    std::unique_ptr<CardDetailModel> model;
    int cardCount = 0;
    int keys = 0;
};

// Loading

TEST_F(CardDetailModelTest, TheNewFileCountIsWhatArrivedSinceTheStoredCountAndTheCountIsStoredAgain) {
    // The number shown is the present count less the stored one, but not below zero: 5 less 3
    // gives 2, while 5 less 7 gives 0. A card without a stored count shows 0, as there is nothing
    // to compare with.
    struct Case {
        const char* label;
        std::optional<qint64> stored;
        qint64 shown;
    };
    const QList<Case> cases = {
        {"first opened: nothing counts as new", std::nullopt, 0},
        {"stored 3, now 5 files", 3, 2},
        {"stored 7, now 5 files (two were removed)", 7, 0},
        {"stored 5, still 5", 5, 0},
    };
    CardDetailModel& pane = makeModel();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case gets a card and a folder of its own but uses the same pane, so a value left
        // over from the case before would show.
        const QString name = QStringLiteral("Card%1").arg(++n);
        const Card card = addCard(name, c.stored);
        for (int i = 0; i < 5; ++i)
            writeFile(name + QStringLiteral("/file%1.txt").arg(i));
        // Neither folders (task folders included) nor hidden files count.
        writeFile(name + QStringLiteral("/.hidden"));
        writeFile(name + QStringLiteral("/01-task/BRIEFING.md"));
        makeFolder(name + QStringLiteral("/Notes"));
        test::await(pane.load(card));
        EXPECT_EQ(pane.newFileCount(), c.shown);
        // The stored count becomes 5 in each case, also when it was higher before, and serves as
        // the starting point of the next load.
        EXPECT_EQ(storedCount(card.id), 5);
        EXPECT_FALSE(pane.isLoading());
        // Five files, the task folder and Notes. The hidden file is neither listed nor counted.
        EXPECT_EQ(pane.entries().size(), 7);
        ASSERT_EQ(pane.tasks().size(), 1);
        // A folder shows up as a task here when it is numbered and holds a BRIEFING.md. Notes is
        // just an entry.
        EXPECT_EQ(pane.tasks().first().name, QStringLiteral("01-task"));
    }
    // A refresh right after a load that found new files shows 0 again.
    const Card card = addCard(QStringLiteral("Again"), 1);
    writeFile(QStringLiteral("Again/a"));
    writeFile(QStringLiteral("Again/b"));
    test::await(pane.load(card));
    // One of the two files is new against the stored 1. This load stores 2, so the refresh that
    // follows finds nothing newer.
    EXPECT_EQ(pane.newFileCount(), 1);
    test::await(pane.refresh());
    EXPECT_EQ(pane.newFileCount(), 0);
}

TEST(CardDetailModelFolderText, TheListingFailureSaysWhyTheFolderCannotBeRead) {
    const QUrl acme = QUrl::fromLocalFile(QStringLiteral("/Volumes/Work/Acme"));
    const QString gone = QStringLiteral("\u201CAcme\u201D is no longer at this location. Use Locate\u2026 to point at "
                                        "where it is now \u2014 the card keeps its history, key files and tracked "
                                        "time.");
    const QString denied = QStringLiteral("Tolvan does not currently have permission to read \u201CAcme\u201D. Use "
                                          "Locate\u2026 to choose it again and restore access.");
    struct Case {
        int code;
        QString sentence;
    };
    // Both codes for a path that is not there give the sentence about a moved folder, and both
    // codes for refused access give the one about permission, so the user is told what Locate can
    // do in that case.
    const QList<Case> cases = {{ENOENT, gone}, {ENOTDIR, gone}, {EACCES, denied}, {EPERM, denied}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto failure =
            std::make_exception_ptr(FileSystemError(c.code, acme.toLocalFile(), FileSystemError::Subject::folder));
        EXPECT_EQ(CardDetailModel::folderAccessText(failure, acme), c.sentence);
    }
    // Codes without a sentence of their own fall back to a general one that ends with the system's
    // description of the error.
    const FileSystemError io(EIO, acme.toLocalFile(), FileSystemError::Subject::folder);
    EXPECT_EQ(CardDetailModel::folderAccessText(std::make_exception_ptr(io), acme),
              QStringLiteral("\u201CAcme\u201D could not be read: ") + io.description());
}

TEST_F(CardDetailModelTest, AFolderThatCannotBeListedShowsTheMissingFolderTextAndStillChecksTheKeyFiles) {
    const Card card = addCard(QStringLiteral("Acme"));
    writeFile(QStringLiteral("Acme/plan.txt"));
    // Stored as present although it has neither a file nor a usable bookmark, so the flag has to
    // be changed by the check and cannot come from the row.
    const ChecklistItem gone = addKeyFileRow(card, QStringLiteral("gone.txt"), QByteArray("no bookmark"), false);
    // The injected error compares the path in the file system's own encoding, so the name is
    // encoded the same way first.
    const QByteArray folder = QFile::encodeName(path(QStringLiteral("Acme")));
    // The folder resolves, then vanishes before it is listed.
    const ScopedFileSystemFault fault([folder](const QByteArray& native) { return native == folder ? ENOENT : 0; });
    // Reports the folder as available without looking at it. The failure can therefore come from
    // nowhere but the listing, the step after it.
    closures.resolveFolder = [this](Card shown) -> QCoro::Task<CardResolution> {
        CardResolution resolution;
        resolution.cardID = shown.id;
        resolution.locationURL = url(QStringLiteral("Acme"));
        resolution.availability = CardResolution::Availability::available;
        co_return resolution;
    };
    CardDetailModel& faulted = makeModel();
    test::await(faulted.load(card));
    EXPECT_EQ(faulted.errorMessage(),
              QStringLiteral("\u201CAcme\u201D is no longer at this location. Use Locate\u2026 to point at where it is "
                             "now \u2014 the card keeps its history, key files and tracked time."));
    // The error text alone would not be enough: the listing state tells an unreadable folder from
    // an empty one, which also has no entries.
    EXPECT_TRUE(faulted.didFindFolderUnreadable());
    EXPECT_EQ(faulted.folderListing().state, CardDetailModel::FolderListing::State::unreadable);
    EXPECT_TRUE(faulted.entries().isEmpty());
    EXPECT_EQ(faulted.newFileCount(), 0);
    // The key file is still shown and now marked missing, so the check ran although the listing
    // before it had failed.
    ASSERT_EQ(faulted.items().size(), 1);
    EXPECT_TRUE(faulted.items().first().isMissing);
    EXPECT_EQ(faulted.items().first().id, gone.id);
    EXPECT_FALSE(faulted.isLoading());
}

TEST_F(CardDetailModelTest, ACardWhoseFolderIsInTheTrashShowsTheResolutionTextAndNothingOfTheFolder) {
    const Card card = addCard(QStringLiteral("Old"));
    makeFolder(QStringLiteral(".local/share/Trash/files"));
    // Returns a failure and no location, so the model has nothing to list, to watch or to take
    // access to.
    closures.resolveFolder = [](Card shown) -> QCoro::Task<CardResolution> {
        CardResolution resolution;
        resolution.cardID = shown.id;
        resolution.failure = CardResolution::inTrashFailure();
        co_return resolution;
    };
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    // The text of the resolution's own failure is shown, not one of the sentences made for a
    // listing that failed.
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("This folder is in the Trash."));
    EXPECT_FALSE(pane.folderURL().has_value());
    EXPECT_FALSE(pane.hasFolderAccess());
    EXPECT_FALSE(pane.isWatchingFolder());
    EXPECT_EQ(pane.folderListing().state, CardDetailModel::FolderListing::State::unreadable);
    // The tasks are unreadable rather than none, so the pane does not claim that the card has no
    // tasks.
    EXPECT_EQ(pane.taskListing(card.id).state, CardDetailModel::TaskListing::State::unreadable);
    EXPECT_FALSE(pane.isLoading());
    // Re-activating the app changes nothing while the folder did not resolve.
    test::await(pane.refresh());
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("This folder is in the Trash."));
}

// The fault: a slow load of card A that finished after B was selected showed A with B selected and took A's
// folder access and watch.
TEST_F(CardDetailModelTest, ASlowLoadOfAnEarlierCardStoresNothingWhenItFinishesAfterTheNextCardWasSelected) {
    const Card a = addCard(QStringLiteral("Alpha"));
    const Card b = addCard(QStringLiteral("Beta"));
    writeFile(QStringLiteral("Alpha/alpha.txt"));
    writeFile(QStringLiteral("Beta/beta.txt"));
    writeFile(QStringLiteral("Alpha/01-alpha-task/BRIEFING.md"));
    // Alpha gets a file, a task and a key file, so anything that leaks from its load would be
    // visible on Beta's pane.
    addKeyFileRow(a, QStringLiteral("alpha.txt"),
                  SecurityScopedBookmark::create(url(QStringLiteral("Alpha/alpha.txt"))), false);
    // Captures a pointer and a copy of the identifier, so the closure does not depend on the local
    // variables of this test.
    closures.resolveFolder = [clock = &clock, slow = a.id](Card card) {
        return resolveSlowly(clock, slow, std::move(card));
    };
    CardDetailModel& pane = makeModel();

    // The load is started but not awaited. The task runs up to its first wait by itself, and the
    // test goes on meanwhile.
    auto loadingA = pane.load(a);
    // The clock must not be advanced before the load sleeps on it, or the sleep would begin
    // afterwards and last for good.
    ASSERT_TRUE(test::waitUntil([&] { return clock.sleepers() == 1; })); // A waits on its folder
    // Beta is not the slow card, so its load runs to the end while Alpha's is still waiting.
    test::await(pane.load(b));
    EXPECT_EQ(pane.card()->id, b.id);

    clock.advance(5s); // A's folder answers now
    test::await(std::move(loadingA));
    // Lets queued calls of the late load run now, so that they would be caught by the checks
    // below.
    QCoreApplication::processEvents();

    EXPECT_EQ(pane.card()->id, b.id);
    EXPECT_EQ(pane.folderURL(), url(QStringLiteral("Beta")));
    ASSERT_EQ(pane.entries().size(), 1);
    EXPECT_EQ(pane.entries().first().name, QStringLiteral("beta.txt"));
    EXPECT_TRUE(pane.items().isEmpty());
    EXPECT_TRUE(pane.tasks().isEmpty());
    EXPECT_FALSE(pane.isLoading());
    // The late load gave back whatever access it took while resolving. Beta's access, taken in
    // between, is still open.
    EXPECT_EQ(access->open(path(QStringLiteral("Alpha"))), 0);
    EXPECT_EQ(access->open(path(QStringLiteral("Beta"))), 1);
    EXPECT_EQ(liveWatches(), 1);
    // Just one watch was ever started, so the late load did not start one for Alpha and drop it
    // again.
    EXPECT_EQ(watches.size(), 1);
    // A's count was not stored by the load that lost.
    EXPECT_FALSE(storedCount(a.id).has_value());
    EXPECT_EQ(storedCount(b.id), 1);

    // Replacing the card gives up the earlier folder's access and watch; releasing the model gives up the rest.
    auto again = pane.load(a);
    // Alpha is still the slow card, so its second load also needs the clock to be moved on.
    ASSERT_TRUE(test::waitUntil([&] { return clock.sleepers() == 1; }));
    clock.advance(5s);
    test::await(std::move(again));
    // The access has moved from Beta to Alpha and the number of live watches stays 1, so nothing
    // piles up when the user goes from card to card.
    EXPECT_EQ(access->open(path(QStringLiteral("Beta"))), 0);
    EXPECT_EQ(access->open(path(QStringLiteral("Alpha"))), 1);
    EXPECT_EQ(liveWatches(), 1);
    model.reset();
    // The model gives back its last access and watch when it is destroyed, without being told to
    // close the card.
    EXPECT_EQ(access->open(path(QStringLiteral("Alpha"))), 0);
    EXPECT_EQ(liveWatches(), 0);
}

// The fault: the key-file check applied its copy of the list wholesale, which could put A's key files on B's pane.
TEST_F(CardDetailModelTest, TheKeyFileCheckMergesItsFlagsByIdAndSkipsACardThatIsNoLongerShown) {
    const Card a = addCard(QStringLiteral("Alpha"));
    const Card b = addCard(QStringLiteral("Beta"));
    writeFile(QStringLiteral("Alpha/here.txt"));
    makeFolder(QStringLiteral("Alpha/AFolder"));
    // Flagged as missing although the file exists, so the check has a wrong flag to clear. The
    // last row is the opposite: gone, but stored as present.
    const ChecklistItem here = addKeyFileRow(
        a, QStringLiteral("here.txt"), SecurityScopedBookmark::create(url(QStringLiteral("Alpha/here.txt"))), true);
    const ChecklistItem folder = addKeyFileRow(
        a, QStringLiteral("AFolder"), SecurityScopedBookmark::create(url(QStringLiteral("Alpha/AFolder"))), false);
    const ChecklistItem gone = addKeyFileRow(a, QStringLiteral("gone.txt"), QByteArray("no bookmark"), false);
    CardDetailModel& pane = makeModel();
    test::await(pane.load(a));
    // The load runs the check itself, and the flags are right both in the list and in the stored
    // rows when it ends.
    ASSERT_EQ(pane.items().size(), 3);
    EXPECT_FALSE(pane.items().at(0).isMissing); // found again
    EXPECT_FALSE(pane.items().at(1).isMissing); // a folder at the path is not missing
    EXPECT_TRUE(pane.items().at(2).isMissing);
    const auto stored = test::awaitOrThrow(database->run(&KeyFileRepository::checklistItems, a.id));
    EXPECT_FALSE(stored.at(0).isMissing);
    EXPECT_TRUE(stored.at(2).isMissing);
    (void)folder;
    (void)gone;

    // A check that finishes after the pane moved on leaves the list alone (it still writes the flags it found).
    remove(QStringLiteral("Alpha/here.txt"));
    // showCard changes the card without reading its lists again, so Alpha's items are still shown
    // after the switch. That makes it visible whether the late check touched them.
    const QList<ChecklistItem> shownBefore = pane.items();
    // Begun for Alpha and still under way when the pane goes to Beta in the next line. That order
    // is the point of the test.
    auto checking = pane.syncMissingKeyFiles();
    pane.showCard(b);
    test::await(std::move(checking));
    EXPECT_EQ(pane.items(), shownBefore);
    // The flag belongs to Alpha's row whichever card is shown, so writing it is right, and it is
    // not lost for the next visit.
    EXPECT_TRUE(test::awaitOrThrow(database->run(&KeyFileRepository::checklistItems, a.id)).at(0).isMissing);
    // Shown again, the flag found goes into the current list by id.
    pane.showCard(a);
    // With Alpha shown again a new check may change the list, and the item is found by its id and
    // not by its position.
    test::await(pane.syncMissingKeyFiles());
    EXPECT_TRUE(pane.items().at(0).isMissing);
    EXPECT_EQ(pane.items().at(0).id, here.id);
}

// Re-reads and edits that finish after the pane moved to another card leave the pane as it is.
TEST_F(CardDetailModelTest, ARefreshOrAnEditFinishingAfterTheCardChangedStoresNothing) {
    const Card a = addCard(QStringLiteral("Alpha"));
    const Card b = addCard(QStringLiteral("Beta"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(a));
    // Written after the load, so the refresh has something to find. Were its result stored, the
    // entries would hold this file.
    writeFile(QStringLiteral("Alpha/late.txt"));

    // Started for Alpha and overtaken by the switch. The model has to compare the card again after
    // its waits, not just before them.
    auto refreshing = pane.refresh();
    pane.showCard(b);
    test::await(std::move(refreshing));
    EXPECT_TRUE(pane.entries().isEmpty());
    EXPECT_EQ(pane.newFileCount(), 0);
    EXPECT_EQ(pane.card()->id, b.id);

    pane.showCard(a);
    // The new session belongs to the card shown when the call was made. What is dropped after the
    // switch is the re-read for the pane, not the write.
    auto adding = pane.addSession(clock.now().addSecs(-60), clock.now(), std::nullopt);
    pane.showCard(b);
    test::await(std::move(adding));
    EXPECT_TRUE(pane.sessions().isEmpty());
    // The write itself was made, for the card it began with.
    EXPECT_EQ(test::awaitOrThrow(database->run(&TimeSessionRepository::sessions, a.id)).size(), 1);
}

// Change following

// The fault: every committed write anywhere re-read all sessions and links of the shown card.
TEST_F(CardDetailModelTest, ABurstOfChangeNoticesCostsAtMostTwoReReadsAndReadsTheNewSession) {
    const Card card = addCard(QStringLiteral("Alpha"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    // The notices reach the model only while it observes them, so a failure here explains the ones
    // that would follow.
    ASSERT_TRUE(pane.isObservingChanges());
    const TimeSession session(text::newIdentifier(), card.id, clock.now().addSecs(-600), clock.now(),
                              TimeSession::Source::automatic, 0.5);
    // Written past the model, so the pane can learn of this session through a notice alone.
    test::awaitOrThrow(database->run(&TimeSessionRepository::insertSession, session));
    // One notice through the transport reaches the model and re-reads the shown card's sessions.
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return pane.sessions().size() == 1; }));
    // Waits out its limit so that re-reads already begun can end. They would otherwise be counted
    // as part of the burst.
    test::waitUntil([] { return false; }, 100);
    // A burst, as the notice handler receives it: one re-read in flight, one pending.
    const int before = pane.changeReloadsBegun();
    Completion<> last(nullptr);
    // The 20 calls follow each other without a return to the event loop, so the first may start a
    // re-read and the others can share the one that is pending.
    for (int i = 0; i < 20; ++i)
        last = pane.changeNoticeArrived();
    // Waits for the last notice's completion. The lambda takes it by value, so the coroutine owns
    // what it awaits.
    test::await([](Completion<> done) -> QCoro::Task<> { co_await done; }(last));
    test::waitUntil([] { return false; }, 100);
    // At least one, so the burst was not ignored, and at most two: the one in flight, which may
    // have read too early, and one more that sees everything.
    EXPECT_GE(pane.changeReloadsBegun() - before, 1);
    EXPECT_LE(pane.changeReloadsBegun() - before, 2);
}

TEST_F(CardDetailModelTest, WatcherBatchesHopToTheModelAndFoldIntoOneMorePass) {
    const Card card = addCard(QStringLiteral("Alpha"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    // One load starts one watch, and its callback is what the thread below calls.
    ASSERT_EQ(watchCallbacks.size(), 1);
    writeFile(QStringLiteral("Alpha/new.txt"));
    writeFile(QStringLiteral("Alpha/02-next/BRIEFING.md"));
    // Ten batches from the watcher's own thread.
    std::thread watcher([callback = watchCallbacks.first()] {
        // The callback runs outside the model's thread, so it may not touch the model directly and
        // has to pass the call on.
        for (int i = 0; i < 10; ++i)
            callback();
    });
    // After the join all ten batches have been handed over, and what remains happens in this
    // thread while it waits.
    watcher.join();
    // The new file and the task folder make two entries, and the folder with its briefing makes
    // one task.
    ASSERT_TRUE(test::waitUntil([&] { return pane.entries().size() == 2 && pane.tasks().size() == 1; }));
    // The re-read does not count new files.
    EXPECT_EQ(pane.newFileCount(), 0);
    // Still the 0 stored by the load of the empty folder. If a watcher pass stored a count, the
    // arrivals would be swallowed before the user came back.
    EXPECT_EQ(storedCount(card.id), 0);
    // The next refresh counts what arrived since the load.
    test::await(pane.refresh());
    // The count is 1 and not 2, because the task folder is an entry but not a file.
    EXPECT_EQ(pane.newFileCount(), 1);
}

TEST_F(CardDetailModelTest, TheRealWatcherAndTheFolderContentsNoticeKeepThePaneCurrent) {
    // Puts the real folder watch back in place of the recording one from SetUp, so this test waits
    // for genuine events.
    closures = CardDetailModel::Closures::defaults();
    const Card card = addCard(QStringLiteral("Alpha"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    EXPECT_TRUE(pane.isWatchingFolder());
    writeFile(QStringLiteral("Alpha/arrived.txt"));
    // The pane is not asked to refresh, so the file can show up only through the watcher.
    ASSERT_TRUE(test::waitUntil([&] { return pane.entries().size() == 1; }));
    EXPECT_EQ(pane.newFileCount(), 0);
    // A notice about any folder refreshes the shown card, which then counts the arrival.
    FolderContentsNotice::shared().post(QUrl::fromLocalFile(QStringLiteral("/elsewhere")));
    ASSERT_TRUE(test::waitUntil([&] { return pane.newFileCount() == 1; }));
    // The watch and the notice subscription have to end with the model, or the write below could
    // call into an object that is gone.
    model.reset();
    // Changes after the model is gone reach nobody.
    writeFile(QStringLiteral("Alpha/late.txt"));
    test::waitUntil([] { return false; }, 700);
}

// Key files

TEST_F(CardDetailModelTest, KeyFilesAreAddedInOrderToggledRemovedAndMatchedByName) {
    const Card card = addCard(QStringLiteral("Alpha"));
    writeFile(QStringLiteral("Alpha/a.txt"));
    // The name on disk is decomposed, an e followed by U+0301, and is compared with its composed
    // form further down.
    writeFile(QStringLiteral("Alpha/Cafe\u0301.txt"));
    makeFolder(QStringLiteral("Alpha/Sub"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    ASSERT_EQ(pane.entries().size(), 3);
    // Folders come before files in the listing: Sub is first although its name sorts after the
    // other two.
    const FolderEntry sub = pane.entries().at(0);
    ASSERT_TRUE(sub.isDirectory);
    // A folder cannot be a key file. The call adds nothing and needs no check by its caller.
    test::await(pane.addKeyFile(sub));
    EXPECT_TRUE(pane.items().isEmpty());
    test::await(pane.addKeyFile(pane.entries().at(1)));
    test::await(pane.addKeyFile(pane.entries().at(2)));
    ASSERT_EQ(pane.items().size(), 2);
    // Order values start at 0 and go up by one, in the order in which the files were added.
    EXPECT_EQ(pane.items().at(0).sortOrder, 0.0);
    EXPECT_EQ(pane.items().at(1).sortOrder, 1.0);
    // Composed and decomposed names are the same name.
    FolderEntry composed{QUrl::fromLocalFile(QStringLiteral("/elsewhere/Caf\u00E9.txt")),
                         QStringLiteral("Caf\u00E9.txt"), false};
    EXPECT_TRUE(pane.isKeyFile(composed));

    const ChecklistItem first = pane.items().at(0);
    test::await(pane.toggleKeyFile(first));
    EXPECT_TRUE(pane.items().at(0).isDone);
    test::await(pane.toggleKeyFile(pane.items().at(0)));
    EXPECT_FALSE(pane.items().at(0).isDone);

    pane.setSelectedItemID(first.id);
    // The preview goes by the selected identifier, so the selection has to be set first.
    pane.previewSelectedKeyFile();
    EXPECT_EQ(pane.previewURL(), url(QStringLiteral("Alpha/a.txt")));
    pane.openKeyFile(first);
    test::await(pane.revealKeyFile(first));
    EXPECT_EQ(workspace.opened, QList<QUrl>{url(QStringLiteral("Alpha/a.txt"))});
    ASSERT_EQ(workspace.reveals.size(), 1);

    test::await(pane.removeKeyFile(first));
    // Removing a key file takes it off the list and leaves the file in the folder alone.
    EXPECT_EQ(pane.items().size(), 1);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Alpha/a.txt"))));
    // The selection still names the removed item, so whoever reads it has to cope with an
    // identifier that is not in the list.
    EXPECT_EQ(pane.selectedItemID(), first.id);
    test::await(pane.addKeyFile(pane.entries().at(1)));
    // The next value follows the highest one in use and not the number of items. One item with the
    // order 1 is left, so counting would give 1 a second time.
    EXPECT_EQ(pane.items().last().sortOrder, 2.0);
}

TEST_F(CardDetailModelTest, AnEntryWhoseAddIsUnderWayIsNotAddedAgainAndAnswersAgainOnceItEnds) {
    const Card card = addCard(QStringLiteral("Alpha"));
    writeFile(QStringLiteral("Alpha/a.txt"));
    writeFile(QStringLiteral("Alpha/b.txt"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    const FolderEntry a = pane.entries().at(0);
    const FolderEntry b = pane.entries().at(1);
    QSignalSpy adds(&pane, &CardDetailModel::keyFileAddsChanged);
    // The entry is marked as being added before the call first waits, so the mark is visible as
    // soon as the call returns.
    auto first = pane.addKeyFile(a);
    EXPECT_TRUE(pane.isAddingKeyFile(a));
    EXPECT_FALSE(pane.isAddingKeyFile(b));
    // The second add of the same entry, before the first has read its key files back, adds nothing.
    auto second = pane.addKeyFile(a);
    // The guard works per entry: b may be added while a is under way.
    auto other = pane.addKeyFile(b);
    test::await(std::move(second));
    test::await(std::move(first));
    test::await(std::move(other));
    EXPECT_FALSE(pane.isAddingKeyFile(a));
    ASSERT_EQ(pane.items().size(), 2);
    EXPECT_EQ(pane.items().at(0).displayName, QStringLiteral("a.txt"));
    EXPECT_EQ(pane.items().at(1).displayName, QStringLiteral("b.txt"));
    // Two signals for each of the two entries, one when the add begins and one when it ends. The
    // ignored second call sends none.
    EXPECT_EQ(adds.size(), 4);

    // A failed add ends too: the entry can be tried again.
    const FolderEntry gone{url(QStringLiteral("Alpha/none.txt")), QStringLiteral("none.txt"), false};
    // There is no such file, so the add fails. The mark has to be cleared on this way out as well,
    // or the entry would stay blocked.
    test::await(pane.addKeyFile(gone));
    EXPECT_FALSE(pane.isAddingKeyFile(gone));

    // Quick Look of a given key file: that file, the selection left as it is.
    pane.setSelectedItemID(pane.items().at(1).id);
    pane.previewKeyFile(pane.items().at(0));
    EXPECT_EQ(pane.previewURL(), url(QStringLiteral("Alpha/a.txt")));
    EXPECT_EQ(pane.selectedItemID(), pane.items().at(1).id);
    ChecklistItem broken = pane.items().at(0);
    broken.bookmark = QByteArray("no bookmark");
    // A bookmark that cannot be resolved clears the preview instead of leaving the file shown
    // before.
    pane.previewKeyFile(broken);
    EXPECT_EQ(pane.previewURL(), std::nullopt);
}

// Time sessions

TEST_F(CardDetailModelTest, SessionEditsAreCheckedAgainstTheClockAndStoredAsWholeSeconds) {
    const Card card = addCard(QStringLiteral("Alpha"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    const QDate day(2026, 3, 4);
    // Both times fall within the same second. They are compared as given, 700 ms before 900 ms, so
    // the session is accepted, and both are then stored as 9:00:30 with a length of 0.
    const QDateTime start(day, QTime(9, 0, 30, 700), Qt::UTC);
    const QDateTime end(day, QTime(9, 0, 30, 900), Qt::UTC);
    test::await(pane.addSession(start, end, Mood::focused));
    ASSERT_EQ(pane.sessions().size(), 1);
    const TimeSession stored = pane.sessions().first();
    EXPECT_EQ(stored.startedAt, QDateTime(day, QTime(9, 0, 30), Qt::UTC));
    EXPECT_EQ(stored.endedAt, QDateTime(day, QTime(9, 0, 30), Qt::UTC));
    EXPECT_EQ(stored.source, TimeSession::Source::manual);
    EXPECT_EQ(stored.confidence, 1.0);
    EXPECT_EQ(stored.mood, Mood::focused);
    EXPECT_FALSE(stored.note.has_value());
    EXPECT_EQ(pane.trackedSeconds(), 0.0);

    struct Case {
        const char* label;
        QDateTime end;
        std::optional<QString> sentence;
    };
    const QString notAfter = QStringLiteral("A session has to end after it starts.");
    const QString later = QStringLiteral("A session cannot end later than now.");
    const QDateTime from(day, QTime(9, 0), Qt::UTC);
    // The end has to lie after the start and may not lie after the clock's time: 9:30:00 is
    // allowed and 9:30:01 is not.
    const QList<Case> cases = {
        {"an end equal to the start", from, notAfter},
        {"an end before the start", from.addSecs(-1), notAfter},
        {"an end one second in the future", clock.now().addSecs(1), later},
        {"an end exactly now", clock.now(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared before every case, since the message of the case before could otherwise pass for
        // the one expected.
        pane.dismissError();
        test::await(pane.addSession(from, c.end, std::nullopt));
        EXPECT_EQ(pane.errorMessage(), c.sentence);
    }
    // The session from above and the one accepted case. The three refused ones were not stored.
    EXPECT_EQ(pane.sessions().size(), 2);
    // The accepted session runs from 9:00 to 9:30, which is 1800 seconds, and the first one adds
    // nothing.
    EXPECT_EQ(pane.trackedSeconds(), 30.0 * 60);

    // Editing: a removed end first, then a session deleted meanwhile.
    TimeSession edited = pane.sessions().first();
    // A finished session cannot be turned back into an open one. A missing end gets the same
    // sentence as an end that is too early.
    edited.endedAt.reset();
    test::await(pane.updateSession(edited));
    EXPECT_EQ(pane.errorMessage(), notAfter);
    TimeSession vanished = pane.sessions().last();
    // Deleted behind the model's back, so the pane still shows a row that is no longer stored when
    // the edit arrives.
    test::awaitOrThrow(database->run(&TimeSessionRepository::deleteSession, vanished.id));
    vanished.note = QStringLiteral("edited");
    test::await(pane.updateSession(vanished));
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("That session has already been deleted."));
    // The refused edit also brings the list up to date, so the vanished session is gone from the
    // pane.
    EXPECT_EQ(pane.sessions().size(), 1);
    // Deleting twice is silent.
    pane.dismissError();
    // The aim, a session that is not there, is already met, so this is no error. Editing the same
    // session is one, because the user's changes would be lost.
    test::await(pane.deleteSession(vanished));
    EXPECT_FALSE(pane.errorMessage().has_value());
}

// The fault: without a card, times that fail the checks still put their refusal into the banner.
TEST_F(CardDetailModelTest, WithoutACardNoSessionEditWritesOrSaysAnything) {
    // The card is stored but not shown. A write for it would therefore succeed, and the empty
    // table at the end means that none was tried.
    const Card card = addCard(QStringLiteral("Alpha"));
    CardDetailModel& pane = makeModel();
    const QDateTime now = clock.now();
    const TimeSession ended(text::newIdentifier(), card.id, now.addSecs(-600), now.addSecs(-60),
                            TimeSession::Source::manual);
    TimeSession backwards = ended;
    backwards.endedAt = ended.startedAt.addSecs(-1);
    // The calls cover an end before the start, an end in the future and valid times, so it makes
    // no difference whether the check of the times would have passed.
    test::await(pane.addSession(now, now.addSecs(-60), std::nullopt));
    test::await(pane.addSession(now.addSecs(-60), now.addSecs(60), std::nullopt));
    test::await(pane.addSession(now.addSecs(-60), now, Mood::ok));
    test::await(pane.updateSession(backwards));
    test::await(pane.updateSession(ended));
    test::await(pane.deleteSession(ended));
    EXPECT_FALSE(pane.errorMessage().has_value());
    EXPECT_TRUE(pane.sessions().isEmpty());
    EXPECT_TRUE(test::awaitOrThrow(database->run(&TimeSessionRepository::sessions, card.id)).isEmpty());
}

// Tasks

TEST_F(CardDetailModelTest, TheCopiedMarkLastsTwoAndAHalfSecondsAfterTheLatestCopy) {
    const Card card = addCard(QStringLiteral("Alpha"));
    writeFile(QStringLiteral("Alpha/01-write/BRIEFING.md"));
    // Replaces the look at the disk with facts that are all in order, so the copy is not refused
    // and the test can be about the mark.
    closures.gatherStatusFacts = [](const CardTask&, const QByteArray&, const QList<TaskStatusRecord>&) {
        CardTaskStatuses::Facts facts;
        facts.cardFolderResolves = true;
        facts.listedFolderIsTask = true;
        facts.bookmark = QByteArray("task");
        facts.containment = CardTaskStatuses::Containment::inside;
        facts.resolvedFolderIsTask = true;
        facts.readsBack = true;
        return facts;
    };
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    ASSERT_EQ(pane.tasks().size(), 1);
    const CardTask task = pane.tasks().first();
    test::RecordingPasteboard pasteboard;

    const auto copied = test::await(pane.copyTaskBriefing(task, card.id, pasteboard));
    ASSERT_TRUE(copied.copied) << copied.text.toStdString();
    EXPECT_EQ(pasteboard.written, QStringList{copied.text});
    ASSERT_TRUE(pane.taskBriefingCopied().has_value());
    // The mark names the task by the path of its folder, so a row can tell whether it is the one
    // that was copied.
    EXPECT_EQ(pane.taskBriefingCopied()->taskID, task.url.toLocalFile());
    clock.advance(2s);
    // Made 2 s after the first copy, so the mark now has to last until 4.5 s.
    EXPECT_TRUE(test::await(pane.copyTaskBriefing(task, card.id, pasteboard)).copied);
    clock.advance(500ms); // the first copy's time is up, the second's is not
    EXPECT_TRUE(pane.taskBriefingCopied().has_value());
    // At 4.4 s the mark is still there, and the last 100 ms bring the clock to exactly 2.5 s after
    // the second copy.
    clock.advance(1900ms);
    EXPECT_TRUE(pane.taskBriefingCopied().has_value());
    clock.advance(100ms); // 4.5 s after the first copy
    EXPECT_FALSE(pane.taskBriefingCopied().has_value());

    // A copy for a card the pane no longer shows is refused and the pasteboard keeps its text.
    const auto refused = test::await(pane.copyTaskBriefing(task, QStringLiteral("other"), pasteboard));
    EXPECT_FALSE(refused.copied);
    EXPECT_EQ(pane.errorMessage(), refused.text);
    // Two texts from the two accepted copies. The refused one wrote nothing.
    EXPECT_EQ(pasteboard.written.size(), 2);
}

TEST_F(CardDetailModelTest, StatusRequestsAreWrittenOnceAndAPaneThatMovedIsRefused) {
    const Card card = addCard(QStringLiteral("Alpha"));
    writeFile(QStringLiteral("Alpha/01-write/BRIEFING.md"));
    writeFile(QStringLiteral("Alpha/02-test/BRIEFING.md"));
    closures.gatherStatusFacts = [](const CardTask& task, const QByteArray&, const QList<TaskStatusRecord>&) {
        CardTaskStatuses::Facts facts;
        facts.cardFolderResolves = true;
        facts.listedFolderIsTask = true;
        // A real bookmark of the task's folder, made anew for each task, since the statuses of two
        // different tasks are stored here.
        facts.bookmark = SecurityScopedBookmark::create(task.url);
        facts.containment = CardTaskStatuses::Containment::inside;
        facts.resolvedFolderIsTask = true;
        facts.readsBack = true;
        return facts;
    };
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    ASSERT_EQ(pane.tasks().size(), 2);
    const CardTask first = pane.tasks().at(0);
    const CardTask second = pane.tasks().at(1);

    // Two requests made at once are answered in order.
    auto one = pane.setTaskStatus(CardStatus::inProgress, first, card.id);
    // Asked for before the first request was awaited. Both have to be carried out, and neither may
    // overwrite the other's record.
    auto two = pane.setTaskStatus(CardStatus::complete, second, card.id);
    EXPECT_EQ(test::await(std::move(one)).kind, CardDetailModel::TaskStatusChange::Kind::set);
    EXPECT_EQ(test::await(std::move(two)).kind, CardDetailModel::TaskStatusChange::Kind::set);
    // The revision goes up once for each change that was made, here two.
    EXPECT_EQ(pane.statusRevision(), 2);
    // Loaded again so that the statuses come from the store and not from what the requests left in
    // memory.
    test::await(pane.load(card));
    EXPECT_EQ(pane.tasks().at(0).status, CardStatus::inProgress);
    EXPECT_EQ(pane.tasks().at(1).status, CardStatus::complete);
    // The task already has this status, so the answer is unchanged rather than set.
    EXPECT_EQ(test::await(pane.setTaskStatus(CardStatus::inProgress, first, card.id)).kind,
              CardDetailModel::TaskStatusChange::Kind::unchanged);

    // The card's identifier goes along with the request and is compared with the card shown. The
    // task's own path is not enough to know which card the user meant.
    const auto moved = test::await(pane.setTaskStatus(CardStatus::waiting, first, QStringLiteral("other")));
    EXPECT_EQ(moved, CardDetailModel::TaskStatusChange::refused(QStringLiteral(
                         "The pane moved to another card before this status was set, so nothing was changed. Set it "
                         "again on the card you mean.")));
    EXPECT_EQ(pane.errorMessage(), moved.sentence);
    // A later successful request clears the refusal it followed.
    EXPECT_EQ(test::await(pane.setTaskStatus(CardStatus::waiting, first, card.id)).kind,
              CardDetailModel::TaskStatusChange::Kind::set);
    EXPECT_FALSE(pane.errorMessage().has_value());
}

TEST_F(CardDetailModelTest, AddingATaskMakesItsFolderAndShowsItAndTheNextNumberFollowsTheHighest) {
    const Card card = addCard(QStringLiteral("Alpha"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    EXPECT_EQ(pane.nextTaskNumber(), 1);
    auto adding = pane.addTask(QStringLiteral("Write the report"), QStringLiteral("All of it."), card.id);
    // Set as soon as the call returns, before the folder exists, which is what lets the second
    // press below be ignored.
    EXPECT_TRUE(pane.isAddingTask());
    // A second press while the first runs is ignored.
    EXPECT_EQ(test::await(pane.addTask(QStringLiteral("Again"), QString(), card.id)), std::nullopt);
    const auto added = test::await(std::move(adding));
    // The outer optional says whether the call did anything, and the inner one holds the sentence
    // of a failure. A value that holds nullopt is therefore success, while plain nullopt means
    // that the press was ignored.
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(*added, std::nullopt);
    EXPECT_FALSE(pane.isAddingTask());
    ASSERT_EQ(pane.tasks().size(), 1);
    // The title becomes a folder name: a number of two digits, then the words in lower case joined
    // by hyphens.
    EXPECT_EQ(pane.tasks().first().name, QStringLiteral("01-write-the-report"));
    // Numbered folders above the highest task are taken, task or not; numbers below it are never reused.
    makeFolder(QStringLiteral("Alpha/02-notes"));
    test::await(pane.refresh());
    // The folder 02-notes has no briefing and is no task, but it still takes the number 2.
    EXPECT_EQ(pane.nextTaskNumber(), 3);
    writeFile(QStringLiteral("Alpha/07-draft/BRIEFING.md"));
    test::await(pane.refresh());
    EXPECT_EQ(pane.tasks().size(), 2);
    // The highest number is 7, so the next is 8, and the gap from 3 to 6 is not filled.
    EXPECT_EQ(pane.nextTaskNumber(), 8);
    // The card changed while the sheet was open, so the answer is a sentence for the sheet and no
    // folder is made.
    EXPECT_EQ(test::await(pane.addTask(QStringLiteral("x"), QString(), QStringLiteral("other"))),
              std::optional<QString>(QStringLiteral("The pane moved to another card while this sheet was open. "
                                                    "Cancel, then add the task from the card you mean.")));
}

// Links

TEST_F(CardDetailModelTest, TheLinkSelectionMovesWithoutWrapping) {
    const Card card = addCard(QStringLiteral("Alpha"));
    addLinkRow(card, QStringLiteral("A docs"), QStringLiteral("https://a.example.com"));
    addLinkRow(card, QStringLiteral("B tracker"), QStringLiteral("https://b.example.com"));
    addLinkRow(card, QStringLiteral("C mail"), QStringLiteral("mailto:c@example.com"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    ASSERT_EQ(pane.links().size(), 3);
    // Kept as the pane orders them, so the checks below speak of positions in the list the user
    // sees.
    const QList<Link> links = pane.links();

    pane.setSelectedLinkID(links.at(1).id);
    // True means that the selection moved. At the last link the next call gives false and leaves
    // the selection there instead of going back to the top.
    EXPECT_TRUE(pane.moveLinkSelection(1));
    EXPECT_EQ(pane.selectedLinkID(), links.at(2).id);
    EXPECT_FALSE(pane.moveLinkSelection(1));
    EXPECT_EQ(pane.selectedLinkID(), links.at(2).id);

    struct Case {
        int offset;
        int selected;
    };
    // With nothing selected, a step forward takes the first link, and a step back or of 0 takes
    // the last.
    for (const Case& c : {Case{-1, 2}, Case{0, 2}, Case{1, 0}}) {
        SCOPED_TRACE(c.offset);
        pane.setSelectedLinkID(std::nullopt);
        EXPECT_TRUE(pane.moveLinkSelection(c.offset));
        EXPECT_EQ(pane.selectedLinkID(), links.at(c.selected).id);
    }
}

TEST_F(CardDetailModelTest, LinksAreAttachedAddedAndOpenedAsSavedOnce) {
    const Card card = addCard(QStringLiteral("Alpha"));
    const Card other = addCard(QStringLiteral("Beta"));
    const Link shared = addLinkRow(other, QStringLiteral("Docs"), QStringLiteral("https://docs.example.com"));
    CardDetailModel& pane = makeModel();
    test::await(pane.load(card));
    // The shown card has no links yet, so every saved link can be attached, including the one that
    // belongs to the other card.
    EXPECT_EQ(pane.attachableLinks(), pane.allLinks());

    // An address already saved attaches the saved link, with its own label.
    EXPECT_TRUE(test::await(pane.addLink(QStringLiteral("Typed"), QStringLiteral("https://docs.example.com"),
                                         QStringLiteral("typed notes"))));
    ASSERT_EQ(pane.links().size(), 1);
    // The typed label and notes are dropped in favour of the saved ones. Changing the saved link
    // instead would alter it on the other card too.
    EXPECT_EQ(pane.links().first(), shared);
    EXPECT_EQ(pane.allLinks().size(), 1);
    EXPECT_TRUE(pane.attachableLinks().isEmpty());
    // The link is attached already. Attaching it again gives no error and, as the count of 2
    // shows, no second entry for this card.
    test::await(pane.attachLink(shared));
    EXPECT_FALSE(pane.errorMessage().has_value());
    EXPECT_EQ(test::await(pane.linkUsageCount(shared)), 2);

    // A label of white space alone is refused with a message, and the address is not saved either.
    EXPECT_FALSE(test::await(pane.addLink(QStringLiteral(" "), QStringLiteral("https://x.example.com"), {})));
    EXPECT_TRUE(pane.errorMessage().has_value());
    EXPECT_EQ(pane.allLinks().size(), 1);

    // One address points into the file system and the other has no host. Both get the same
    // sentence and do not reach the workspace.
    for (const char* address : {"file:///etc/passwd", "https://"}) {
        SCOPED_TRACE(address);
        pane.dismissError();
        pane.openLink(Link{QStringLiteral("x"), QStringLiteral("x"), QString::fromLatin1(address), std::nullopt});
        EXPECT_EQ(pane.errorMessage(), QStringLiteral("That link cannot be opened."));
    }
    EXPECT_TRUE(workspace.opened.isEmpty());
    pane.openLink(shared);
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(QStringLiteral("https://docs.example.com"))});

    // Deleting removes the link for good and not just from the shown card: the other card loses it
    // as well, so the usage count is 0.
    test::await(pane.deleteLink(shared));
    EXPECT_TRUE(pane.links().isEmpty());
    EXPECT_EQ(test::await(pane.linkUsageCount(shared)), 0);
}

} // namespace
} // namespace tolvan
