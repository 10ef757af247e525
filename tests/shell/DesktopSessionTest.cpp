// The real app on the run's X display (scripts/with-x11, openbox), as a user's desktop sees it: its windows' class
// and icon, the status item as a strip where no tray runs and as a tray icon where one does.
#include "AppProcessFixture.h"
#include "base/Text.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/X11SpaceProvider.h"
#include "platform/Defaults.h"
#include "store/CardRepository.h"
#include "store/TimeSessionRepository.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"
#include "support/X11Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <functional>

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
        environment = test::newUserEnvironment(home);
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

    // Presses keys in the active window, as a user does.
    static void press(const QString& keys) { output(u"xdotool"_qs, {u"key"_qs, u"--clearmodifiers"_qs, keys}); }
    static void type(const QString& text) {
        output(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"10"_qs, u"--clearmodifiers"_qs, text});
    }
    static void activate(const QString& id) {
        output(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, QString::number(id.toULongLong(nullptr, 16))});
    }
    static QString activeName() { return output(u"xdotool"_qs, {u"getactivewindow"_qs, u"getwindowname"_qs}); }
    // The managed window whose name starts with the text; empty when none.
    static QString windowStartingWith(const QString& prefix) {
        for (const QString& line : output(u"wmctrl"_qs, {u"-l"_qs}).split(u'\n')) {
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() >= 4 && parts.mid(3).join(u' ').startsWith(prefix))
                return parts[0];
        }
        return {};
    }
    void screenshot(const QString& name) {
        const QString dir = test::screenshotDirectory();
        QDir().mkpath(dir);
        output(u"import"_qs, {u"-window"_qs, u"root"_qs, dir + u"/session-"_qs + name + u".png"_qs});
    }

    // File > Add Folder… (Ctrl+O): the chooser, where the path is typed and Return accepts it; waits for the card.
    void addFolder(const QString& board, const QString& folder) {
        // The item is enabled once start-up has built the board (the database file comes a little earlier, more so in
        // the sanitizer build), and a disabled item swallows its key: pressed again, as a user would, until the
        // chooser opens.
        QString chooser;
        for (int attempt = 0; attempt < 10 && chooser.isEmpty(); ++attempt) {
            activate(board);
            press(u"ctrl+o"_qs);
            test::waitUntil([&] { return !(chooser = windowStartingWith(u"Add"_qs)).isEmpty(); }, 1500);
        }
        ASSERT_FALSE(chooser.isEmpty()) << "no folder chooser";
        type(folder);
        press(u"Return"_qs);
        // A completion list open over the name field takes the first Return.
        if (!test::waitUntil([&] { return windowStartingWith(u"Add"_qs).isEmpty(); }, 1500))
            press(u"Return"_qs);
        ASSERT_TRUE(test::waitUntil([&] { return query(u"SELECT status FROM cards"_qs) == u"not_started"_qs; }, 10000))
            << "no card in Not Started: " << query(u"SELECT display_path, status FROM cards"_qs).toStdString();
    }

    // The desktop openbox shows now, 0-based.
    static int currentDesktop() {
        for (const QString& line : output(u"wmctrl"_qs, {u"-d"_qs}).split(u'\n')) {
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() >= 2 && parts[1] == u"*"_qs)
                return parts[0].toInt();
        }
        return -1;
    }
    // Shows that desktop with the board window on it, in front.
    static void showDesktopWithBoard(int desktop, const QString& board) {
        output(u"wmctrl"_qs, {u"-s"_qs, QString::number(desktop)});
        test::waitUntil([&] { return currentDesktop() == desktop; }, 3000);
        output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, board, u"-t"_qs, QString::number(desktop)});
        test::waitUntil([&] { return desktopOf(board) == QString::number(desktop); }, 3000);
        activate(board);
    }
    // Opens the first card's menu with a right click on its face and chooses the entry so many places above its
    // last one ("Remove from Board…" is last, under the Status, Priority and Project submenus).
    void chooseInFirstCardMenu(const QString& board, int placesAboveLast, const QString& shot) {
        // The first face lies under the menu bar, the board's top bar and its column header.
        const QRect frame = geometry(board);
        output(u"xdotool"_qs, {u"mousemove"_qs, QString::number(frame.x() + 110), QString::number(frame.y() + 150),
                               u"click"_qs, u"3"_qs});
        QThread::msleep(600);
        screenshot(shot);
        for (int i = 0; i <= placesAboveLast; ++i)
            press(u"Up"_qs);
        press(u"Return"_qs);
    }
    // The bindings stored in the app's standard defaults.
    QList<WorkspaceBinding> storedBindings() const {
        const Defaults defaults(home + u"/.config/Tolvan/io.quorvast.Tolvan.json"_qs);
        return WorkspaceBindings::decode(defaults.dataValue(WorkspaceBindings::defaultsKey).value_or(QByteArray()));
    }

    QString databasePath() const {
        return home + u"/.local/share/Tolvan/Tolvan.sqlite"_qs;
    }
    // One query against the running app's database, read-only (the app keeps writing meanwhile).
    QString query(const QString& sql) const { return output(u"sqlite3"_qs, {u"-readonly"_qs, databasePath(), sql}); }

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

