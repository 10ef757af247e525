// The real app on the run's X display (scripts/with-x11, openbox), as a user's desktop sees it: its windows' class
// and icon, the status item as a strip where no tray runs and as a tray icon where one does.
#include "AppProcessFixture.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/X11SpaceProvider.h"
#include "platform/BundleInfo.h"
#include "platform/Defaults.h"
#include "store/CardRepository.h"
#include "store/TimeSessionRepository.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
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
        const QRect frame = geometry(board);
        output(u"xdotool"_qs, {u"mousemove"_qs, QString::number(frame.x() + 110), QString::number(frame.y() + 190),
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
        return home + u"/.local/share/"_qs + BundleInfo::main().appGroupIdentifier() + u"/Tolvan.sqlite"_qs;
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

    addFolder(board, folder);
    EXPECT_EQ(query(u"SELECT display_path FROM cards"_qs), folder);
    screenshot(u"added"_qs);

    // Card > Move to Column Right (Ctrl+Alt+Right) moves the new card, which is selected, to In Progress.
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

} // namespace
} // namespace tolvan
