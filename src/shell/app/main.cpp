// The process entry of the app: the single-instance claim, the application, the quit path with its signals and
// delegate, the model graph's owner, the board window and the start-up.
#include "base/PostedTask.h"
#include "desktops/ui/DesktopLabelWindow.h"
#include "folders/ui/NewCardRootPanel.h"
#include "platform/Defaults.h"
#include "platform/FreedMemory.h"
#include "platform/X11Connection.h"
#include "platform/desktop/AccessibleAnnouncer.h"
#include "platform/desktop/DesktopNotification.h"
#include "platform/desktop/PortalMotionPreference.h"
#include "platform/desktop/SystemPasteboard.h"
#include "platform/desktop/SystemWorkspace.h"
#include "services/ServicesRequest.h"
#include "services/ui/QuickActionProvider.h"
#include "settings/AppearanceSetting.h"
#include "settings/LaunchCadence.h"
#include "shell/AppModel.h"
#include "shell/CommandLine.h"
#include "shell/GlobalShortcuts.h"
#include "shell/QuitPath.h"
#include "shell/ScreenSaverDisplaySleep.h"
#include "shell/SingleInstance.h"
#include "shell/SleepNotices.h"
#include "shell/TerminationSignals.h"
#include "shell/TolvanAppDelegate.h"
#include "shell/ui/AppChrome.h"
#include "shell/ui/AppStyle.h"
#include "shell/ui/AppearanceApplier.h"
#include "shell/ui/BoardWindow.h"
#include "shell/ui/DesktopNamesWindow.h"
#include "shell/ui/GraphPanels.h"
#include "shell/ui/SceneWindows.h"
#include "shell/ui/StatusItem.h"
#include "switcher/ui/SwitcherPlatform.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// The request of this launch: the board, or one of the file-manager entries (`--add-to-board PATH…`,
// `--send-to-folder PATH…`) with its items, read against the working folder, and the startup-notification id the
// launcher gave it.
tolvan::ServicesRequest launchRequest(const QByteArrayList& arguments, const QByteArray& startupId) {
    tolvan::ServicesRequest request;
    request.verb = tolvan::ServicesRequest::showBoard;
    request.startupId = startupId.isEmpty() ? QByteArray("-") : startupId;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--add-to-board" || arguments[i] == "--send-to-folder") {
            request.verb = arguments[i] == "--add-to-board" ? tolvan::ServicesRequest::addToBoard
                                                            : tolvan::ServicesRequest::sendToFolder;
            request.items = tolvan::readSelection(arguments.mid(i + 1));
            break;
        }
    }
    return request;
}

