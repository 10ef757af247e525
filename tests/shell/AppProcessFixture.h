#pragma once

// The real app, started as a user would start it, on the run's X display (scripts/with-x11, openbox).
#include "base/Text.h"
#include "platform/BundleInfo.h"
#include "store/CardRepository.h"
#include "store/TimeSessionRepository.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

namespace tolvan::test {

inline mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

// The environment a new user's login gives the app on the run's display: the home, no XDG base-directory variables
// (the runtime folder stays: a login session has one, and the test's own is private to it), and never the machine's
// own logind (a system bus that is not there, unless a test gives one).
inline QProcessEnvironment newUserEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(u"XDG_") && name != u"XDG_RUNTIME_DIR")
            environment.remove(name);
    }
    environment.remove(u"TOLVAN_APP_GROUP"_qs);
    environment.insert(u"HOME"_qs, home);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    // No update check reaches out of the test.
    environment.insert(u"TOLVAN_UI_TESTING"_qs, u"1"_qs);
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_qs, u"unix:path="_qs + home + u"/no-system-bus"_qs);
    return environment;
}

// Runs the built `tolvan` with a fresh home and an environment without XDG base-directory variables, as a new
// user's login gives it; the test may add variables before launch().
class AppProcessFixture : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            GTEST_SKIP() << "no X display could be started for the app";
        m_wmctrl = QStandardPaths::findExecutable(u"wmctrl"_qs);
        if (m_wmctrl.isEmpty())
            GTEST_SKIP() << "wmctrl is not installed (scripts/install-deps installs it)";
        home = test::makeTempDirectory(u"app-home"_qs);
        environment = newUserEnvironment(home);
        // A login gives the app a session bus. Without one, the toolkit's first use of the bus (the accessibility
        // bridge, as the window is built) autolaunches a bus on the display, and a launch can wait on that for ever.
        sessionBusAddress = startPrivateBus(sessionBus);
        ASSERT_FALSE(sessionBusAddress.isEmpty()) << "no private session bus could be started";
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, sessionBusAddress);
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000))
                app.kill();
            app.waitForFinished(2000);
        }
        if (sessionBus.state() != QProcess::NotRunning) {
            sessionBus.terminate();
            sessionBus.waitForFinished(3000);
        }
    }

    // Starts a bus daemon of the test's own (tests/support/private-session-bus.conf) in the process; its address,
    // empty when none could be started.
    static QString startPrivateBus(QProcess& bus) {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_qs);
        if (daemon.isEmpty())
            return {};
        bus.start(daemon, {u"--config-file="_qs + QStringLiteral(TOLVAN_PRIVATE_BUS_CONFIG), u"--nofork"_qs,
                           u"--print-address=1"_qs});
        if (!bus.waitForStarted(5000) || !test::waitUntil([&] { return bus.canReadLine(); }, 5000))
            return {};
        return QString::fromLatin1(bus.readLine().trimmed());
    }

    void launch() {
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(TOLVAN_APP), {});
        ASSERT_TRUE(app.waitForStarted(5000)) << app.errorString().toStdString();
    }

    // Whether the window manager lists a window titled "Tolvan".
    bool boardWindowListed() {
        QProcess list;
        list.start(m_wmctrl, {u"-l"_qs});
        list.waitForFinished(5000);
        for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
            if (line.endsWith(" Tolvan"))
                return true;
        }
        return false;
    }

    // Waits until the board window is up and the database is open (its write-ahead log exists once the schema
    // work has written).
    void waitUntilReady(const QString& container) {
        const QString database = container + u"/Tolvan.sqlite"_qs;
        ASSERT_TRUE(
            test::waitUntil([&] { return QFileInfo::exists(database + u"-wal"_qs) && boardWindowListed(); }, 20000))
            << "no open database at " << database.toStdString() << " (its log "
            << (QFileInfo::exists(database + u"-wal"_qs) ? "is there" : "is not there")
            << "; windows listed: " << run(m_wmctrl, {u"-l"_qs}).toStdString() << "; the app "
            << (app.state() == QProcess::Running ? "runs" : "has ended") << ")";
    }

    void expectPrivateProfile(const QString& container) {
        EXPECT_EQ(modeOf(container), 0700u);
        for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs})
            EXPECT_EQ(modeOf(container + u"/Tolvan.sqlite"_qs + suffix), 0600u) << suffix.toStdString();
    }

    static QString identifier() { return BundleInfo::main().appGroupIdentifier(); }
    QString container() const { return home + u"/.local/share/Tolvan"_qs; }
    // Where earlier versions kept the app's data.
    QString earlierContainer() const { return home + u"/.local/share/"_qs + identifier(); }
    QString databasePath() const { return container() + u"/Tolvan.sqlite"_qs; }

    // Leaves a database with one card and a focus session on it that an earlier run left open, started at the
    // given time.
    QString leaveOpenSession(const QDateTime& startedAt) { return leaveOpenSessionIn(container(), startedAt); }
    QString leaveOpenSessionIn(const QString& folder, const QDateTime& startedAt) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        auto connection = test::openStoreFile(folder + u"/Tolvan.sqlite"_qs);
        const QDateTime made = startedAt.addDays(-1);
        const Card card(text::newIdentifier(), QByteArray("bookmark"), u"/cards/Write"_qs, u"Write"_qs,
                        CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt, 1.0, false, made, made);
        CardRepository::insertCard(*connection, card);
        const QString id = text::newIdentifier();
        TimeSessionRepository::insertSession(
            *connection, TimeSession(id, card.id, startedAt, std::nullopt, TimeSession::Source::manual));
        return id;
    }
    std::optional<TimeSession> storedSession(const QString& id) {
        auto connection = test::openStoreFile(databasePath());
        for (const TimeSession& s : TimeSessionRepository::allSessions(*connection)) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    }

    // The window manager's id of the board window ("0x…"), empty when it is not listed.
    QString boardWindowId() {
        QProcess list;
        list.start(m_wmctrl, {u"-l"_qs});
        list.waitForFinished(5000);
        for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
            if (line.endsWith(" Tolvan"))
                return QString::fromLatin1(line.split(' ').front());
        }
        return {};
    }
    static QString run(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    // Waits until the window's geometry has stayed the same for half a second: right after start-up the app
    // still fits its window into the work area once the status strip's band is known, and a request sent to the
    // window manager before that may be overtaken by it.
    static void waitUntilSettled(const QString& id) {
        QString last;
        int same = 0;
        for (int poll = 0; poll < 50 && same < 5; ++poll) {
            const QString now =
                run(u"xdotool"_qs, {u"getwindowgeometry"_qs, QString::number(id.toULongLong(nullptr, 16))});
            same = now == last ? same + 1 : 0;
            last = now;
            QThread::msleep(100);
        }
    }
    // The active window as a number (xdotool prints it in decimal, wmctrl in hex).
    static qulonglong activeWindow() { return run(u"xdotool"_qs, {u"getactivewindow"_qs}).toULongLong(); }
    void screenshot(const QString& name) {
        const QString dir = test::screenshotDirectory();
        QDir().mkpath(dir);
        run(u"import"_qs, {u"-window"_qs, u"root"_qs, dir + u"/"_qs + name + u".png"_qs});
    }

    QString home;
    QProcessEnvironment environment;
    QProcess sessionBus;
    QString sessionBusAddress;
    QProcess app;
    QString m_wmctrl;
};

} // namespace tolvan::test