TEST_F(DesktopSessionTest, theMenuShortcutsWorkFromEveryWindowOfTheApp) {
    launch();
    const QString board = windowNamed(u"Tolvan"_qs);
    activate(board);
    // View > Analytics (Ctrl+Shift+1) from the board window.
    press(u"ctrl+shift+1"_qs);
    QString analytics;
    ASSERT_TRUE(test::waitUntil([&] { return !(analytics = windowStartingWith(u"Analytics"_qs)).isEmpty(); }, 5000))
        << "Ctrl+Shift+1 opened no Analytics window";
    // View > Diagnostics (Ctrl+Shift+D) from the Analytics window, which has no menu bar of its own, with the board
    // window closed.
    output(u"wmctrl"_qs, {u"-i"_qs, u"-c"_qs, board});
    ASSERT_TRUE(test::waitUntil([&] { return windowNamed(u"Tolvan"_qs).isEmpty(); }, 5000)) << "the board stayed";
    activate(analytics);
    ASSERT_TRUE(activeName().startsWith(u"Analytics"_qs)) << activeName().toStdString();
    press(u"ctrl+shift+d"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return !windowStartingWith(u"Tolvan Diagnostics"_qs).isEmpty(); }, 5000))
        << "Ctrl+Shift+D did nothing in the Analytics window";
    // File > Quit (Ctrl+Q) from there too.
    activate(analytics);
    press(u"ctrl+q"_qs);
    ASSERT_TRUE(app.waitForFinished(10000)) << "Ctrl+Q did not quit from the Analytics window";
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(DesktopSessionTest, aFirstSessionAddsAFolderMovesItTimesItRatesItAndQuits) {
    if (QStandardPaths::findExecutable(u"sqlite3"_qs).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/install-deps installs it)";
    const QString folder = home + u"/Projects/Alpha"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    launch();
    const QString board = windowNamed(u"Tolvan"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(databasePath() + u"-wal"_qs); }, 20000));
    QString strip;
    ASSERT_TRUE(test::waitUntil([&] { return !(strip = windowNamed(u"Status item"_qs)).isEmpty(); }, 5000));
    const int glyphWidth = geometry(strip).width();
    activate(board);

    ASSERT_NO_FATAL_FAILURE(addFolder(board, folder));
    EXPECT_EQ(query(u"SELECT display_path FROM cards"_qs), folder);
    screenshot(u"added"_qs);

    // Card > Move to Column Right by its second shortcut (Ctrl+Alt+Right, which this window manager leaves to the
    // app) moves the new card, which is selected, to In Progress.
    activate(board);
    press(u"ctrl+alt+Right"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return query(u"SELECT status FROM cards"_qs) == u"in_progress"_qs; }, 10000))
        << query(u"SELECT status FROM cards"_qs).toStdString();

    // Timer > Start Timer on Selected Card (Ctrl+Shift+T): the length is asked; Return takes the default.
    press(u"ctrl+shift+t"_qs);
    const auto openSessions = [&] { return query(u"SELECT COUNT(*) FROM time_sessions WHERE ended_at IS NULL"_qs); };
    if (!test::waitUntil([&] { return openSessions() == u"1"_qs; }, 1500)) {
        press(u"Return"_qs);
        ASSERT_TRUE(test::waitUntil([&] { return openSessions() == u"1"_qs; }, 10000)) << "focus did not start";
    }
    // The strip shows the running title: the card's name and the clock.
    EXPECT_TRUE(test::waitUntil([&] { return geometry(strip).width() > glyphWidth + 60; }, 5000))
        << "the strip did not grow with the title: " << geometry(strip).width();
    EXPECT_EQ(desktopOf(strip), u"-1"_qs);
    screenshot(u"focus-running"_qs);

    // Timer > Stop Timer (Ctrl+Shift+.) ends it and the focus panel asks for the rating.
    QThread::msleep(1200); // a session of a second or more
    activate(board);
    press(u"ctrl+shift+period"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return openSessions() == u"0"_qs; }, 10000)) << "focus did not stop";
    QString panel;
    ASSERT_TRUE(test::waitUntil([&] { return !(panel = windowStartingWith(u"Focus"_qs)).isEmpty(); }, 5000))
        << "no rating";
    QThread::msleep(1000); // clicks right after the rating appears are ignored
    screenshot(u"rating"_qs);
    // The moods sit in one row just below the middle of the panel; "OK" is the middle one.
    const QRect frame = geometry(panel);
    output(u"xdotool"_qs, {u"mousemove"_qs, QString::number(frame.center().x()),
                           QString::number(frame.center().y() + 35), u"click"_qs, u"1"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return query(u"SELECT mood FROM time_sessions"_qs) == u"ok"_qs; }, 5000))
        << "the rating was not stored: " << query(u"SELECT mood FROM time_sessions"_qs).toStdString();

    // File > Quit (Ctrl+Q).
    activate(board);
    press(u"ctrl+q"_qs);
    ASSERT_TRUE(app.waitForFinished(10000)) << "the app did not quit";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    // What the session left in the database.
    auto connection = test::openStoreFile(databasePath());
    const auto cards = CardRepository::cards(*connection);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].displayPath, folder);
    EXPECT_EQ(cards[0].displayName, u"Alpha"_qs);
    EXPECT_EQ(cards[0].status, CardStatus::inProgress);
    const auto sessions = TimeSessionRepository::allSessions(*connection);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].cardID, cards[0].id);
    EXPECT_EQ(sessions[0].source, TimeSession::Source::manual);
    ASSERT_TRUE(sessions[0].endedAt);
    EXPECT_GE(sessions[0].startedAt.secsTo(*sessions[0].endedAt), 1);
    EXPECT_EQ(sessions[0].targetSeconds, 1500);
    EXPECT_EQ(sessions[0].mood, Mood::ok);
}

