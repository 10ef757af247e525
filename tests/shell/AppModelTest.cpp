/*
 * Drives the app model through start-up, failure, retry and destruction, and checks what exists on
 * disk and in memory after each. A test first arranges the container, database file or
 * environment, because what start() finds there decides the outcome; it then awaits start() or
 * retry() and reads the startup state, the services and the model graph. The graph tests hold the
 * app by pointer so that they can destroy or rebuild it, and run it on a virtual clock that has to
 * outlive it. Failure tests also compare the file's bytes, since a refused database must stay
 * untouched.
 */
#include "shell/AppModel.h"
#include "base/Text.h"
#include "base/VirtualClock.h"
#include "platform/Defaults.h"
#include "services/FinderTagMirror.h"
#include "shell/AppGraphCards.h"
#include "shell/ShellTestSupport.h"
#include "shell/WriteRefusingOpen.h"
#include "store/CardRepository.h"
#include "store/DatabaseFileError.h"
#include "store/TimeSessionRepository.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace tolvan {
namespace {

using Phase = AppModel::Startup::Phase;

// The permission bits of a file or folder.
mode_t modeOf(const QString& path) {
    struct stat st {};
    // No test expects 07777, so a missing path fails the comparison instead of passing by chance.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    // Drops the file type bits: a folder's st_mode of 040700 becomes 0700.
    return st.st_mode & 07777;
}

// A file that cannot be opened gives the same empty result as an empty file, so a caller comparing
// before and after should first check that it read something.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


class AppModelTest : public test::ShellTest {};

TEST_F(AppModelTest, startsAsStartingAndOpensNothingUntilAsked) {
    AppModel app;
    EXPECT_EQ(app.startup(), AppModel::Startup::starting());
    EXPECT_FALSE(app.services());
    // Constructing the model must not create the container; only start() may.
    EXPECT_FALSE(QFile::exists(containerPath()));
}

TEST_F(AppModelTest, aSuccessfulStartOpensTheMigratedDatabaseInTheContainer) {
    AppModel app;
    QSignalSpy changes(&app, &AppModel::startupChanged);
    // The coroutine runs at once up to its first suspension, so the checks before the await see
    // the start-up under way.
    auto task = app.start();
    // The schema work runs on the executor: the caller has the event loop back before the app is ready.
    EXPECT_EQ(app.startup().phase, Phase::starting);
    EXPECT_TRUE(app.isStarting());
    test::await(std::move(task));
    EXPECT_EQ(app.startup(), AppModel::Startup::ready());
    // The model already begins as starting, so only the step to ready is announced.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(app.isStarting());
    ASSERT_TRUE(app.services());
    const TolvanServices& services = *app.services();
    EXPECT_EQ(services.container.identifier, identifier);
    EXPECT_EQ(services.container.route, AppGroupContainer::Route::entitlement);
    EXPECT_EQ(services.container.path(), containerPath());
    EXPECT_EQ(services.notifier.name(), identifier + u".databaseDidChange"_qs);
    ASSERT_TRUE(services.database);
    EXPECT_EQ(services.database->path(), databasePath());
    EXPECT_EQ(services.database->changeNotifier(), services.notifier);
    // A file that did not exist counts as version 0, and each of the 11 migrations raises it by
    // one. A new migration changes both numbers below and the user_version check.
    EXPECT_EQ(services.migration.fromVersion, 0);
    EXPECT_EQ(services.migration.toVersion, 11);
    EXPECT_EQ(services.migration.applied.size(), 11);

    // The question goes through the app's own connection because foreign_keys is a setting of each
    // SQLite connection. A second connection opened by the test would report its own value, not
    // the one the app works with.
    auto check = services.database->run([](SQLiteConnection& c) {
        return std::make_tuple(*c.scalarInt(u"PRAGMA user_version"_qs), *c.scalarText(u"PRAGMA journal_mode"_qs),
                               *c.scalarInt(u"PRAGMA foreign_keys"_qs));
    });
    EXPECT_EQ(test::await(std::move(check)), std::make_tuple(qint64(11), u"wal"_qs, qint64(1)));
}

TEST_F(AppModelTest, aSecondStartAfterSuccessReturnsAtOnceAndBuildsNothingAgain) {
    AppModel app;
    test::await(app.start());
    const Database* first = app.services()->database.get();
    // Attached after the first start, so it counts only what the second one does.
    QSignalSpy services(&app, &AppModel::servicesChanged);
    auto again = app.start();
    // Already false before the await: the call finished without suspending.
    EXPECT_FALSE(app.isStarting());
    test::await(std::move(again));
    EXPECT_EQ(app.services()->database.get(), first);
    EXPECT_EQ(services.count(), 0);
}

TEST_F(AppModelTest, twoStartsInQuickSuccessionRunTheSequenceOnce) {
    AppModel app;
    QSignalSpy services(&app, &AppModel::servicesChanged);
    bool firstDone = false, secondDone = false;
    // The lambdas are named locals because their coroutines use the captures through the lambda
    // object. A temporary would be gone at the first suspension.
    auto first = [&]() -> QCoro::Task<> {
        co_await app.start();
        firstDone = true;
    };
    auto second = [&]() -> QCoro::Task<> {
        co_await app.start();
        // The joining call returns only once the running start-up has finished.
        EXPECT_EQ(app.startup().phase, Phase::ready);
        secondDone = true;
    };
    // Both calls are made before the event loop turns, so the second finds the first still running
    // and has to join it.
    auto a = first();
    auto b = second();
    test::await(std::move(b));
    test::await(std::move(a));
    EXPECT_TRUE(firstDone && secondDone);
    // One change of services for two calls shows that the sequence was not run twice.
    EXPECT_EQ(services.count(), 1);
}

TEST_F(AppModelTest, aNewerDatabaseFailsWithTheMigrationTextAndIsLeftAsItWas) {
    writeNewerDatabase();
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the test holds no handle on the file while the app tries to open it.
    file.close();

    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup(), AppModel::Startup::failed(test::newerDatabaseText));
    EXPECT_FALSE(app.services());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A byte comparison also catches a changed header or journal mode, which looking at tables
    // would miss.
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(AppModelTest, aFileThatIsNoDatabaseFailsWithSQLitesDescriptionAndIsLeftAsItWas) {
    QDir().mkpath(containerPath());
    // 23 bytes repeated 300 times make 6900, well past SQLite's 100-byte header. An empty file
    // would not do, since SQLite takes one as a new database.
    const QByteArray notes = QByteArray("Notes, not a database.\n").repeated(300);
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(notes);
    file.close();

    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup(),
              AppModel::Startup::failed(
                  u"SQLite error 26 (file is not a database) while preparing PRAGMA journal_mode = WAL"_qs));
    EXPECT_FALSE(app.services());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notes);
}

