// The file-manager entries against the real app: later launches of `tolvan --add-to-board` and
// `tolvan --send-to-folder` on the run's X display, with a notification service of the test's own on a private bus.
#include "AppProcessFixture.h"
#include "folders/BookmarkData.h"
#include "store/CardRepository.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvan {
namespace {

// org.freedesktop.Notifications as the app sees it: it records each notification's application and body.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Both lists grow by one entry in each call of Notify, so the same index in the two belongs to
    // the same notification.
    QStringList applications;
    QStringList bodies;

public slots:
    // Qt D-Bus picks the slot by its name and parameter types, so the unused parameters must stay,
    // in this order and with these types. The reply is the notification's id: the count after
    // appending, so 1 for the first and never 0, which the notification standard does not allow as
    // an id.
    uint Notify(const QString& application, uint, const QString&, const QString&, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        applications.append(application);
        bodies.append(body);
        return uint(bodies.size());
    }
};

// The defaults stand for a launch that did not start or did not end normally. An exit status lies
// between 0 and 255, so -1 cannot be mistaken for one.
struct Launch {
    int exitCode = -1;
    QString errors;
};

class AppServicesTest : public test::AppProcessFixture {
protected:
    void SetUp() override {
        AppProcessFixture::SetUp();
        // A skip in the base class's SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (IsSkipped())
            return;
        files = test::makeTempDirectory(u"services-files"_qs);
        cards = test::makeTempDirectory(u"services-cards"_qs);
    }
    void TearDown() override {
        AppProcessFixture::TearDown();
        // The connection is known to Qt by this name for the whole process, beyond the test's own
        // variable. Only the notification test opens it; in the others there is nothing to close.
        QDBusConnection::disconnectFromBus(u"fake-notifications"_qs);
    }

