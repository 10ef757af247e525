// The real app, started as a user would start it, on the run's X display (scripts/with-x11, openbox).
#include "AppProcessFixture.h"
#include "base/Text.h"
#include "platform/BundleInfo.h"
#include "platform/Defaults.h"
#include "shell/SingleInstance.h"
#include "store/CardRepository.h"
#include "store/TimeSessionRepository.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tolvan {
namespace {

using test::modeOf;

class AppProcessTest : public test::AppProcessFixture {};

// The processor time a process has used so far, in seconds.
double processorSeconds(qint64 pid) {
    QFile stat(u"/proc/"_qs + QString::number(pid) + u"/stat"_qs);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name in parentheses: utime and stime are the 12th and 13th.
    const QByteArrayList fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

qsizetype openDescriptors(qint64 pid) {
    return QDir(u"/proc/"_qs + QString::number(pid) + u"/fd"_qs)
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// A fresh start makes the app's own folders, and nothing named after the App Group identifier.
TEST_F(AppProcessTest, aNewUserWithoutXdgVariablesGetsTheDatabaseInLocalShareAndNothingInLibrary) {
    launch();
    const QString container = home + u"/.local/share/Tolvan"_qs;
    waitUntilReady(container);
    EXPECT_TRUE(QFileInfo(container + u"/Tolvan.sqlite"_qs).isFile());
    EXPECT_TRUE(QFileInfo(home + u"/.config/Tolvan"_qs).isDir());
    EXPECT_FALSE(QFileInfo::exists(home + u"/Library"_qs));
    QStringList named;
    for (QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (it.fileName().contains(identifier()) || it.fileName().contains(u"group"_qs) ||
            it.fileName() == u"Library"_qs)
            named.append(path);
    }
    EXPECT_EQ(named, QStringList{});
    expectPrivateProfile(container);
}

TEST_F(AppProcessTest, withXdgDataHomeSetTheDatabaseIsUnderIt) {
    const QString data = test::makeTempDirectory(u"app-data"_qs);
    environment.insert(u"XDG_DATA_HOME"_qs, data);
    launch();
    const QString container = data + u"/Tolvan"_qs;
    waitUntilReady(container);
    EXPECT_TRUE(QFileInfo(container + u"/Tolvan.sqlite"_qs).isFile());
    EXPECT_FALSE(QFileInfo::exists(home + u"/.local/share/Tolvan"_qs));
    EXPECT_FALSE(QFileInfo::exists(home + u"/Library"_qs));
    expectPrivateProfile(container);
}

// An earlier version's folder, with its store of cards and sessions and the settings it shared with the badge
// companion inside it, is moved whole and opened.
TEST_F(AppProcessTest, anEarlierVersionsFolderIsMovedAndOpenedWithNothingLost) {
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-600);
    const QString session = leaveOpenSessionIn(earlierContainer(), started);
    const QString earlierSettings = earlierContainer() + u"/Library/Preferences/"_qs + identifier() + u".json"_qs;
    ASSERT_TRUE(Defaults(earlierSettings).setBool(u"mirrorStatusToFinderTags"_qs, true));
    launch();
    waitUntilReady(container());
    EXPECT_FALSE(QFileInfo::exists(earlierContainer()));
    EXPECT_EQ(modeOf(container()), 0700u);
    EXPECT_EQ(
        Defaults(home + u"/.config/Tolvan/io.quorvast.Tolvan.shared.json"_qs).boolValue(u"mirrorStatusToFinderTags"_qs),
        true);
    const auto stored = storedSession(session);
    ASSERT_TRUE(stored) << "the session was lost";
    EXPECT_EQ(stored->startedAt.toSecsSinceEpoch(), started.toSecsSinceEpoch());
    auto connection = test::openStoreFile(databasePath());
    EXPECT_EQ(CardRepository::cards(*connection).size(), 1);
}

TEST_F(AppProcessTest, closingTheBoardWindowLeavesTheAppRunning) {
    launch();
    waitUntilReady(container());
    QProcess::execute(m_wmctrl, {u"-c"_qs, u"Tolvan"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return !boardWindowListed(); }, 10000)) << "the window did not close";
    EXPECT_FALSE(app.waitForFinished(1500)) << "the app quit with its window";
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(AppProcessTest, sigtermWithASessionOpenExitsWithinThreeSecondsWithTheSessionsEndWritten) {
    const QString session = leaveOpenSession(QDateTime::currentDateTimeUtc().addSecs(-600));
    launch();
    waitUntilReady(container());
    QThread::msleep(800); // the timer's first read adopts the open session
    const QDateTime killedAt = QDateTime::currentDateTimeUtc();
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), SIGTERM), 0);
    ASSERT_TRUE(app.waitForFinished(3000)) << "still running 3 s after SIGTERM";
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const auto stored = storedSession(session);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->endedAt) << "the session was left open";
    EXPECT_LE(std::abs(stored->endedAt->secsTo(killedAt)), 2);
}

