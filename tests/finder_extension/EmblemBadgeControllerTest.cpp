/*
 * Checks that status badges on folders are kept as emblems in the gvfs attribute
 * metadata::emblems, next to the emblems the user has set. The gvfs daemons are started once on a
 * private session bus, and the tests skip when that is not possible. All tests but the last drive
 * EmblemBadgeController directly, naming the watched folders before they set badges; a list file
 * carries the marked folders from one controller to the next. The last test runs the companion
 * program as a process and steers it through the database and change notices.
 */
#include "finder_extension/EmblemBadgeController.h"

#include "finder_extension/TolvanFinderSyncExtension.h"
#include "platform/RuntimeFolder.h"
#include "store/AppGroupContainer.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <memory>

namespace tolvan {
namespace {

using namespace Qt::StringLiterals;

const QString important = u"emblem-important"_s;
const QString inProgress = u"emblem-tolvan-in-progress"_s;
const QString complete = u"emblem-tolvan-complete"_s;

// The user's gvfs daemons on this suite's private session bus, which activates nothing by itself: the main daemon
// (without which GIO keeps to its local implementation, which stores no metadata) and the metadata daemon.
class MetadataDaemon {
public:
    // Failures are recorded as text and not asserted, because the fixture turns them into a skip.
    // The first two checks return before any process is started.
    MetadataDaemon() {
        if (!qEnvironmentVariableIsSet("TOLVAN_PRIVATE_SESSION_BUS")) {
            m_failure = "the suite runs without its private session bus";
            return;
        }
        if (!QFile::exists(u"/usr/libexec/gvfsd-metadata"_s)) {
            m_failure = "the gvfs metadata daemon is not installed (package gvfs)";
            return;
        }
        m_daemon.start(u"/usr/libexec/gvfsd"_s, {u"--no-fuse"_s});
        m_metadata.start(u"/usr/libexec/gvfsd-metadata"_s, {});
        for (const QString& name : {u"org.gtk.vfs.Daemon"_s, u"org.gtk.vfs.Metadata"_s}) {
            QProcess wait;
            // gdbus blocks until the name has an owner and gives up after 10 s. The process may
            // take 15 s, so gdbus gets to report its own timeout first.
            wait.start(u"gdbus"_s, {u"wait"_s, u"--session"_s, u"--timeout"_s, u"10"_s, name});
            if (!wait.waitForFinished(15000) || wait.exitCode() != 0)
                m_failure = "the gvfs daemons did not take their bus names";
        }
    }
    // The metadata daemon is stopped before the main one, with at most 3 s of waiting for each.
    // For a process that was never started both calls do nothing.
    ~MetadataDaemon() {
        for (QProcess* process : {&m_metadata, &m_daemon}) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }
    const char* failure() const { return m_failure; }

private:
    QProcess m_daemon;
    QProcess m_metadata;
    const char* m_failure = nullptr;
};

// The static starts the daemons at the first call and keeps them for the rest of the run, so the
// tests share one pair.
MetadataDaemon& daemon() {
    static MetadataDaemon instance;
    return instance;
}

QStringList emblems(const QString& path) {
    // An unreadable attribute becomes a list that no test expects, so it cannot pass for a folder
    // without emblems.
    return EmblemBadgeController::emblemsOf(path).value_or(QStringList{u"(unreadable)"_s});
}

void setEmblems(const QString& path, const QStringList& names) {
    QStringList arguments{u"set"_s, u"-t"_s, u"stringv"_s, path, u"metadata::emblems"_s};
    arguments += names;
    // Replaces the whole list, each name being an argument of its own. A failing ASSERT leaves
    // only this helper; the calling test goes on, marked as failed.
    ASSERT_EQ(QProcess::execute(u"gio"_s, arguments), 0);
}

// `gio info -a metadata::emblems` of a folder, as a person would look.
QString gioInfo(const QString& path) {
    QProcess gio;
    gio.start(u"gio"_s, {u"info"_s, u"-a"_s, u"metadata::emblems"_s, path});
    gio.waitForFinished(10000);
    return QString::fromUtf8(gio.readAllStandardOutput());
}

class EmblemBadgeControllerTest : public testing::Test {
protected:
    void SetUp() override {
        if (daemon().failure())
            GTEST_SKIP() << daemon().failure();
        // The folder is a child of the temporary directory so that its parent can be the watched
        // folder. The list file lies in another directory, outside the watched one.
        folder = QDir(test::makeTempDirectory(u"emblems"_s)).filePath(u"Plans"_s);
        QDir().mkpath(folder);
        listPath = QDir(test::makeTempDirectory(u"state"_s)).filePath(u"marked"_s);
    }

