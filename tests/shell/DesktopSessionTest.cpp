// The real app on the run's X display (scripts/with-x11, openbox), as a user's desktop sees it: its windows' class
// and icon, the status item as a strip where no tray runs and as a tray icon where one does.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace tolvan {
namespace {

QString output(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

class DesktopSessionTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            GTEST_SKIP() << "no X display could be started for the app";
        for (const char* tool : {"wmctrl", "xprop", "xwininfo", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        }
        home = test::makeTempDirectory(u"session-home"_qs);
        environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys()) {
            if (name.startsWith(u"XDG_") && name != u"XDG_RUNTIME_DIR")
                environment.remove(name);
        }
        environment.remove(u"TOLVAN_APP_GROUP"_qs);
        environment.insert(u"HOME"_qs, home);
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
        environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_qs, u"unix:path="_qs + home + u"/no-system-bus"_qs);
    }
    void TearDown() override {
        stop(app);
        stop(tray);
    }
    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }

    void launch() {
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(TOLVAN_APP), {});
        ASSERT_TRUE(app.waitForStarted(5000)) << app.errorString().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return !windowNamed(u"Tolvan"_qs).isEmpty(); }, 20000))
            << "the board window did not appear";
    }

    // The window manager's id ("0x…") of the managed window with exactly this name; empty when none.
    static QString windowNamed(const QString& name) {
        for (const QString& line : output(u"wmctrl"_qs, {u"-l"_qs}).split(u'\n')) {
            // id, desktop, host, then the name
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() >= 4 && parts.mid(3).join(u' ') == name)
                return parts[0];
        }
        return {};
    }
    // The desktop column of wmctrl for the window (-1: every desktop).
    static QString desktopOf(const QString& id) {
        for (const QString& line : output(u"wmctrl"_qs, {u"-l"_qs}).split(u'\n')) {
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() >= 2 && parts[0] == id)
                return parts[1];
        }
        return {};
    }
    static QString property(const QString& id, const QString& name) {
        return output(u"xprop"_qs, {u"-id"_qs, id, name});
    }
    // The window's frame-free geometry on the root window.
    static QRect geometry(const QString& id) {
        const QString info = output(u"xwininfo"_qs, {u"-id"_qs, id});
        const auto value = [&](const char* label) {
            const QRegularExpression pattern(QString::fromLatin1(label) + u":\\s+(-?\\d+)"_qs);
            return pattern.match(info).captured(1).toInt();
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
    }
    static QSize screenSize() {
        const QString info = output(u"xwininfo"_qs, {u"-root"_qs});
        const QRegularExpression w(u"Width:\\s+(\\d+)"_qs), h(u"Height:\\s+(\\d+)"_qs);
        return {w.match(info).captured(1).toInt(), h.match(info).captured(1).toInt()};
    }

    QString home;
    QProcessEnvironment environment;
    QProcess app;
    QProcess tray;
};

TEST_F(DesktopSessionTest, theBoardWindowCarriesTheClassAndIconOfTheDesktopFile) {
    launch();
    const QString board = windowNamed(u"Tolvan"_qs);
    // The class is the .desktop file's StartupWMClass.
    EXPECT_EQ(property(board, u"WM_CLASS"_qs), u"WM_CLASS(STRING) = \"tolvan\", \"Tolvan\""_qs);
    EXPECT_TRUE(property(board, u"_NET_WM_ICON"_qs).contains(u"Icon ("_qs)) << "the window has no icon";
}

TEST_F(DesktopSessionTest, withoutATrayTheStripStandsAtTheTopRightOnEveryDesktopAboveAndOutOfTheTaskBar) {
    launch();
    QString strip;
    ASSERT_TRUE(test::waitUntil([&] { return !(strip = windowNamed(u"Status item"_qs)).isEmpty(); }, 5000))
        << "no status strip";
    EXPECT_EQ(desktopOf(strip), u"-1"_qs);
    const QString states = property(strip, u"_NET_WM_STATE"_qs);
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(states.contains(QString::fromLatin1(state))) << states.toStdString();
    // Frameless: the window manager draws nothing around it.
    EXPECT_TRUE(property(strip, u"_NET_FRAME_EXTENTS"_qs).contains(u"0, 0, 0, 0"_qs))
        << property(strip, u"_NET_FRAME_EXTENTS"_qs).toStdString();
    const QRect frame = geometry(strip);
    EXPECT_EQ(frame.right() + 1, screenSize().width());
    EXPECT_EQ(frame.top(), 0);
    // It took no focus: the board window keeps it.
    EXPECT_EQ(output(u"xdotool"_qs, {u"getactivewindow"_qs}).toULongLong(),
              windowNamed(u"Tolvan"_qs).toULongLong(nullptr, 16));
}

TEST_F(DesktopSessionTest, whereATrayRunsTheItemIsATrayIconAndNoStripAppears) {
    const QString trayer = QStandardPaths::findExecutable(u"trayer"_qs);
    if (trayer.isEmpty())
        GTEST_SKIP() << "trayer is not installed (scripts/install-deps installs it)";
    tray.setProcessEnvironment(environment);
    tray.start(trayer, {u"--edge"_qs, u"top"_qs, u"--align"_qs, u"right"_qs, u"--widthtype"_qs, u"request"_qs,
                        u"--height"_qs, u"24"_qs, u"--SetDockType"_qs, u"true"_qs});
    ASSERT_TRUE(tray.waitForStarted(5000));
    QString panel;
    ASSERT_TRUE(test::waitUntil([&] { return !(panel = windowNamed(u"panel"_qs)).isEmpty(); }, 5000))
        << "the tray did not come up";
    QThread::msleep(500); // the tray takes its selection once its panel is mapped

    launch();
    // The panel holds a window of the app: the docked icon.
    const auto docked = [&] {
        const QString tree = output(u"xwininfo"_qs, {u"-tree"_qs, u"-id"_qs, panel});
        for (const QString& id : output(u"xdotool"_qs, {u"search"_qs, u"--class"_qs, u"tolvan"_qs}).split(u'\n')) {
            if (!id.isEmpty() && tree.contains(u"0x"_qs + QString::number(id.toULongLong(), 16) + u' '))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(test::waitUntil(docked, 5000)) << "no icon docked in the tray";
    QThread::msleep(300);
    EXPECT_TRUE(windowNamed(u"Status item"_qs).isEmpty()) << "a strip appeared beside the tray icon";
}

} // namespace
} // namespace tolvan
