// The real app, started as a user would start it, on the run's X display (scripts/with-x11, openbox).
#include "platform/BundleInfo.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

namespace tolvan {
namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

// Runs the built `tolvan` with a fresh home and an environment without XDG base-directory variables, as a new
// user's login gives it; the test may add variables before launch().
class AppProcessTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            GTEST_SKIP() << "no X display could be started for the app";
        m_wmctrl = QStandardPaths::findExecutable(u"wmctrl"_qs);
        if (m_wmctrl.isEmpty())
            GTEST_SKIP() << "wmctrl is not installed (scripts/install-deps installs it)";
        home = test::makeTempDirectory(u"app-home"_qs);
        environment = QProcessEnvironment::systemEnvironment();
        // The runtime folder stays: a login session has one (the test's own is private to it).
        for (const QString& name : environment.keys()) {
            if (name.startsWith(u"XDG_") && name != u"XDG_RUNTIME_DIR")
                environment.remove(name);
        }
        environment.remove(u"TOLVAN_APP_GROUP"_qs);
        environment.insert(u"HOME"_qs, home);
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000))
                app.kill();
            app.waitForFinished(2000);
        }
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
            << "no open database at " << database.toStdString();
    }

    void expectPrivateProfile(const QString& container) {
        EXPECT_EQ(modeOf(container), 0700u);
        for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs})
            EXPECT_EQ(modeOf(container + u"/Tolvan.sqlite"_qs + suffix), 0600u) << suffix.toStdString();
    }

    static QString identifier() { return BundleInfo::main().appGroupIdentifier(); }

    QString home;
    QProcessEnvironment environment;
    QProcess app;
    QString m_wmctrl;
};

TEST_F(AppProcessTest, aNewUserWithoutXdgVariablesGetsTheDatabaseInLocalShareAndNothingInLibrary) {
    launch();
    const QString container = home + u"/.local/share/"_qs + identifier();
    waitUntilReady(container);
    EXPECT_TRUE(QFileInfo(container + u"/Tolvan.sqlite"_qs).isFile());
    EXPECT_FALSE(QFileInfo::exists(home + u"/Library"_qs));
    expectPrivateProfile(container);
}

TEST_F(AppProcessTest, withXdgDataHomeSetTheDatabaseIsUnderIt) {
    const QString data = test::makeTempDirectory(u"app-data"_qs);
    environment.insert(u"XDG_DATA_HOME"_qs, data);
    launch();
    const QString container = data + u"/"_qs + identifier();
    waitUntilReady(container);
    EXPECT_TRUE(QFileInfo(container + u"/Tolvan.sqlite"_qs).isFile());
    EXPECT_FALSE(QFileInfo::exists(home + u"/.local/share/"_qs + identifier()));
    EXPECT_FALSE(QFileInfo::exists(home + u"/Library"_qs));
    expectPrivateProfile(container);
}

TEST_F(AppProcessTest, closingTheBoardWindowLeavesTheAppRunning) {
    launch();
    waitUntilReady(home + u"/.local/share/"_qs + identifier());
    QProcess::execute(m_wmctrl, {u"-c"_qs, u"Tolvan"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return !boardWindowListed(); }, 10000)) << "the window did not close";
    EXPECT_FALSE(app.waitForFinished(1500)) << "the app quit with its window";
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace
} // namespace tolvan