// Without a tray the strip is a dock: it keeps the band at the top of the screen over its width free, so a maximized
// board window leaves it clear, and the strip stays at the very top.
TEST_F(DesktopSessionTest, theStripIsADockWhoseBandAMaximizedWindowLeavesFree) {
    launch();
    QString strip;
    ASSERT_TRUE(test::waitUntil([&] { return !(strip = windowNamed(u"Status item"_qs)).isEmpty(); }, 5000));
    EXPECT_TRUE(property(strip, u"_NET_WM_WINDOW_TYPE"_qs).contains(u"_NET_WM_WINDOW_TYPE_DOCK"_qs))
        << property(strip, u"_NET_WM_WINDOW_TYPE"_qs).toStdString();
    // The band follows the strip's width, which changes with its title.
    QRect band;
    QString expected;
    const bool followed = test::waitUntil(
        [&] {
            band = geometry(strip);
            expected =
                u"_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, %1, 0, 0, 0, 0, 0, %2, %3, 0, 0"_qs.arg(band.bottom() + 1)
                    .arg(band.left())
                    .arg(band.right());
            return property(strip, u"_NET_WM_STRUT_PARTIAL"_qs) == expected;
        },
        5000);
    EXPECT_TRUE(followed) << property(strip, u"_NET_WM_STRUT_PARTIAL"_qs).toStdString() << " for "
                          << expected.toStdString();
    EXPECT_EQ(band.top(), 0);
    EXPECT_EQ(band.right() + 1, screenSize().width());

    const QString board = windowNamed(u"Tolvan"_qs);
    output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, board, u"-b"_qs, u"add,maximized_vert,maximized_horz"_qs});
    const auto frameTop = [&] {
        // The top of the window manager's frame: the window's own top less the frame's title bar.
        const QStringList extents = property(board, u"_NET_FRAME_EXTENTS"_qs).section(u'=', 1).split(u',');
        return geometry(board).top() - (extents.size() == 4 ? extents[2].trimmed().toInt() : 0);
    };
    ASSERT_TRUE(test::waitUntil(
        [&] { return property(board, u"_NET_WM_STATE"_qs).contains(u"_NET_WM_STATE_MAXIMIZED_HORZ"_qs); }, 5000));
    QThread::msleep(500);
    EXPECT_GE(frameTop(), band.bottom() + 1) << "the maximized window covers the strip";
    EXPECT_EQ(geometry(strip).top(), 0) << "the strip moved under its own band";
    screenshot(u"strip-beside-maximized"_qs);
}