// The arguments as the process was given them, once the toolkit has taken its own: a file name need not be UTF-8,
// and QCoreApplication::arguments() would have replaced each byte of it that is not.
QByteArrayList rawArguments(int argc, char** argv) {
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

// How long leaving may wait for a database job that is still running after the quit's own bound.
constexpr std::chrono::milliseconds leavingBound{500};
// How long after the start-up the memory it freed is handed back: after the ready board's first paint.
constexpr std::chrono::milliseconds freedMemoryDelay{1000};

void nameApplication() {
    // No display name: the toolkit would add it to every window's title ("Tolvan Settings — Tolvan"); each window
    // names itself, and one with no title shows the application's name.
    QApplication::setApplicationName(QStringLiteral("Tolvan"));
    QApplication::setOrganizationDomain(QStringLiteral("io.quorvast"));
    QApplication::setDesktopFileName(QStringLiteral("io.quorvast.Tolvan"));
    // Closing the board window leaves the app running; it quits only through the quit path.
    QApplication::setQuitOnLastWindowClosed(false);
}

// One app per user: a later launch hands its request over and ends. The exit code of a launch that ends here;
// none for the first instance.
std::optional<int> claimOnlyInstance(tolvan::SingleInstance& instance, const QByteArray& requestLine) {
    switch (instance.claim(requestLine)) {
    case tolvan::SingleInstance::Claim::first:
        break;
    case tolvan::SingleInstance::Claim::handedOver:
        if (instance.answer() != "ok") {
            std::fprintf(stderr, "%s\n", instance.answer().constData());
            return 1;
        }
        return 0;
    case tolvan::SingleInstance::Claim::failed:
        std::fprintf(stderr, "%s\n", instance.failure().toLocal8Bit().constData());
        return 1;
    }
    return std::nullopt;
}

// The appearance is in place before the first window is made, so no window is polished twice.
void installLook(tolvan::AppearanceSetting& appearance) {
    tolvan::AppStyle::install();
    tolvan::installAppearanceApplier();
    appearance.apply();
}

// What the desktop switcher's panel reads of the desktop: activated with the newest input time the app has seen (a
// hot key's press reaches the app through its grab), under the status item's button.
tolvan::SwitcherPlatform::Services switcherServices(tolvan::X11Connection& x11, tolvan::X11Connection* qtX11,
                                                    const std::unique_ptr<tolvan::GlobalShortcuts>& shortcuts,
                                                    const std::unique_ptr<tolvan::AccessibleAnnouncer>& announcer,
                                                    tolvan::QuitPath& quitPath) {
    return {qtX11,
            [&x11, &shortcuts] {
                const std::uint32_t hotKey = shortcuts ? shortcuts->registry().newestUserTime() : 0;
                return tolvan::X11Connection::laterTime(x11.newestInputTime(), hotKey);
            },
            [](QObject* button) -> std::optional<QRect> {
                const auto* item = qobject_cast<tolvan::StatusItem*>(button);
                return item ? item->buttonRect() : std::nullopt;
            },
            [&announcer]() -> tolvan::Announcer* { return announcer.get(); }, [&quitPath] { quitPath.requestQuit(); }};
}

// The delegate's update checks, and its say in a quit, which goes on once it has replied.
void attachDelegate(tolvan::AppModel& app, tolvan::TolvanAppDelegate& delegate, tolvan::QuitPath& quitPath) {
    delegate.setUpdateChecks(tolvan::TolvanAppDelegate::standardUpdateChecks());
    app.setDelegate(&delegate);
    quitPath.setHoldBack([&delegate] {
        return delegate.applicationShouldTerminate() == tolvan::TolvanAppDelegate::TerminateReply::later;
    });
    QObject::connect(&delegate, &tolvan::TolvanAppDelegate::terminationReplied, &quitPath, &tolvan::QuitPath::proceed);
}

// What the app makes beside a graph once one is built: the global shortcuts (made with the first graph, just before
// the switcher would be), the panels over the graph (released before it goes), and the file manager, the clipboard,
// the announcements and the Reduce Motion setting of the board and the detail views (made with the first graph and
// outliving every graph). The objects are main's, which orders their lifetimes.
struct GraphCompanions {
    tolvan::X11Connection& x11;
    tolvan::X11Connection* qtX11;
    std::unique_ptr<tolvan::SystemWorkspace>& workspace;
    std::unique_ptr<tolvan::SystemPasteboard>& pasteboard;
    std::unique_ptr<tolvan::AccessibleAnnouncer>& announcer;
    std::unique_ptr<tolvan::PortalMotionPreference>& motion;
    std::unique_ptr<tolvan::GlobalShortcuts>& shortcuts;
    std::unique_ptr<tolvan::GraphPanels>& panels;

    void graphBuilt(tolvan::AppModel& app, tolvan::BoardWindow& window) {
        tolvan::ModelGraph* graph = app.graph();
        if (!graph || panels)
            return;
        installShortcuts(app);
        panels = std::make_unique<tolvan::GraphPanels>(*graph, app.focus(), qtX11, &window);
        lendDesktopServices(graph->board(), window);
    }

    void installShortcuts(tolvan::AppModel& app) {
        if (shortcuts || !x11.isUsable())
            return;
        shortcuts = std::make_unique<tolvan::GlobalShortcuts>(x11, [model = QPointer<tolvan::AppModel>(&app)] {
            if (model)
                model->toggleSwitcher();
        });
        shortcuts->install();
        app.setWorkspaceShortcuts(&shortcuts->shortcuts(), shortcuts->reinstall());
    }

    void lendDesktopServices(tolvan::BoardModel& board, tolvan::BoardWindow& window) {
        if (!workspace)
            workspace = std::make_unique<tolvan::SystemWorkspace>();
        if (!pasteboard)
            pasteboard = std::make_unique<tolvan::SystemPasteboard>();
        board.setWorkspace(workspace.get());
        board.setPasteboard(pasteboard.get());
        if (!announcer)
            announcer = std::make_unique<tolvan::AccessibleAnnouncer>(&window);
        window.setDetailServices(workspace.get(), pasteboard.get(), announcer.get(),
                                 [&motion = motion]() -> tolvan::MotionPreference* {
                                     if (!motion)
                                         motion = std::make_unique<tolvan::PortalMotionPreference>();
                                     return motion.get();
                                 });
    }
};

// After the window is on screen the launch hook applies the appearance again and joins the start-up (the event loop
// keeps running while the store opens).
void joinStartUpAfterLaunch(tolvan::TolvanAppDelegate& delegate, tolvan::AppModel& app,
                            tolvan::AppearanceSetting& appearance) {
    delegate.setUpAfterLaunch(
        [model = QPointer<tolvan::AppModel>(&app),
         look = QPointer<tolvan::AppearanceSetting>(&appearance)]() -> QCoro::Task<> {
            if (look)
                look->apply();
            if (model)
                co_await model->start();
            // Once the board is up, what the start-up needed only for a while goes back to the system.
            QTimer::singleShot(freedMemoryDelay, [] { tolvan::releaseFreedMemory(); });
        },
        tolvan::TolvanAppDelegate::detectUnderTest());
}

// The displays' sleep and wake from the X screen saver, on the app's shared X connection, and the system's sleep
// notices, whose bus is not on the way to the first window.
void watchSleep(std::unique_ptr<tolvan::SleepNotices>& sleep,
                std::unique_ptr<tolvan::ScreenSaverDisplaySleep>& displays, tolvan::X11Connection& x11,
                tolvan::TolvanAppDelegate& delegate) {
    displays = std::make_unique<tolvan::ScreenSaverDisplaySleep>(x11);
    QObject::connect(displays.get(), &tolvan::DisplaySleepNotices::displaysSlept, &delegate,
                     &tolvan::TolvanAppDelegate::screensDidSleep);
    QObject::connect(displays.get(), &tolvan::DisplaySleepNotices::displaysWoke, &delegate,
                     &tolvan::TolvanAppDelegate::screensDidWake);

    sleep = std::make_unique<tolvan::SleepNotices>();
    QPointer<tolvan::SleepNotices> notices(sleep.get());
    QObject::connect(sleep.get(), &tolvan::SleepNotices::willSleep, &delegate, [notices, &delegate] {
        delegate.systemWillSleep([notices] {
            if (notices)
                notices->releaseInhibitor();
        });
    });
    QObject::connect(sleep.get(), &tolvan::SleepNotices::didWake, &delegate, &tolvan::TolvanAppDelegate::systemDidWake);
}

// A launch with an entry's request and no running instance serves its own request.
void serveOwnRequest(tolvan::AppModel& app, tolvan::QuickActionProvider& quickActions,
                     const tolvan::ServicesRequest& request) {
    if (request.verb == tolvan::ServicesRequest::showBoard)
        return;
    tolvan::postCall(&app, [&quickActions, line = request.line()] {
        const QByteArray answer = quickActions.answer(line);
        if (answer != "ok")
            std::fprintf(stderr, "%s\n", answer.constData());
    });
}

// The exit after the event loop, once what uses the graph and the X connection is released.
int leave(tolvan::AppModel& app, const tolvan::TolvanAppDelegate& delegate, tolvan::BoardWindow& window) {
    // A quit while the store is still being opened: its thread is busy with the schema work (one transaction, rolled
    // back by the next open), and nothing of the app's has been written yet; it is not waited for.
    // The quit's bound has passed or its work is done; a database thread still busy is not waited for either.
    if (app.isStarting() || !app.leave(leavingBound)) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (delegate.endedSessionOnQuit() || app.hadOpenSession()) {
        // The ended session's once-a-second ticker wakes one last time and finishes (the window is already gone).
        window.hide();
        QEventLoop winding;
        QTimer::singleShot(1100, &winding, &QEventLoop::quit);
        winding.exec();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // --help, --version and an unknown option are answered here, before any display or running instance.
    if (const std::optional<int> answered = tolvan::CommandLine::respond(argc, argv))
        return *answered;
    // The launcher's startup-notification id, read before the toolkit takes it from the environment: a second
    // launch hands it over, so the first instance may activate its window for this launch.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    QApplication application(argc, argv);
    nameApplication();

    // Claimed before anything opens the database.
    const tolvan::ServicesRequest request = launchRequest(rawArguments(argc, argv), startupId);
    tolvan::SingleInstance instance;
    if (const std::optional<int> ended = claimOnlyInstance(instance, request.line()))
        return *ended;

    tolvan::QuitPath quitPath([] { QCoreApplication::quit(); });
    tolvan::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &tolvan::TerminationSignals::received, &quitPath,
                     &tolvan::QuitPath::requestQuit);

    tolvan::AppearanceSetting appearance(tolvan::Defaults::standard());
    installLook(appearance);
    // The file manager and the clipboard the board uses, made with the first graph and outliving every graph.
    std::unique_ptr<tolvan::SystemWorkspace> workspace;
    std::unique_ptr<tolvan::SystemPasteboard> pasteboard;
    // The app's one X11 connection (Qt's own on X11), made before the first graph and outliving every graph, the
    // chrome and the panels: the desktops, the displays' sleep and the panels' window states all use it.
    const std::unique_ptr<tolvan::X11Connection> x11 = tolvan::X11Connection::forApplication();
    tolvan::X11Connection* qtX11 = x11->isApplicationConnection() ? x11.get() : nullptr;
    // The announcements and the Reduce Motion setting of the views, made with them.
    std::unique_ptr<tolvan::AccessibleAnnouncer> announcer;
    std::unique_ptr<tolvan::PortalMotionPreference> motion;
    // The desktop labels' windows, on Qt's X11 connection (none off X11).
    tolvan::DesktopLabelWindows labelWindows(qtX11);
    // The global hot key and the workspace shortcuts, made with the first graph just before the switcher would be.
    std::unique_ptr<tolvan::GlobalShortcuts> shortcuts;
    tolvan::SwitcherPlatform switcherPlatform(switcherServices(*x11, qtX11, shortcuts, announcer, quitPath));
    tolvan::AppModel app;
    app.setX11Connection(x11.get());
    app.setDesktopLabelWindows(&labelWindows);
    app.setSwitcherPlatform(switcherPlatform.platform());
    tolvan::TolvanAppDelegate delegate(tolvan::LaunchCadence::standard(), tolvan::SystemClock::shared());
    attachDelegate(app, delegate, quitPath);
    // The file-manager entries, made once with the app model and answering every later launch after their checks.
    tolvan::DesktopNotification notifications;
    tolvan::QuickActionProvider quickActions(app, &notifications);
    quickActions.setX11(qtX11);
    instance.setRequestHandler([&quickActions](const QByteArray& line) { return quickActions.answer(line); });

    // The store opens on its own thread while the windows are made; the launch hook joins this start-up.
    QCoro::Task<> starting = app.start();

    tolvan::BoardWindow window(&app);
    QObject::connect(&window, &tolvan::BoardWindow::quitRequested, &quitPath, &tolvan::QuitPath::requestQuit);
    // The other single windows, made when first opened.
    tolvan::SceneWindows scenes(app, appearance, [&workspace](const QUrl& url) {
        if (!workspace)
            workspace = std::make_unique<tolvan::SystemWorkspace>();
        workspace->open(url);
    });
    tolvan::DesktopNamesWindow desktopNames(app, &window);
    // The menus (File gains "Quit", Ctrl+Q), their shortcuts in every window, the icon and the status item.
    tolvan::AppChrome chrome(
        app, window, [&quitPath] { quitPath.requestQuit(); }, qtX11);
    window.show();
    app.setNewCardFolderPicker(tolvan::NewCardRootPanel::picker(&window));

    std::unique_ptr<tolvan::SleepNotices> sleep;
    std::unique_ptr<tolvan::ScreenSaverDisplaySleep> displays;
    std::unique_ptr<tolvan::GraphPanels> panels;
    GraphCompanions companions{*x11, qtX11, workspace, pasteboard, announcer, motion, shortcuts, panels};
    QObject::connect(&app, &tolvan::AppModel::servicesChanged, &app, [&] { companions.graphBuilt(app, window); });
    QObject::connect(&app, &tolvan::AppModel::graphReleasing, &app, [&panels] { panels.reset(); });
    joinStartUpAfterLaunch(delegate, app, appearance);
    tolvan::postCall(&app, [&sleep, &displays, &x11, &delegate] { watchSleep(sleep, displays, *x11, delegate); });
    serveOwnRequest(app, quickActions, request);

    application.exec();
    panels.reset();
    app.setWorkspaceShortcuts(nullptr, {});
    shortcuts.reset();
    sleep.reset();
    displays.reset();
    return leave(app, delegate, window);
}