    // A later launch with the arguments, from the given working folder; its exit code and error output.
    Launch later(const QStringList& arguments, const QString& workingFolder = {}) {
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(QStringLiteral(TOLVAN_APP), arguments);
        // False both when the program could not start and when it still runs after 10 seconds;
        // either way the caller sees exit code -1.
        if (!process.waitForFinished(10000))
            return {};
        // QProcess gives no meaningful exit code after a crash, hence -1. Trimming drops the final
        // newline, so the tests can compare the message exactly.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError()).trimmed()};
    }
    // The same, with arguments and working folder as bytes: QProcess passes arguments as text, which cannot hold a
    // name that is not UTF-8.
    Launch laterWithBytes(const QByteArrayList& arguments, const QByteArray& workingFolder = {}) {
        // This list owns the bytes that argv points into. It must be complete before the first
        // pointer is taken and stay unchanged until the spawn, since appending may move the
        // arrays.
        QByteArrayList strings{QByteArrayLiteral(TOLVAN_APP)};
        strings.append(arguments);
        std::vector<char*> argv;
        for (QByteArray& argument : strings)
            argv.push_back(argument.data());
        // posix_spawn finds the end of the arguments, and of the environment below, by this null
        // pointer.
        argv.push_back(nullptr);
        QByteArrayList variables;
        for (const QString& variable : environment.toStringList())
            variables.append(variable.toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        int errors[2];
        // Close-on-exec keeps both pipe ends out of the started program. The copy that dup2 puts
        // on standard error does not carry the flag, so that one stays open there.
        if (::pipe2(errors, O_CLOEXEC) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        // The folder changes in the child before the program is loaded, so a relative program path
        // would be looked up from the new folder.
        if (!workingFolder.isEmpty())
            posix_spawn_file_actions_addchdir_np(&actions, workingFolder.constData());
        pid_t pid = 0;
        // The error number is the return value; errno is not the place to look. The program is
        // taken as a path, without a search through PATH.
        const int spawned = ::posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
        // The parent's own write end is closed next, before the reading: while it stayed open, the
        // loop below would never see the end of the pipe.
        posix_spawn_file_actions_destroy(&actions);
        ::close(errors[1]);
        if (spawned != 0) {
            ::close(errors[0]);
            return {};
        }
        QByteArray written;
        char chunk[4096];
        ssize_t n = 0;
        // Reads until the end of the pipe. An interrupted read returns -1, which is clamped to 0,
        // so that pass appends nothing and the loop tries again.
        while ((n = ::read(errors[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
            written.append(chunk, qsizetype(std::max<ssize_t>(n, 0)));
        ::close(errors[0]);
        // The child is waited for only after its output is read: one that filled the pipe would
        // otherwise block on writing and never exit. A child ended by a signal gives -1, as in
        // later().
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromLocal8Bit(written).trimmed()};
    }
    // The paths the stored cards' bookmarks hold, as bytes.
    QByteArrayList storedBookmarkPaths() {
        QByteArrayList paths;
        auto connection = test::openStoreFile(databasePath());
        for (const Card& card : CardRepository::cards(*connection)) {
            // A card whose bookmark cannot be parsed adds nothing, so the result may be shorter
            // than the list of cards.
            if (const std::optional<BookmarkData::View> view = BookmarkData::parse(card.bookmark))
                paths.append(view->path.toByteArray());
        }
        return paths;
    }
    // Makes the missing parent folders, replaces an existing file and returns the path, so that a
    // call can stand directly in an argument list.
    QString write(const QString& path, const QByteArray& bytes = "x") {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList storedFolders() {
        QStringList folders;
        auto connection = test::openStoreFile(databasePath());
        for (const Card& card : CardRepository::cards(*connection))
            folders.append(card.displayPath);
        return folders;
    }
    QString activeWindowName() { return run(u"xdotool"_qs, {u"getactivewindow"_qs, u"getwindowname"_qs}); }

    // Plain files to hand over go in the first folder, folders to be tracked in the second; both
    // are new for each test.
    QString files;
    QString cards;
};

TEST_F(AppServicesTest, addingToTheBoardTakesTheFoldersAndRefusesFilesOnlyWithANotification) {
    QDBusConnection connection = QDBusConnection::connectToBus(sessionBusAddress, u"fake-notifications"_qs);
    ASSERT_TRUE(connection.isConnected());
    FakeNotifications notifications;
    ASSERT_TRUE(connection.registerObject(u"/org/freedesktop/Notifications"_qs, &notifications,
                                          QDBusConnection::ExportAllSlots));
    // Fails if the name already has an owner on this bus. It is taken before the app is launched,
    // so the service is there for the first notification.
    ASSERT_TRUE(connection.registerService(u"org.freedesktop.Notifications"_qs));
    launch();
    waitUntilReady(container());

    const QString folder = cards + u"/Taxes"_qs;
    QDir().mkpath(folder);
    // Two files and one folder: the folder is enough for exit code 0, and the files are passed
    // over without a message.
    const Launch added =
        later({u"--add-to-board"_qs, write(files + u"/a.txt"_qs), write(files + u"/b.txt"_qs), folder});
    EXPECT_EQ(added.exitCode, 0);
    EXPECT_EQ(added.errors, QString());
    EXPECT_TRUE(test::waitUntil([&] { return storedFolders() == QStringList{folder}; }, 10000));

    const Launch filesOnly = later({u"--add-to-board"_qs, files + u"/a.txt"_qs});
    EXPECT_EQ(filesOnly.exitCode, 1);
    EXPECT_EQ(filesOnly.errors, u"Tolvan tracks folders, not files. Select a folder instead."_qs);
    // Exactly one entry is expected in all, so this also shows that the mixed selection above sent
    // no notification.
    EXPECT_TRUE(test::waitUntil([&] { return notifications.bodies.size() == 1; }, 5000));
    EXPECT_EQ(notifications.applications, QStringList{u"Tolvan"_qs});
    EXPECT_EQ(notifications.bodies, QStringList{u"Tolvan tracks folders, not files. Select a folder instead."_qs});

    // Made and removed again, so the path is well formed but names nothing.
    const QString gone = cards + u"/Gone"_qs;
    QDir().mkpath(gone);
    QDir(gone).removeRecursively();
    EXPECT_EQ(later({u"--add-to-board"_qs, gone}).exitCode, 1);
    const Launch web = later({u"--send-to-folder"_qs, u"https://example.com/a"_qs});
    EXPECT_EQ(web.exitCode, 1);
    EXPECT_EQ(web.errors, u"Tolvan could not read the selection."_qs);
}

TEST_F(AppServicesTest, aFolderWhoseNameIsNotUtf8ReachesTheRunningInstanceAndTheBoardByItsBytes) {
    launch();
    waitUntilReady(container());
    // The bytes FF and FE occur nowhere in valid UTF-8, so this name cannot survive a trip through
    // text. That is why the folder is made with mkdir and the launches use laterWithBytes().
    const QByteArray folder = QFile::encodeName(cards) + "/bad-\xFF\xFE";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const Launch added = laterWithBytes({"--add-to-board", folder});
    EXPECT_EQ(added.exitCode, 0);
    EXPECT_EQ(added.errors, QString());
    EXPECT_TRUE(test::waitUntil([&] { return storedBookmarkPaths() == QByteArrayList{folder}; }, 10000))
        << "stored: " << storedBookmarkPaths().join(", ").toHex().toStdString();
    QThread::msleep(500); // the board shows the new card
    // Named relative to the working folder, it is the same folder: already on the board.
    const Launch again = laterWithBytes({"--add-to-board", "bad-\xFF\xFE"}, QFile::encodeName(cards));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.errors, QString());
    // The expected result is that nothing changes, so there is no condition to poll for; the pause
    // gives a wrongly added second card time to be stored.
    QThread::msleep(500);
    // With one card the joined text is the folder itself; a duplicate would make it the folder, a
    // bar and the folder again.
    EXPECT_EQ(storedBookmarkPaths().join('|').toStdString(), folder.toStdString());
    ::rmdir(folder.constData()); // the temporary folder's clean-up goes by text, which cannot name it
}

// Last: the keys it types go to the display.
TEST_F(AppServicesTest, sendingAFileShowsTheActivePanelWhoseKeysCopyItIntoTheCardsFolder) {
    launch();
    waitUntilReady(container());
    const QString folder = cards + u"/Taxes"_qs;
    QDir().mkpath(folder);
    ASSERT_EQ(later({u"--add-to-board"_qs, folder}).exitCode, 0);
    // The panel can only offer a card that is stored, so the test stops here if it is missing.
    ASSERT_TRUE(test::waitUntil([&] { return storedFolders() == QStringList{folder}; }, 10000));
    QThread::msleep(500); // the board shows the new card

    write(files + u"/receipt.pdf"_qs, "receipt");
    const Launch sent = later({u"--send-to-folder"_qs, u"receipt.pdf"_qs}, files); // relative to its folder
    ASSERT_EQ(sent.exitCode, 0) << sent.errors.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return activeWindowName().startsWith(u"Send 1 item to\u2026"_qs); }, 5000))
        << "active: " << activeWindowName().toStdString();
    // Kept so that this same window can be activated again after the board has been in front.
    const QString panel = run(u"xdotool"_qs, {u"getactivewindow"_qs});
    // Above the other windows, with the keyboard in its search field: typing searches, Return copies.
    EXPECT_TRUE(run(u"xprop"_qs, {u"-id"_qs, panel, u"_NET_WM_STATE"_qs}).contains(u"_NET_WM_STATE_ABOVE"_qs));
    // The lower-case "tax" has to find the card of the folder "Taxes".
    run(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"50"_qs, u"tax"_qs});
    run(u"xdotool"_qs, {u"key"_qs, u"Down"_qs, u"Return"_qs});
    QFile copied(folder + u"/receipt.pdf"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return copied.exists(); }, 5000)) << "nothing was copied";
    // A file can exist before all its bytes are written, so the content is read only after a
    // pause.
    QThread::msleep(500);
    screenshot(u"app-send-to-folder-report"_qs);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "receipt");
    // The original is still there: the file was copied, not moved.
    EXPECT_TRUE(QFileInfo::exists(files + u"/receipt.pdf"_qs));

    // It stays on screen while another window is active.
    run(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, QString::number(boardWindowId().toULongLong(nullptr, 16))});
    QThread::msleep(300);
    EXPECT_FALSE(run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"Send 1 item"_qs}).isEmpty());
    // Keys go to the active window, so the panel must be in front again before Escape is sent.
    run(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, panel});
    run(u"xdotool"_qs, {u"key"_qs, u"Escape"_qs});
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"Send 1 item"_qs}).isEmpty();
        },
        5000))
        << "the panel stayed";
    // Closing the panel must not end the app that was launched first.
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace
} // namespace tolvan

#include "AppServicesTest.moc"