// The board window on another desktop comes to the desktop the user is on and takes the keyboard: by the strip's
// "Show Board", and by a second launch, which hands over the time of its startup notification.
TEST_F(DesktopSessionTest, theStripsShowBoardAndASecondLaunchBringTheBoardFromAnotherDesktop) {
    launch();
    QString strip;
    ASSERT_TRUE(test::waitUntil([&] { return !(strip = windowNamed(u"Status item"_qs)).isEmpty(); }, 5000));
    const QString board = windowNamed(u"Tolvan"_qs);
    const qulonglong boardNumber = board.toULongLong(nullptr, 16);
    const auto active = [] { return output(u"xdotool"_qs, {u"getactivewindow"_qs}).toULongLong(); };

    // The user goes to the second desktop; the board stays on the first.
    output(u"wmctrl"_qs, {u"-s"_qs, u"1"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return currentDesktop() == 1; }, 3000));
    ASSERT_EQ(desktopOf(board), u"0"_qs);
    // The strip's menu: "Show Board" is its first item (a left click opens the desktop switcher).
    const QRect band = geometry(strip);
    output(u"xdotool"_qs, {u"mousemove"_qs, QString::number(band.center().x()), QString::number(band.center().y()),
                           u"click"_qs, u"3"_qs});
    QThread::msleep(400);
    press(u"Down"_qs);
    press(u"Return"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return desktopOf(board) == u"1"_qs; }, 5000))
        << "the board stayed on desktop " << desktopOf(board).toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return active() == boardNumber; }, 5000)) << "the board was not activated";
    EXPECT_EQ(currentDesktop(), 1);

    // To the third desktop, then a second launch with its startup notification's id.
    output(u"wmctrl"_qs, {u"-s"_qs, u"2"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return currentDesktop() == 2; }, 3000));
    test::XClient client;
    ASSERT_TRUE(client.isOpen());
    QProcessEnvironment launching = environment;
    launching.insert(u"DESKTOP_STARTUP_ID"_qs, u"test-launch_TIME%1"_qs.arg(client.serverTime()));
    QProcess second;
    second.setProcessEnvironment(launching);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TOLVAN_APP), {});
    ASSERT_TRUE(second.waitForFinished(5000)) << "the second launch kept running";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return desktopOf(board) == u"2"_qs; }, 5000))
        << "the board stayed on desktop " << desktopOf(board).toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return active() == boardNumber; }, 5000)) << "the board was not activated";
    EXPECT_EQ(currentDesktop(), 2);
    screenshot(u"board-brought-to-desktop-3"_qs);
}

// A click on the strip opens the desktop switcher under it, where typing lands in the search; a digit or a found
// desktop switches and closes it; a click in another client's window, on the desktop's background or in the board
// window closes it, one inside does not; a click on the strip while it is open closes it once.
TEST_F(DesktopSessionTest, theStripOpensTheSwitcherWhichTakesTheKeyboardAndClosesOnClicksElsewhere) {
    launch();
    QString strip;
    ASSERT_TRUE(test::waitUntil([&] { return !(strip = windowNamed(u"Status item"_qs)).isEmpty(); }, 5000));
    const QString board = windowNamed(u"Tolvan"_qs);
    // The start-up builds the switcher with the board, right after the store has opened.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(databasePath() + u"-wal"_qs); }, 20000));
    const QRect band = geometry(strip);
    const auto click = [](QPoint at, int button = 1) {
        output(u"xdotool"_qs, {u"mousemove"_qs, QString::number(at.x()), QString::number(at.y()), u"click"_qs,
                               QString::number(button)});
    };
    const auto panelShown = [] { return !windowNamed(u"Workspaces"_qs).isEmpty(); };
    const auto active = [] { return output(u"xdotool"_qs, {u"getactivewindow"_qs}).toULongLong(); };
    const auto open = [&] {
        activate(board);
        click(band.center());
        return test::waitUntil(panelShown, 5000);
    };

    // Until the switcher is built a click brings the board forward: clicked again, as a user would.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        activate(board);
        click(band.center());
        opened = test::waitUntil(panelShown, 2000);
    }
    ASSERT_TRUE(opened) << "the strip's click opened no switcher";
    const QString panel = windowNamed(u"Workspaces"_qs);
    const QRect frame = geometry(panel);
    EXPECT_EQ(frame.top(), band.bottom() + 1 + 4);
    EXPECT_LE(frame.right() + 1, screenSize().width() - 4);
    EXPECT_EQ(desktopOf(panel), u"-1"_qs);
    const QString states = property(panel, u"_NET_WM_STATE"_qs);
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(states.contains(QString::fromLatin1(state))) << states.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return active() == panel.toULongLong(nullptr, 16); }, 3000))
        << "the panel did not take the keyboard";
    screenshot(u"switcher-open"_qs);

    // Typed text is searched; Return takes the desktop found.
    type(u"Desktop 2"_qs);
    QThread::msleep(300);
    screenshot(u"switcher-search"_qs);
    press(u"Return"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return currentDesktop() == 1; }, 5000)) << "on desktop " << currentDesktop();
    EXPECT_TRUE(test::waitUntil([&] { return !panelShown(); }, 3000)) << "the panel stayed after the switch";

    // The digit 3 with an empty search: the third desktop.
    showDesktopWithBoard(0, board);
    ASSERT_TRUE(open());
    press(u"3"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return currentDesktop() == 2; }, 5000)) << "on desktop " << currentDesktop();
    EXPECT_TRUE(test::waitUntil([&] { return !panelShown(); }, 3000));
    showDesktopWithBoard(0, board);

    // A click inside leaves it open; a click in the board window closes it.
    ASSERT_TRUE(open());
    click(QPoint(frame.center().x(), frame.top() + 60));
    QThread::msleep(500);
    EXPECT_TRUE(panelShown()) << "a click inside closed the panel";
    const QRect boardFrame = geometry(board);
    click(QPoint(boardFrame.left() + 200, boardFrame.center().y()));
    EXPECT_TRUE(test::waitUntil([&] { return !panelShown(); }, 3000)) << "a click in the board kept the panel";

    // A click in another client's window, and one on the desktop's background, close it.
    test::XClient other;
    ASSERT_TRUE(other.isOpen());
    const xcb_window_t window = other.createWindow();
    xcb_change_property(other.connection(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 12,
                        "Other client");
    other.map(window);
    ASSERT_TRUE(test::waitUntil([&] { return !windowNamed(u"Other client"_qs).isEmpty(); }, 3000));
    const QString otherID = windowNamed(u"Other client"_qs);
    output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, otherID, u"-e"_qs, u"0,100,600,200,120"_qs});
    QThread::msleep(300);
    ASSERT_TRUE(open());
    click(geometry(otherID).center());
    EXPECT_TRUE(test::waitUntil([&] { return !panelShown(); }, 3000)) << "a click in another client kept the panel";
    ASSERT_TRUE(open());
    click(QPoint(10, screenSize().height() - 10));
    EXPECT_TRUE(test::waitUntil([&] { return !panelShown(); }, 3000)) << "a click on the background kept the panel";

    // A click on the strip while it is open closes it, and it stays closed.
    ASSERT_TRUE(open());
    QThread::msleep(300);
    click(band.center());
    EXPECT_TRUE(test::waitUntil([&] { return !panelShown(); }, 3000)) << "the strip's click kept the panel";
    QThread::msleep(700);
    EXPECT_FALSE(panelShown()) << "the panel opened again";
}