// Nothing of a failure is remembered: each retry looks at the disk again, so the same file fails
// the same way and removing it is enough to recover.
TEST_F(AppModelTest, retryRunsTheWholeSequenceAgain) {
    writeNewerDatabase();
    AppModel app;
    test::await(app.start());
    ASSERT_EQ(app.startup().phase, Phase::failed);

    // Still newer: the retry goes back to starting and fails again with the same text.
    QSignalSpy changes(&app, &AppModel::startupChanged);
    test::await(app.retry());
    EXPECT_EQ(changes.count(), 2); // starting, then failed
    EXPECT_EQ(app.startup(), AppModel::Startup::failed(test::newerDatabaseText));

    // The user moved the newer file away: the next retry opens a fresh database.
    ASSERT_TRUE(QFile::remove(databasePath()));
    test::await(app.retry());
    EXPECT_EQ(app.startup(), AppModel::Startup::ready());
    ASSERT_TRUE(app.services());
    // Version 11 here belongs to a newly created file, as the newer one was removed.
    EXPECT_EQ(app.services()->migration.toVersion, 11);
}

TEST_F(AppModelTest, withoutAnIdentifierTheStartFailsWithItsText) {
    // The value still holds an unfilled build variable and is not accepted as an identifier. With
    // the environment variable unset as well, none is left to find.
    BundleInfo::setMainForTesting(BundleInfo(QVariantMap{
        {QString::fromLatin1(BundleInfo::appGroupIdentifierKey), u"$(TOLVAN_TEAM_ID).group.io.quorvast.Tolvan"_qs}}));
    qunsetenv("TOLVAN_APP_GROUP");
    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup().phase, Phase::failed);
    EXPECT_TRUE(app.startup().message.startsWith(u"No data folder identifier. Set TOLVAN_TEAM_ID in "_qs));
}