TEST_F(AppProcessTest, theGlobalHotKeyTogglesTheSwitcherAlsoWithTheLocksOn) {
    if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    launch();
    waitUntilReady(container());
    const auto windowList = [&] {
        QProcess list;
        list.start(m_wmctrl, {u"-l"_qs});
        list.waitForFinished(5000);
        return QString::fromUtf8(list.readAllStandardOutput());
    };
    const auto switcherListed = [&] {
        QProcess list;
        list.start(m_wmctrl, {u"-l"_qs});
        list.waitForFinished(5000);
        for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
            if (line.endsWith(" Workspaces"))
                return true;
        }
        return false;
    };
    // The hot key opens the switcher's panel, also while the board window is closed, and closes it again.
    for (const char* locks : {"", "Num_Lock", "Caps_Lock"}) {
        QProcess::execute(m_wmctrl, {u"-c"_qs, u"Tolvan"_qs});
        ASSERT_TRUE(test::waitUntil([&] { return !boardWindowListed(); }, 10000)) << "the window did not close";
        if (*locks)
            run(u"xdotool"_qs, {u"key"_qs, QString::fromLatin1(locks)});
        run(u"xdotool"_qs, {u"key"_qs, u"ctrl+shift+space"_qs});
        EXPECT_TRUE(test::waitUntil(switcherListed, 5000))
            << "Ctrl+Shift+Space opened no switcher (" << locks << " turned on): " << windowList().toStdString();
        run(u"xdotool"_qs, {u"key"_qs, u"ctrl+shift+space"_qs});
        EXPECT_TRUE(test::waitUntil([&] { return !switcherListed(); }, 5000))
            << "Ctrl+Shift+Space did not close the switcher (" << locks << " turned on)";
    }
    run(u"xdotool"_qs, {u"key"_qs, u"Num_Lock"_qs, u"Caps_Lock"_qs});
}

// A client of the instance socket that connects and never writes, as any program of the user's may.
TEST_F(AppProcessTest, elevenHundredSilentClientsUnderALimitOf1024FilesLeaveTheAppIdleAndALaunchIsAnswered) {
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 2048)
        GTEST_SKIP() << "the test needs 2048 open files of its own; the hard limit is " << own.rlim_max;
    const rlimit saved = own;
    own.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    app.setChildProcessModifier([] {
        const rlimit common{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &common);
    });
    launch();
    waitUntilReady(container());
    const qint64 pid = app.processId();

    const QByteArray path = QFile::encodeName(SingleInstance::runtimeDirectory() + u"/instance.socket"_qs);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    std::vector<int> clients;
    QElapsedTimer connecting;
    connecting.start();
    while (clients.size() < 1100 && connecting.elapsed() < 20000) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            clients.push_back(fd);
        } else {
            ::close(fd); // the backlog is full: the app takes it in its own time
            QThread::msleep(1);
        }
    }
    EXPECT_EQ(clients.size(), 1100u);

    QThread::msleep(300);
    const double before = processorSeconds(pid);
    QThread::sleep(2);
    const double used = (processorSeconds(pid) - before) / 2.0;
    EXPECT_GE(before, 0.0);
    EXPECT_LT(used, 0.2) << "share of a core while the clients wait";
    EXPECT_LT(openDescriptors(pid), 512) << "descriptors the app holds";

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TOLVAN_APP), {});
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second launch kept running";
    EXPECT_EQ(second.exitCode(), 0) << "the second launch was not answered";
    for (const int fd : clients)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(AppProcessTest, aSecondLaunchExitsZeroAndTheFirstRaisesItsBoardWindow) {
    launch();
    waitUntilReady(container());
    const QString board = boardWindowId();
    ASSERT_FALSE(board.isEmpty());
    const qulonglong boardNumber = board.toULongLong(nullptr, 16);
    waitUntilSettled(board);
    run(u"xdotool"_qs, {u"windowminimize"_qs, QString::number(boardNumber)});
    ASSERT_TRUE(test::waitUntil([&] { return activeWindow() != boardNumber; }, 5000)) << "the window stayed active";

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TOLVAN_APP), {});
    ASSERT_TRUE(second.waitForFinished(5000)) << "the second launch kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return activeWindow() == boardNumber; }, 5000))
        << "the board window was not raised and activated";
    QThread::msleep(700); // the window manager's restore animation
    screenshot(u"app-raised-by-second-launch"_qs);
    EXPECT_EQ(app.state(), QProcess::Running);
}