// The board window opens again where the user left it, at the size they gave it, and maximized when it was.
TEST_F(DesktopSessionTest, theBoardWindowsFrameIsKeptAcrossLaunches) {
    launch();
    QString board = windowNamed(u"Tolvan"_qs);
    // Right after start-up the app still fits its window into the work area once the status strip's band is
    // known; a request sent before that may be overtaken by it.
    for (int poll = 0, same = 0; poll < 50 && same < 5; ++poll) {
        const QRect before = geometry(board);
        QThread::msleep(100);
        same = geometry(board) == before ? same + 1 : 0;
    }
    output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, board, u"-e"_qs, u"0,90,70,1000,600"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return geometry(board).size() == QSize(1000, 600); }, 5000))
        << geometry(board).width() << "x" << geometry(board).height();
    QThread::msleep(300);
    const QRect left = geometry(board);
    activate(board);
    press(u"ctrl+q"_qs);
    ASSERT_TRUE(app.waitForFinished(10000)) << "the app did not quit";

    launch();
    board = windowNamed(u"Tolvan"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return geometry(board) == left; }, 5000))
        << geometry(board).x() << "," << geometry(board).y() << " " << geometry(board).width() << "x"
        << geometry(board).height();

    output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, board, u"-b"_qs, u"add,maximized_vert,maximized_horz"_qs});
    ASSERT_TRUE(test::waitUntil(
        [&] { return property(board, u"_NET_WM_STATE"_qs).contains(u"_NET_WM_STATE_MAXIMIZED_HORZ"_qs); }, 5000));
    activate(board);
    press(u"ctrl+q"_qs);
    ASSERT_TRUE(app.waitForFinished(10000)) << "the app did not quit";
    launch();
    board = windowNamed(u"Tolvan"_qs);
    EXPECT_TRUE(test::waitUntil(
        [&] { return property(board, u"_NET_WM_STATE"_qs).contains(u"_NET_WM_STATE_MAXIMIZED_HORZ"_qs); }, 5000))
        << property(board, u"_NET_WM_STATE"_qs).toStdString();
}