TEST_F(AppModelTest, anUnreachableContainerFailsWithItsText) {
    // A file where the container's directory should be.
    QDir().mkpath(QFileInfo(containerPath()).absolutePath());
    // A plain file at this path keeps the directory from being created. Its parent is made first
    // because opening a file does not create folders.
    QFile blocker(containerPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup().phase, Phase::failed);
    // Only the beginning is compared; the text of the underlying error is left open.
    EXPECT_TRUE(app.startup().message.startsWith(
        u"Could not use the data folder at "_qs + containerPath() +
        u".\nFound in the XDG data home ($XDG_DATA_HOME, else ~/.local/share).\nUnderlying error: "_qs))
        << app.startup().message.toStdString();
}

TEST_F(AppModelTest, underATestRunnerStartUpOpensNothing) {
    qputenv("XCTestConfigurationFilePath", "");
    AppModel app;
    QSignalSpy changes(&app, &AppModel::startupChanged);
    test::await(app.start());
    // Unset before the first check, so a failure cannot leave the variable behind and keep later
    // tests from starting the app.
    qunsetenv("XCTestConfigurationFilePath");
    // Neither ready nor failed: the start returns without reporting a result.
    EXPECT_EQ(app.startup(), AppModel::Startup::starting());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(app.services());
    EXPECT_FALSE(QFile::exists(containerPath()));
}

// --- the model graph across retries ---------------------------------------------------------------------------

// Each case runs the app on a virtual clock, so a running focus session's ticker sleeps on it; the clock outlives
// the app and wakes what is left asleep once the app is gone.
class AppModelGraphTest : public test::ShellTest {
protected:
    // The order matters. The app goes first, then the clock moves so that a ticker still asleep
    // wakes, finds its model gone and ends. A sleeper left after that would be a coroutine nobody
    // finishes.
    void TearDown() override {
        app.reset();
        clock.advance(2s);
        EXPECT_EQ(clock.sleepers(), 0u);
        test::ShellTest::TearDown();
    }
    // This and the next helper go through the app's graph, so they need a start that has
    // succeeded.
    Card addCard(const QString& name) { return test::insertCard(*app, name); }
    QList<TimeSession> storedSessions() { return test::storedSessions(*app); }

    // Declared before the app, which is built with it, so that it is constructed first and
    // destroyed last.
    VirtualClock clock;
    std::unique_ptr<AppModel> app = std::make_unique<AppModel>(clock);
};

TEST_F(AppModelGraphTest, aSuccessfulStartBuildsTheTimerOverTheOpenedStore) {
    test::await(app->start());
    ModelGraph* graph = app->graph();
    ASSERT_TRUE(graph);
    // Addresses are compared here and below: the parts of the graph must share the same objects,
    // not hold equal copies.
    EXPECT_EQ(app->services(), &graph->services());
    EXPECT_EQ(&graph->database(), graph->services().database.get());
    EXPECT_EQ(&graph->timer().clock(), &clock);
    // The focus object belongs to the app model and not to the graph, so a retry that replaces the
    // graph leaves it in place.
    EXPECT_EQ(&graph->timer().focus(), &app->focus());
    EXPECT_TRUE(graph->timer().hasLoaded()); // the start ran the timer's first read
}

TEST_F(AppModelGraphTest, tryAgainAfterAFailedStartBuildsModelsThatWorkOnTheNewStore) {
    writeNewerDatabase();
    test::await(app->start());
    ASSERT_EQ(app->startup().phase, Phase::failed);
    EXPECT_FALSE(app->graph()); // a failed start builds nothing
    test::await(app->retry());
    ASSERT_EQ(app->startup().phase, Phase::failed);

    ASSERT_TRUE(QFile::remove(databasePath()));
    test::await(app->retry());
    ASSERT_EQ(app->startup(), AppModel::Startup::ready());
    TimerModel& timer = app->graph()->timer();
    // Refreshing first proves that the new timer can read the new store before anything is written
    // to it.
    ASSERT_EQ(test::await(timer.refresh()), RefreshOutcome::applied);
    const Card card = addCard(u"Write"_qs);
    test::await(timer.start(card));
    ASSERT_TRUE(timer.openSession());
    // Moves virtual time only; the test does not wait for 90 seconds.
    clock.advance(90s);
    const auto ended = test::await(timer.stop());
    ASSERT_TRUE(ended);
    const QList<TimeSession> stored = storedSessions();
    // The session is read back from the database, so this shows that the timer writes to the store
    // opened by the retry.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().cardID, card.id);
    EXPECT_TRUE(stored.front().endedAt);
}