    QString folder;
    QString listPath;
};

TEST_F(EmblemBadgeControllerTest, aBadgeIsTolvansEmblemBesideTheUsersOwn) {
    setEmblems(folder, {important});
    EmblemBadgeController controller(listPath);
    controller.setDirectoryURLs({QUrl::fromLocalFile(QFileInfo(folder).path() + u'/')});
    // This URL ends in a slash and the later ones do not. Both must mean the same folder, or the
    // next badge would not replace this one.
    controller.setBadgeIdentifier(u"in_progress"_s, QUrl::fromLocalFile(folder + u'/'));
    EXPECT_EQ(emblems(folder), (QStringList{important, inProgress}));
    EXPECT_TRUE(gioInfo(folder).contains(u"[emblem-important, emblem-tolvan-in-progress]"_s))
        << gioInfo(folder).toStdString();

    controller.setBadgeIdentifier(u"complete"_s, QUrl::fromLocalFile(folder));
    EXPECT_EQ(emblems(folder), (QStringList{important, complete}));

    // An empty identifier takes the badge off. The user's emblem stays and the folder leaves the
    // marked list.
    controller.setBadgeIdentifier(QString(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(emblems(folder), QStringList{important});
    EXPECT_TRUE(controller.marked().isEmpty());
}

TEST_F(EmblemBadgeControllerTest, theAttributeIsUnsetWhenNothingIsLeftAndNoWatchedFoldersClearEverything) {
    const QString second = folder + u" 2"_s;
    QDir().mkpath(second);
    EmblemBadgeController controller(listPath);
    controller.setDirectoryURLs({QUrl::fromLocalFile(QFileInfo(folder).path())});
    controller.setBadgeIdentifier(u"waiting"_s, QUrl::fromLocalFile(folder));
    controller.setBadgeIdentifier(u"not_started"_s, QUrl::fromLocalFile(second));
    // Identifiers are written with underscores, emblem names with hyphens: not_started becomes
    // emblem-tolvan-not-started.
    EXPECT_EQ(emblems(second), QStringList{u"emblem-tolvan-not-started"_s});

    // Neither badge was removed on its own; an empty list of watched folders has to clear both.
    controller.setDirectoryURLs({});
    EXPECT_EQ(emblems(folder), QStringList{});
    EXPECT_EQ(emblems(second), QStringList{});
    // Asks gio whether the attribute itself is gone, which an empty list of emblems does not tell.
    EXPECT_FALSE(gioInfo(folder).contains(u"metadata::emblems"_s));
}

TEST_F(EmblemBadgeControllerTest, aFolderMarkedByAnEarlierRunAndNotBadgedSinceIsClearedAfterTheFirstReload) {
    const QString kept = folder + u" kept"_s;
    QDir().mkpath(kept);
    {
        EmblemBadgeController earlier(listPath);
        earlier.setDirectoryURLs({QUrl::fromLocalFile(QFileInfo(folder).path())});
        earlier.setBadgeIdentifier(u"waiting"_s, QUrl::fromLocalFile(folder));
        earlier.setBadgeIdentifier(u"complete"_s, QUrl::fromLocalFile(kept));
        // The condition is never true, so this simply runs the event loop for 50 ms before the
        // earlier controller goes. Its badges and its list stay behind.
        test::waitUntil([] { return false; }, 50);
    }
    // Adds an emblem of the user's beside the leftover badge, so the clean-up has to remove one
    // and keep the other.
    setEmblems(folder, {important, u"emblem-tolvan-waiting"_s});

    // The card of `folder` left the board while no companion ran.
    EmblemBadgeController next(listPath);
    next.setDirectoryURLs({QUrl::fromLocalFile(QFileInfo(folder).path())});
    // Only this folder is badged again. The other one is still on the list from the earlier run,
    // and that is how the new controller knows to clear it.
    next.setBadgeIdentifier(u"complete"_s, QUrl::fromLocalFile(kept));
    EXPECT_TRUE(test::waitUntil([&] { return emblems(folder) == QStringList{important}; }));
    EXPECT_EQ(emblems(kept), QStringList{complete});
    EXPECT_EQ(next.marked(), QSet<QString>{kept});
}

TEST_F(EmblemBadgeControllerTest, registeringWritesEachEmblemsDrawingUnderTheUsersIconFolder) {
    EmblemBadgeController controller(listPath);
    for (const TolvanFinderSyncExtension::Badge& badge : TolvanFinderSyncExtension::badges())
        controller.setBadgeImage(TolvanFinderSyncExtension::badgeImage(badge), badge.label, badge.identifier);
    for (const QString& name : {u"not-started"_s, u"in-progress"_s, u"waiting"_s, u"complete"_s}) {
        QFile file(EmblemBadgeController::emblemFolder() + u"/emblem-tolvan-"_s + name + u".svg"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(file.readAll().startsWith("<svg"));
    }
    // hicolor is the theme that icon themes fall back to, so the emblems are found whichever theme
    // is in use.
    EXPECT_TRUE(EmblemBadgeController::emblemFolder().endsWith(u"/icons/hicolor/scalable/emblems"_s));
}

// The real program: it badges the tracked folders and follows a change of status within a second.
TEST_F(EmblemBadgeControllerTest, theCompanionProgramFollowsTheStoreOnTheChangeNotice) {
    const AppGroupContainer container = AppGroupContainer::resolve();
    QDir().mkpath(container.path());
    const QString databasePath = QDir(container.path()).filePath(u"Tolvan.sqlite"_s);
    // A database left by an earlier run would already have the table, and creating it again would
    // fail.
    QFile::remove(databasePath);
    {
        // The block closes the connection before the companion starts reading.
        auto store = SQLiteConnection::open(databasePath, SQLiteConnection::Access::readWrite);
        store->execute(u"CREATE TABLE cards (id TEXT, display_path TEXT, status TEXT, is_missing INTEGER)"_s);
        store->prepare(u"INSERT INTO cards VALUES ('A', ?, 'in_progress', 0)"_s, {SQLiteValue::text(folder)}).step();
    }
    setEmblems(folder, {important});
    QProcess companion;
    companion.start(QStringLiteral(TOLVAN_FINDER_SYNC), {});
    ASSERT_TRUE(companion.waitForStarted());
    // The generous limit covers the start of the program; the change of status below has to arrive
    // within one second.
    EXPECT_TRUE(test::waitUntil([&] { return emblems(folder) == QStringList{important, inProgress}; }, 10000));
    EXPECT_TRUE(FinderSyncLock::isHeld());

    {
        auto store = SQLiteConnection::open(databasePath, SQLiteConnection::Access::readWrite);
        store->execute(u"UPDATE cards SET status = 'complete'"_s);
    }
    QElapsedTimer timer;
    timer.start();
    // The row is already changed when the notice goes out, so the companion finds the new status
    // when it reads. The timer starts just before, which leaves the write out of the measurement.
    DatabaseChangeNotifier::forAppGroup(container.identifier).post();
    EXPECT_TRUE(test::waitUntil([&] { return emblems(folder) == QStringList{important, complete}; }, 1000));
    EXPECT_LT(timer.elapsed(), 1000);

    {
        auto store = SQLiteConnection::open(databasePath, SQLiteConnection::Access::readWrite);
        store->execute(u"DELETE FROM cards"_s);
    }
    DatabaseChangeNotifier::forAppGroup(container.identifier).post();
    EXPECT_TRUE(test::waitUntil([&] { return emblems(folder) == QStringList{important}; }, 2000));

    // Sends SIGTERM. The program has to end in an orderly way with 0 and let go of the lock it
    // held while running.
    companion.terminate();
    EXPECT_TRUE(companion.waitForFinished(5000));
    EXPECT_EQ(companion.exitCode(), 0);
    EXPECT_FALSE(FinderSyncLock::isHeld());
}

} // namespace
} // namespace tolvan