// logind as the app sees it on the system bus: it hands out delay inhibitors (the write end of a pipe whose read end
// it keeps, so it sees the app let go) and announces sleep.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogind(QDBusConnection bus)
        : m_bus(std::move(bus)) {}
    ~FakeLogind() override {
        if (m_inhibitorEnd >= 0)
            ::close(m_inhibitorEnd);
    }
    bool holdsInhibitor() const { return m_inhibitorEnd >= 0; }
    // Whether the app has closed the inhibitor it was given.
    bool inhibitorReleased() const {
        if (m_inhibitorEnd < 0)
            return false;
        pollfd p{m_inhibitorEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLIN)) != 0;
    }
    void announceSleep(bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_qs,
                                                         u"org.freedesktop.login1.Manager"_qs, u"PrepareForSleep"_qs);
        signal << sleeping;
        m_bus.send(signal);
    }
    int inhibits = 0;
    QString what;
    QString mode;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what_, const QString&, const QString&, const QString& mode_) {
        ++inhibits;
        what = what_;
        mode = mode_;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        if (m_inhibitorEnd >= 0)
            ::close(m_inhibitorEnd);
        m_inhibitorEnd = ends[0];
        QDBusUnixFileDescriptor handed(ends[1]); // a copy of the write end
        ::close(ends[1]);
        return handed;
    }

private:
    QDBusConnection m_bus;
    int m_inhibitorEnd = -1;
};

TEST_F(AppProcessTest, aSleepSignalFromLogindEndsTheSessionAtTheTimeOfTheSignalThenLetsTheSystemSleep) {
    QProcess bus;
    const QString address = startPrivateBus(bus);
    ASSERT_FALSE(address.isEmpty()) << "no private system bus could be started";
    {
        QDBusConnection connection = QDBusConnection::connectToBus(address, u"fake-logind"_qs);
        ASSERT_TRUE(connection.isConnected());
        FakeLogind logind(connection);
        ASSERT_TRUE(connection.registerObject(u"/org/freedesktop/login1"_qs, &logind, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(u"org.freedesktop.login1"_qs));

        const QString session = leaveOpenSession(QDateTime::currentDateTimeUtc().addSecs(-600));
        environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_qs, address);
        launch();
        waitUntilReady(container());
        ASSERT_TRUE(test::waitUntil([&] { return logind.holdsInhibitor(); }, 5000)) << "no inhibitor was taken";
        EXPECT_EQ(logind.what, u"sleep"_qs);
        EXPECT_EQ(logind.mode, u"delay"_qs);
        QThread::msleep(800); // the timer's first read adopts the open session
        EXPECT_FALSE(logind.inhibitorReleased())
            << "app state " << app.state() << " exit " << app.exitCode() << " status " << app.exitStatus();

        const QDateTime signalAt = QDateTime::currentDateTimeUtc();
        logind.announceSleep(true);
        ASSERT_TRUE(test::waitUntil([&] { return logind.inhibitorReleased(); }, 5000))
            << "the inhibitor was kept after the sleep notice";
        const auto stored = storedSession(session);
        ASSERT_TRUE(stored);
        ASSERT_TRUE(stored->endedAt) << "the inhibitor was released before the end was written";
        EXPECT_LE(std::abs(stored->endedAt->secsTo(signalAt)), 1);

        // After the wake the app takes a new inhibitor for the next sleep.
        logind.announceSleep(false);
        EXPECT_TRUE(test::waitUntil([&] { return logind.inhibits == 2; }, 5000));
        EXPECT_EQ(app.state(), QProcess::Running);
        app.terminate();
        app.waitForFinished(5000);
    }
    QDBusConnection::disconnectFromBus(u"fake-logind"_qs);
    bus.terminate();
    bus.waitForFinished(3000);
}