TEST_F(AppModelGraphTest, theDesktopNamesNoticeIsAskedByTheStartThatSucceedsOnly) {
    // Names that earlier versions stored, never acknowledged.
    QVariantMap labels;
    labels.insert(u"desktop-1"_qs, u"Mail"_qs);
    // The app was made together with the fixture, before these names were stored, so the notice
    // has to look for them later than its construction.
    ASSERT_TRUE(Defaults::standard().set(DesktopIdentityMigration::labelsKey(), labels));
    DesktopIdentityMigration& names = app->desktopIdentityMigration();
    EXPECT_FALSE(names.isPresentationRequested()); // made with the app model, before start-up, deciding nothing
    QSignalSpy requested(&names, &DesktopIdentityMigration::isPresentationRequestedChanged);
    writeNewerDatabase();
    test::await(app->start());
    ASSERT_EQ(app->startup().phase, Phase::failed);
    EXPECT_FALSE(names.isPresentationRequested());

    ASSERT_TRUE(QFile::remove(databasePath()));
    test::await(app->retry());
    ASSERT_EQ(app->startup(), AppModel::Startup::ready());
    EXPECT_TRUE(names.isPresentationRequested());
    // One change over both starts: the failed one neither raised the request nor used it up.
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(&app->desktopIdentityMigration(), &names);
    // The standard settings are not part of the app model, so the names are removed by hand.
    Defaults::standard().remove(DesktopIdentityMigration::labelsKey());
}

TEST_F(AppModelGraphTest, aRetryReleasesTheModelsAndTheStoreTogetherAndTheNewGraphCarriesOn) {
    test::await(app->start());
    const Card card = addCard(u"Plan"_qs);
    test::await(app->graph()->timer().start(card));
    ASSERT_TRUE(app->graph()->timer().openSession());
    // Neither this pointer nor the weak one below keeps its object alive. A shared pointer to the
    // database would itself hold the old store open and defeat the check.
    QPointer<TimerModel> oldTimer(&app->graph()->timer());
    std::weak_ptr<Database> oldStore = app->graph()->services().database;
    QSignalSpy services(app.get(), &AppModel::servicesChanged);

    // The session is deliberately not stopped first: a retry must leave it open in the store for
    // the next graph to pick up.
    test::await(app->retry());
    EXPECT_EQ(services.count(), 2);  // released, then built again
    EXPECT_FALSE(oldTimer);          // no model of the old graph is left
    EXPECT_TRUE(oldStore.expired()); // and nothing else held on to its store
    ASSERT_EQ(app->startup(), AppModel::Startup::ready());

    // The new graph's timer reads the session the old one left open and ends it through the new store.
    TimerModel& timer = app->graph()->timer();
    ASSERT_EQ(test::await(timer.refresh()), RefreshOutcome::applied);
    ASSERT_TRUE(timer.openSession());
    EXPECT_EQ(timer.openSession()->cardID, card.id);
    ASSERT_TRUE(test::await(timer.stop()));
    const QList<TimeSession> stored = storedSessions();
    // Still one row: the old session was closed, not replaced by a second one.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.front().endedAt);
}

// The ids of the board's cards.
QStringList boardCardIDs(const BoardModel& board) {
    QStringList ids;
    for (const Card& card : board.cards())
        ids.push_back(card.id);
    return ids;
}

TEST_F(AppModelGraphTest, theStartBuildsTheBoardOverTheTimerAndLoadsItBeforeItIsDone) {
    // A card stored by an earlier run of the app.
    test::await(app->start());
    const Card card = addCard(u"Draft"_qs);
    // Destroys the first app completely, so the second can know the card only from the database
    // file.
    app.reset();

    app = std::make_unique<AppModel>(clock);
    test::await(app->start());
    ASSERT_EQ(app->startup(), AppModel::Startup::ready());
    // No refresh is asked for between the start and these checks, so the cards must have been
    // loaded by start() itself.
    const BoardModel& board = app->graph()->board();
    EXPECT_EQ(&board.timer(), &app->graph()->timer());
    EXPECT_EQ(&board.newCardLocation(), &app->newCardLocation());
    EXPECT_EQ(board.services().database, app->graph()->services().database);
    EXPECT_EQ(board.tagMirror(), &app->graph()->tagMirror()); // the board mirrors statuses into the file tags
    EXPECT_EQ(&board.workspaces(), &app->graph()->workspaces());
    EXPECT_EQ(board.errorMessage(), std::nullopt);
    EXPECT_EQ(boardCardIDs(board), QStringList{card.id});
}