// A first launch with a large font (set for KDE's Qt, or as a font resolution that scales the whole window) on a 1280
// by 800 screen: the board window opens inside the work area the strip leaves, and shrunk as far as it goes it
// still lies inside it.
TEST_F(DesktopSessionTest, atALargeFontTheFirstLaunchAndTheSmallestWindowStayInsideTheWorkArea) {
    const auto workArea = [] {
        const QStringList values = output(u"xprop"_qs, {u"-root"_qs, u"_NET_WORKAREA"_qs}).section(u'=', 1).split(u',');
        return values.size() >= 4 ? QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt())
                                  : QRect();
    };
    for (const bool scaledWindow : {false, true}) {
        SCOPED_TRACE(scaledWindow ? "QT_FONT_DPI=144" : "a KDE font of 14.625 points");
        stop(app);
        home = test::makeTempDirectory(u"session-home"_qs);
        environment = test::newUserEnvironment(home);
        if (scaledWindow) {
            environment.insert(u"QT_FONT_DPI"_qs, u"144"_qs);
        } else {
            environment.insert(u"XDG_CURRENT_DESKTOP"_qs, u"KDE"_qs);
            environment.insert(u"KDE_SESSION_VERSION"_qs, u"5"_qs);
            ASSERT_TRUE(QDir().mkpath(home + u"/.config"_qs));
            QFile globals(home + u"/.config/kdeglobals"_qs);
            ASSERT_TRUE(globals.open(QIODevice::WriteOnly));
            globals.write("[General]\nfont=Sans Serif,14.625,-1,5,50,0,0,0,0,0\n");
        }
        launch();
        const QString board = windowNamed(u"Tolvan"_qs);
        ASSERT_TRUE(test::waitUntil([&] { return !windowNamed(u"Status item"_qs).isEmpty(); }, 5000));
        // The whole frame, title bar and borders included.
        const auto frame = [&] {
            const QStringList extents = property(board, u"_NET_FRAME_EXTENTS"_qs).section(u'=', 1).split(u',');
            const QRect inside = geometry(board);
            if (extents.size() != 4)
                return inside;
            return inside.marginsAdded(QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                                                extents[1].trimmed().toInt(), extents[3].trimmed().toInt()));
        };
        const auto describe = [&] {
            const QRect f = frame();
            const QRect area = workArea();
            return u"frame %1,%2 %3x%4 in %5,%6 %7x%8"_qs.arg(f.x())
                .arg(f.y())
                .arg(f.width())
                .arg(f.height())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height())
                .toStdString();
        };
        // Once the strip has taken its band.
        EXPECT_TRUE(test::waitUntil([&] { return workArea().top() > 0 && workArea().contains(frame()); }, 8000))
            << describe();
        screenshot(scaledWindow ? u"first-launch-at-font-dpi-144"_qs : u"first-launch-at-kde-font-1.5x"_qs);

        output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, board, u"-e"_qs, u"0,-1,-1,100,100"_qs});
        QThread::msleep(800);
        EXPECT_TRUE(workArea().contains(frame())) << describe();
        EXPECT_GT(geometry(board).width(), 100);
        screenshot(scaledWindow ? u"smallest-at-font-dpi-144"_qs : u"smallest-at-kde-font-1.5x"_qs);
    }
}

// Under openbox's stock key bindings Ctrl+Alt+arrows switch desktops and never reach the app; the card moves
// shown in the menu, Ctrl+Shift+arrows, do.
TEST_F(DesktopSessionTest, underTheStockKeyBindingsCtrlShiftArrowsMoveTheCard) {
    const QString stock = u"/etc/xdg/openbox/rc.xml"_qs;
    if (qEnvironmentVariable("TOLVAN_X11_WM") != u"openbox"_qs || !QFileInfo::exists(stock))
        GTEST_SKIP() << "openbox with its stock configuration is not installed";
    if (QStandardPaths::findExecutable(u"sqlite3"_qs).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/install-deps installs it)";
    // The run's window manager is replaced by one with the stock bindings, and put back afterwards.
    const QString ownConfig = home + u"/openbox-rc.xml"_qs;
    {
        QFile file(ownConfig);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<openbox_config "
                   "xmlns=\"http://openbox.org/3.4/rc\"><desktops><number>4</number><firstdesk>1</firstdesk>"
                   "<popupTime>0</popupTime></desktops></openbox_config>\n");
    }
    const auto replaceWindowManager = [](const QString& config) {
        QProcess::startDetached(u"openbox"_qs, {u"--replace"_qs, u"--config-file"_qs, config});
        QThread::msleep(1000);
    };
    replaceWindowManager(stock);
    struct PutBack {
        std::function<void()> run;
        ~PutBack() { run(); }
    } putBack{[&] { replaceWindowManager(ownConfig); }};

    const QString folder = home + u"/Projects/Beta"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    launch();
    const QString board = windowNamed(u"Tolvan"_qs);
    ASSERT_NO_FATAL_FAILURE(addFolder(board, folder));

    // Ctrl+Alt+Right goes to the next desktop; the card stays where it is.
    activate(board);
    const int before = currentDesktop();
    press(u"ctrl+alt+Right"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return currentDesktop() != before; }, 3000))
        << "the stock bindings did not switch desktops: " << currentDesktop();
    QThread::msleep(300);
    EXPECT_EQ(query(u"SELECT status FROM cards"_qs), u"not_started"_qs);
    press(u"ctrl+alt+Left"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return currentDesktop() == before; }, 3000));

    // Ctrl+Shift+Right, as the Card menu shows it, moves the selected card to In Progress.
    activate(board);
    press(u"ctrl+shift+Right"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return query(u"SELECT status FROM cards"_qs) == u"in_progress"_qs; }, 10000))
        << query(u"SELECT status FROM cards"_qs).toStdString();
    screenshot(u"stock-bindings-moved"_qs);
}