// Last: the keys it types go to the display, not to one process.
// Qt Charts (with Qt OpenGL) and Qt Network are the app's largest libraries that start-up does not need: the
// charts come with the Analytics window, the network with the first update check.
TEST_F(AppProcessTest, theBoardStartsWithoutQtChartsOrQtNetworkAndAnalyticsBringsTheCharts) {
    launch();
    waitUntilReady(container());
    const auto mapped = [this] {
        QFile maps(u"/proc/%1/maps"_qs.arg(app.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    };
    const QByteArray atStart = mapped();
    ASSERT_FALSE(atStart.isEmpty());
    EXPECT_FALSE(atStart.contains("libQt6Charts.so")) << "start-up mapped Qt Charts";
    EXPECT_FALSE(atStart.contains("libQt6OpenGL.so")) << "start-up mapped Qt OpenGL";
    EXPECT_FALSE(atStart.contains("libQt6Network.so")) << "start-up mapped Qt Network";

    const qulonglong board = boardWindowId().toULongLong(nullptr, 16);
    ASSERT_NE(board, 0u);
    run(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, QString::number(board)});
    run(u"xdotool"_qs, {u"key"_qs, u"--window"_qs, QString::number(board), u"ctrl+shift+1"_qs});
    EXPECT_TRUE(test::waitUntil([&] { return mapped().contains("libtolvan_analytics_charts.so"); }, 10000))
        << "the Analytics window did not load its charts";
    EXPECT_TRUE(mapped().contains("libQt6Charts.so"));
    QThread::msleep(500);
    screenshot(u"app-analytics-opened"_qs);
}

// Each window names itself, and the toolkit adds no application name after it ("Tolvan Settings — Tolvan").
TEST_F(AppProcessTest, noWindowTitleNamesTheAppTwice) {
    launch();
    waitUntilReady(container());
    const qulonglong board = boardWindowId().toULongLong(nullptr, 16);
    ASSERT_NE(board, 0u);
    const auto titles = [&] {
        QStringList listed;
        for (const QString& line : run(m_wmctrl, {u"-l"_qs}).split(u'\n'))
            listed.append(line.section(u' ', 4));
        return listed;
    };
    for (const auto& [keys, title] :
         {std::pair{"ctrl+comma", u"Tolvan Settings"_qs}, {"ctrl+shift+1", u"Analytics"_qs}}) {
        SCOPED_TRACE(keys);
        run(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, QString::number(board)});
        // Keys as the keyboard gives them, to the window that has it. Right after the window manager has moved the
        // keyboard between two windows of the app, a synthesized press now and then reaches neither; a second
        // press, as a person would give it, is what this test allows for.
        const auto opened = [&] {
            run(u"xdotool"_qs, {u"key"_qs, u"--clearmodifiers"_qs, QString::fromLatin1(keys)});
            return test::waitUntil([&] { return titles().contains(title); }, 3000);
        };
        EXPECT_TRUE(opened() || opened()) << titles().join(u" | "_qs).toStdString();
        // The window takes the keyboard once it is shown; only then do the next keys go to the board.
        EXPECT_TRUE(test::waitUntil(
            [&] {
                return run(u"xdotool"_qs, {u"getactivewindow"_qs, u"getwindowname"_qs}).trimmed() == title;
            },
            10000));
    }
    for (const QString& listed : titles())
        EXPECT_FALSE(listed.endsWith(u" \u2014 Tolvan"_qs)) << listed.toStdString();
    screenshot(u"app-window-titles"_qs);
}

TEST_F(AppProcessTest, ctrlQInTheBoardWindowQuitsTheAppAndRecordsTheQuit) {
    launch();
    waitUntilReady(container());
    const qulonglong board = boardWindowId().toULongLong(nullptr, 16);
    ASSERT_NE(board, 0u);
    run(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, QString::number(board)});
    run(u"xdotool"_qs, {u"key"_qs, u"--window"_qs, QString::number(board), u"ctrl+q"_qs});
    ASSERT_TRUE(app.waitForFinished(3000)) << "Ctrl+Q did not quit";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    QFile defaults(home + u"/.config/Tolvan/io.quorvast.Tolvan.json"_qs);
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_TRUE(defaults.readAll().contains("tolvan.launchCadence.terminations"));
}

} // namespace
} // namespace tolvan

#include "AppProcessTest.moc"