TEST_F(AppModelGraphTest, aSettingsFileOverItsSizeBoundIsKeptAsideAtStartUpAndTheBoardNamesTheKeptFile) {
    const QString settings = Defaults::standardPath();
    QDir().mkpath(QFileInfo(settings).absolutePath());
    {
        // The inner block closes the file before the app starts and moves it.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 16 * 1024 * 1024 + 1 is 16,777,217 bytes, one more than 16 MiB. Resizing sets the length
        // without the test having to write that much.
        ASSERT_TRUE(file.resize(16 * 1024 * 1024 + 1));
    }
    test::await(app->start());
    ASSERT_EQ(app->startup(), AppModel::Startup::ready());
    EXPECT_FALSE(QFileInfo::exists(settings));
    // The end of the kept file's name is not known beforehand, so it is found by pattern; exactly
    // one match also shows that it was set aside once.
    const QStringList kept = QDir(QFileInfo(settings).absolutePath())
                                 .entryList({QFileInfo(settings).fileName() + u".unreadable-*"_qs}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QFileInfo(settings).absolutePath() + u'/' + kept.first();
    EXPECT_EQ(app->graph()->board().errorMessage(), u"A settings file could not be read and was kept aside as "_qs +
                                                        keptPath + u". Tolvan started with the default settings."_qs);
    EXPECT_TRUE(Defaults::keptAsideFiles().contains(keptPath));
    QFile::remove(keptPath);
}

TEST_F(AppModelGraphTest, aRetryLetsGoOfTheOldBoardFirstAndLoadsANewOne) {
    test::await(app->start());
    const Card card = addCard(u"Review"_qs);
    // Turns null when the board is deleted, which lets the handler below and the final check tell
    // the two moments apart.
    QPointer<BoardModel> oldBoard(&app->graph()->board());
    bool boardAliveWhenReleasing = false;
    // The flag is taken while the retry runs, as the board is gone once it returns. It starts as
    // false, so a signal that never comes fails the test too.
    QObject::connect(app.get(), &AppModel::graphReleasing, app.get(),
                     [&] { boardAliveWhenReleasing = !oldBoard.isNull(); });

    test::await(app->retry());
    EXPECT_TRUE(boardAliveWhenReleasing); // what holds on to the graph hears of it while the graph still stands
    EXPECT_FALSE(oldBoard);
    ASSERT_EQ(app->startup(), AppModel::Startup::ready());
    EXPECT_EQ(boardCardIDs(app->graph()->board()), QStringList{card.id});
}

// --- the database file ----------------------------------------------------------------------------------------

TEST_F(AppModelTest, aDatabaseThatCanOnlyBeReadFailsWithItsSentenceAndIsLeftAsItWas) {
    // The file already has the current schema, so the failure cannot come from its version.
    writeCurrentDatabase();
    const QByteArray before = contentsOf(databasePath());
    // Without this, a file that could not be read would compare equal to itself further down.
    ASSERT_FALSE(before.isEmpty());
    test::WriteRefusingOpen readOnly(QFile::encodeName(databasePath()));
    // The counter is static and not part of the object above, so it is set to zero to count this
    // start alone.
    test::WriteRefusingOpen::refusals() = 0;

    AppModel app;
    test::await(app.start());
    EXPECT_GT(test::WriteRefusingOpen::refusals(), 0); // SQLite did try to open it for writing
    EXPECT_EQ(app.startup(),
              AppModel::Startup::failed(u"The database file \u201C"_qs + databasePath() +
                                        u"\u201D cannot be written: it can only be opened for reading, so nothing "
                                        u"could be saved. Check that you may write to the file and its folder, then "
                                        u"try again."_qs));
    EXPECT_FALSE(app.services());
    EXPECT_EQ(contentsOf(databasePath()), before);
    // SQLite creates these two files beside a database it uses in WAL mode; their absence shows
    // that the start stopped before that.
    EXPECT_FALSE(QFile::exists(databasePath() + u"-wal"_qs));
    EXPECT_FALSE(QFile::exists(databasePath() + u"-shm"_qs));
}

TEST_F(AppModelTest, aNewProfilesContainerIsPrivateAndSoAreItsDatabaseFiles) {
    // With a mask of 077 a folder requested as 0777 would still come out as 0700, and the test
    // would pass for the wrong reason. The mask belongs to the whole process, so it is put back
    // before the first assertion can end the test.
    const mode_t savedMask = ::umask(0); // nothing narrows what the app asks for
    AppModel app;
    test::await(app.start());
    ::umask(savedMask);
    ASSERT_EQ(app.startup(), AppModel::Startup::ready());
    EXPECT_EQ(modeOf(containerPath()), 0700u);
    // Checked while the app is alive, because SQLite removes the -wal and -shm files when the last
    // connection closes.
    for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs}) {
        ASSERT_TRUE(QFile::exists(databasePath() + suffix)) << suffix.toStdString();
        EXPECT_EQ(modeOf(databasePath() + suffix), 0600u) << suffix.toStdString();
    }
}