TEST_F(DesktopSessionTest, aCardAssignedOnTheSecondDesktopIsOfferedThatDesktopFromTheFirstAndKeepsItAfterARestart) {
    if (QStandardPaths::findExecutable(u"sqlite3"_qs).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/install-deps installs it)";
    const QString folder = home + u"/Projects/Alpha"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    launch();
    const QString board = windowNamed(u"Tolvan"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(databasePath() + u"-wal"_qs); }, 20000));
    addFolder(board, folder);
    const QString cardID = query(u"SELECT id FROM cards"_qs);

    // On the second desktop: "Assign to This Desktop", the entry right above the three submenus.
    showDesktopWithBoard(1, board);
    chooseInFirstCardMenu(board, 4, u"menu-unbound"_qs);
    const QList<WorkspaceBinding> expected{{cardID, X11SpaceProvider::desktopUUID(1), {}}};
    const auto boundCards = [&] {
        QList<WorkspaceBinding> bindings = storedBindings();
        for (WorkspaceBinding& binding : bindings)
            binding.boundAt = {};
        return bindings;
    };
    ASSERT_TRUE(test::waitUntil([&] { return boundCards() == expected; }, 5000))
        << "the binding was not stored: " << boundCards().size();

    // From the first desktop the menu offers the card's desktop: "Go to This Card's Desktop", above "Reassign to
    // This Desktop" and "Unassign from Desktop", goes there.
    showDesktopWithBoard(0, board);
    chooseInFirstCardMenu(board, 6, u"menu-elsewhere"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return currentDesktop() == 1; }, 5000)) << "still on " << currentDesktop();

    // A restart keeps it: on its desktop the menu reads "Assigned to this desktop" (a line that cannot be chosen)
    // above "Unassign from Desktop", which unassigns it.
    stop(app);
    launch();
    const QString again = windowNamed(u"Tolvan"_qs);
    showDesktopWithBoard(1, again);
    QThread::msleep(1500); // the first load shows the card
    EXPECT_EQ(boundCards(), expected);
    chooseInFirstCardMenu(again, 4, u"menu-here"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return storedBindings().isEmpty(); }, 5000)) << "still bound";
}

TEST_F(DesktopSessionTest, onItsDesktopACardCollectsOneAutomaticSessionFromArrivalToDeparture) {
    if (QStandardPaths::findExecutable(u"sqlite3"_qs).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/install-deps installs it)";
    const QString folder = home + u"/Projects/Alpha"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    launch();
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(databasePath() + u"-wal"_qs); }, 20000));
    addFolder(windowNamed(u"Tolvan"_qs), folder);
    const QString cardID = query(u"SELECT id FROM cards"_qs);
    showDesktopWithBoard(1, windowNamed(u"Tolvan"_qs));
    chooseInFirstCardMenu(windowNamed(u"Tolvan"_qs), 4, u"assign-for-timing"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return storedBindings().size() == 1; }, 5000));
    output(u"wmctrl"_qs, {u"-s"_qs, u"0"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return currentDesktop() == 0; }, 3000));

    // A fresh start on the first desktop: what the assignment recorded is behind us, and the start-up's resume
    // counts only input that comes after it.
    stop(app);
    launch();
    QThread::msleep(2000);
    const auto sessions = [&] {
        return query(u"SELECT card_id || ' ' || started_at || ' ' || IFNULL(ended_at, '-') FROM time_sessions "
                     "WHERE source = 'auto' ORDER BY started_at"_qs)
            .split(u'\n', Qt::SkipEmptyParts);
    };
    const qsizetype before = sessions().size();
    press(u"shift"_qs);
    const qint64 arrived = QDateTime::currentSecsSinceEpoch();
    output(u"wmctrl"_qs, {u"-s"_qs, u"1"_qs});
    QThread::msleep(2000);
    const qint64 left = QDateTime::currentSecsSinceEpoch();
    output(u"wmctrl"_qs, {u"-s"_qs, u"0"_qs});
    ASSERT_TRUE(
        test::waitUntil([&] { return sessions().size() == before + 1 && !sessions().last().endsWith(u"-"_qs); }, 5000))
        << sessions().join(u"; "_qs).toStdString();
    const QStringList fields = sessions().last().split(u' ');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], cardID);
    EXPECT_LE(std::abs(fields[1].toLongLong() - arrived), 1) << fields[1].toStdString() << " vs " << arrived;
    EXPECT_LE(std::abs(fields[2].toLongLong() - left), 1) << fields[2].toStdString() << " vs " << left;
}

// The label windows (three times as wide as high, under a third of the screen) with the desktop each is on.
QMap<QString, QString> labelWindows() {
    QMap<QString, QString> labels;
    for (const QString& line : output(u"wmctrl"_qs, {u"-lG"_qs}).split(u'\n')) {
        // id, desktop, x, y, width, height, host, then the name
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() < 7)
            continue;
        const int width = parts[4].toInt();
        const int height = parts[5].toInt();
        if (width > 200 && width < 800 && std::abs(width - 3 * height) <= 3)
            labels.insert(parts[0], parts[1]);
    }
    return labels;
}

TEST_F(DesktopSessionTest, eachDesktopWithACardCarriesOneClickThroughLabelThatStaysOnIt) {
    // Two cards bound to the second and the fourth desktop, left by an earlier run.
    QDir().mkpath(home + u"/.local/share/Tolvan"_qs);
    QStringList ids;
    {
        auto connection = test::openStoreFile(databasePath());
        const QDateTime made = QDateTime::currentDateTimeUtc().addDays(-1);
        for (const QString& name : {u"Alpha"_qs, u"Beta"_qs}) {
            const Card card(text::newIdentifier(), QByteArray("bookmark"), u"/cards/"_qs + name, name,
                            CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt, ids.size() + 1.0,
                            false, made, made);
            CardRepository::insertCard(*connection, card);
            ids.append(card.id);
        }
    }
    Defaults standard(home + u"/.config/Tolvan/io.quorvast.Tolvan.json"_qs);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(standard.setData(WorkspaceBindings::defaultsKey,
                                 WorkspaceBindings::encode({{ids[0], X11SpaceProvider::desktopUUID(1), now},
                                                            {ids[1], X11SpaceProvider::desktopUUID(3), now}})));
    launch();
    ASSERT_TRUE(test::waitUntil([&] { return labelWindows().size() == 2; }, 10000))
        << output(u"wmctrl"_qs, {u"-lG"_qs}).toStdString();
    EXPECT_EQ(QStringList(labelWindows().values()), (QStringList{u"1"_qs, u"3"_qs}))
        << output(u"wmctrl"_qs, {u"-lG"_qs}).toStdString();

    // Switching desktops leaves them where they are.
    for (int desktop : {1, 3, 2, 0}) {
        output(u"wmctrl"_qs, {u"-s"_qs, QString::number(desktop)});
        test::waitUntil([&] { return currentDesktop() == desktop; }, 3000);
    }
    QThread::msleep(300);
    QStringList desktops = labelWindows().values();
    desktops.sort();
    EXPECT_EQ(desktops, (QStringList{u"1"_qs, u"3"_qs}));

    // On the second desktop, over the board window: the pointer on the label is over the board, and a click there
    // reaches the board.
    const QString board = windowNamed(u"Tolvan"_qs);
    showDesktopWithBoard(1, board);
    const QString label = labelWindows().key(u"1"_qs);
    ASSERT_FALSE(label.isEmpty());
    const QRect labelFrame = geometry(label);
    output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, board, u"-e"_qs, u"0,560,0,700,500"_qs});
    QThread::msleep(500);
    screenshot(u"desktop-label"_qs);
    output(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, board, u"-e"_qs, u"0,0,0,1200,780"_qs});
    QThread::msleep(500);
    const QString x = QString::number(labelFrame.center().x());
    const QString y = QString::number(labelFrame.center().y());
    const QString under = output(u"xdotool"_qs, {u"mousemove"_qs, x, y, u"getmouse"_qs, u"--shell"_qs});
    const qulonglong labelID = label.toULongLong(nullptr, 16);
    EXPECT_FALSE(under.contains(u"WINDOW="_qs + QString::number(labelID))) << under.toStdString();
    output(u"xdotool"_qs, {u"click"_qs, u"1"_qs});
    EXPECT_TRUE(test::waitUntil([&] { return activeName() == u"Tolvan"_qs; }, 3000)) << activeName().toStdString();
}

} // namespace
} // namespace tolvan