TEST_F(AppModelTest, anExistingContainerKeepsItsModeAndFile) {
    QDir().mkpath(containerPath());
    // 0750 here and 0640 below differ from the 0700 and 0600 a new profile gets, so a start that
    // applied its own modes would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(containerPath()).constData(), 0750), 0);
    writeCurrentDatabase();
    // Done after the database is written, since chmod needs the file to exist.
    ASSERT_EQ(::chmod(QFile::encodeName(databasePath()).constData(), 0640), 0);
    AppModel app;
    test::await(app.start());
    ASSERT_EQ(app.startup(), AppModel::Startup::ready());
    EXPECT_EQ(modeOf(containerPath()), 0750u);
    EXPECT_EQ(modeOf(databasePath()), 0640u);
}

// --- where the data lives -------------------------------------------------------------------------------------

// A user whose environment sets no XDG variable: HOME only, as a login gives it.
class AppModelNewUserTest : public test::ShellTest {
protected:
    // The variables are saved after the base class has set up, and TearDown restores them before
    // the base class cleans up, so the base finds the environment as it left it.
    void SetUp() override {
        test::ShellTest::SetUp();
        m_savedHome = qgetenv("HOME");
        m_savedData = qgetenv("XDG_DATA_HOME");
        home = test::makeTempDirectory(u"new-user"_qs);
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        qputenv("HOME", m_savedHome);
        qputenv("XDG_DATA_HOME", m_savedData);
        test::ShellTest::TearDown();
    }
    QString home;

private:
    QByteArray m_savedHome, m_savedData;
};

TEST_F(AppModelNewUserTest, withoutXdgVariablesTheDatabaseIsInTheHomesLocalShare) {
    AppModel app;
    test::await(app.start());
    ASSERT_EQ(app.startup(), AppModel::Startup::ready());
    // With no XDG_DATA_HOME the XDG default applies, which is .local/share under the home
    // directory.
    const QString container = home + u"/.local/share/"_qs + identifier;
    EXPECT_EQ(app.services()->container.path(), container);
    EXPECT_EQ(app.services()->container.route, AppGroupContainer::Route::entitlement);
    EXPECT_TRUE(QFileInfo(container + u"/Tolvan.sqlite"_qs).isFile());
    EXPECT_FALSE(QFileInfo::exists(home + u"/Library"_qs));
}

TEST_F(AppModelNewUserTest, withXdgDataHomeSetTheDatabaseIsUnderIt) {
    const QString data = test::makeTempDirectory(u"data-home"_qs);
    // SetUp has just unset the variable, so this value alone decides the place; TearDown restores
    // the saved one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    AppModel app;
    test::await(app.start());
    ASSERT_EQ(app.startup(), AppModel::Startup::ready());
    EXPECT_TRUE(QFileInfo(data + u"/"_qs + identifier + u"/Tolvan.sqlite"_qs).isFile());
    // The home directory must stay unused: not even an empty fallback folder may appear there.
    EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_qs));
    EXPECT_FALSE(QFileInfo::exists(home + u"/Library"_qs));
}

TEST_F(AppModelTest, theModelMayGoWhileTheStartIsRunning) {
    auto app = std::make_unique<AppModel>();
    // The task is held outside the model, so destroying the model does not destroy the running
    // coroutine. It resumes during the await, when only things it keeps itself may be used.
    auto task = app->start();
    app.reset();
    test::await(std::move(task)); // finishes without touching the gone model
    // There is no state left to compare; the test passes by getting here without a crash or a
    // hang.
    SUCCEED();
}

} // namespace
} // namespace tolvan
