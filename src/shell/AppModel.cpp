#include "shell/AppModel.h"

#include "base/Clock.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "platform/Defaults.h"
#include "platform/X11Connection.h"
#include "settings/DiagnosticRows.h"
#include "shell/OpenedStore.h"
#include "shell/TolvanAppDelegate.h"
#include "store/SQLiteConnection.h"
#include "store/Schema.h"
#include "store/TolvanSettings.h"

#include <QPointer>

#include <future>

namespace tolvan {

namespace {
// The store steps, then the schema work on the executor; throws what the first failing step threw.
QCoro::Task<TolvanServices> openServices(QString databaseFileName) {
    OpenedStore store = OpenedStore::open(databaseFileName);
    // The awaited task is named first: a temporary built inside a co_await expression is not safe with GCC 12.
    auto migration = store.database->run([](SQLiteConnection& c) {
        c.configure();
        return Schema::migrate(c);
    });
    MigrationOutcome outcome = co_await std::move(migration);
    co_return TolvanServices{std::move(store.container), std::move(store.database), std::move(store.notifier),
                             std::move(outcome)};
}

// The picker by value, so the chooser may be replaced while it is shown.
QCoro::Task<std::optional<QUrl>> pickFolder(NewCardLocationSettings::FolderPicker picker, std::optional<QUrl> startIn) {
    if (!picker)
        co_return std::nullopt;
    auto picking = picker(std::move(startIn));
    co_return co_await std::move(picking);
}
} // namespace

AppModel::AppModel(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_focus(Defaults::standard())
    , m_newCardLocation(Defaults::standard(),
                        [this](std::optional<QUrl> startIn) { return pickFolder(m_folderPicker, std::move(startIn)); })
    , m_desktopIdentityMigration(Defaults::standard()) {}

AppModel::AppModel(QObject* parent)
    : AppModel(SystemClock::shared(), parent) {}

AppModel::~AppModel() {
    if (m_delegate)
        m_delegate->resetHooks();
}

namespace {

// The hooks' work, as free coroutines with their targets by value (weakly), so no hook's closure has to outlive
// the call.
QCoro::Task<> shutDownTimer(QPointer<TimerModel> timer, QDateTime at) {
    if (!timer)
        co_return;
    auto ending = timer->shutDown(at);
    co_await std::move(ending);
}

QCoro::Task<> resumeCoordinator(QPointer<WorkCoordinator> coordinator) {
    if (!coordinator)
        co_return;
    auto resuming = coordinator->resume();
    co_await std::move(resuming);
}

QCoro::Task<> drainQueue(std::weak_ptr<Database> weak) {
    const std::shared_ptr<Database> database = weak.lock();
    if (!database)
        co_return;
    // Jobs run in the order given: this one runs after every job queued before it.
    auto marker = database->run([](SQLiteConnection&) {});
    co_await std::move(marker);
}

} // namespace

void AppModel::setDelegate(TolvanAppDelegate* delegate) {
    m_delegate = delegate;
    if (m_graph)
        installDelegateHooks();
}

void AppModel::installDelegateHooks() {
    if (!m_delegate || !m_graph)
        return;
    QPointer<TimerModel> timer(&m_graph->timer());
    std::weak_ptr<Database> database = m_graph->services().database;
    m_delegate->hasRunningTimer = [timer] { return timer && timer->hasRunningTimer(); };
    m_delegate->stopRunningTimer = [timer](QDateTime at) { return shutDownTimer(timer, std::move(at)); };
    // System and display wakes resume on-desktop time; display sleep asks its event and does not wait.
    QPointer<WorkCoordinator> coordinator(&m_graph->workCoordinator());
    QPointer<DesktopLabelController> labels(&m_graph->desktopLabels());
    m_delegate->systemDidResume = [coordinator, labels] {
        if (labels)
            labels->requestReconcile();
        return resumeCoordinator(coordinator);
    };
    m_delegate->displaysDidSleep = [coordinator] {
        if (coordinator)
            coordinator->ask(WorkDecision::Event::displaysSlept(coordinator->timer().now()),
                             coordinator->workspaces().currentSpaceUUID());
    };
    m_delegate->tearDownDesktopLabels = [labels] {
        if (labels)
            labels->tearDown();
    };
    m_delegate->drainDatabase = [database] { return drainQueue(database); };
}

void AppModel::releaseGraph() {
    if (!m_graph)
        return;
    if (m_delegate)
        m_delegate->resetHooks();
    emit graphReleasing();
    m_graph.reset();
    emit servicesChanged();
}

void AppModel::showBoardWindow(std::uint32_t userTime) {
    m_windows.show(WindowRegistry::board(), userTime);
}

void AppModel::toggleSwitcher(QObject* button) {
    WorkspaceSwitcherController* switcher = m_graph ? m_graph->switcher() : nullptr;
    if (!switcher) {
        showBoardWindow();
        return;
    }
    if (switcher->panel() && switcher->panel()->isVisible())
        switcher->close();
    else
        switcher->show(button);
}

void AppModel::setStatusButton(QObject* button) {
    m_statusButton = button;
    if (WorkspaceSwitcherController* switcher = m_graph ? m_graph->switcher() : nullptr)
        switcher->setStatusButton(button);
}

bool AppModel::leave(std::chrono::milliseconds bound) {
    if (!m_graph)
        return true;
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> ranFuture = ran->get_future();
    auto marker = m_graph->database().run([ran](SQLiteConnection&) { ran->set_value(); });
    if (ranFuture.wait_for(bound) != std::future_status::ready)
        return false;
    // The marker's resumption is already posted; let it finish so nothing waits on the released database.
    QCoro::waitFor(std::move(marker));
    releaseGraph();
    return true;
}

void AppModel::setStartup(Startup startup) {
    if (m_startup == startup)
        return;
    m_startup = std::move(startup);
    emit startupChanged();
}

QCoro::Task<> AppModel::start() {
    if (m_starting) {
        const Completion<> running = *m_starting; // shares the state; m_starting may be reset meanwhile
        co_await running;
        co_return;
    }
    if (m_graph)
        co_return;
    Completion<> done(this);
    m_starting = done;
    const RequestGuard guard(this);
    auto opening = runStartup();
    co_await std::move(opening);
    done.finish();
    if (guard)
        m_starting.reset();
}

QCoro::Task<> AppModel::retry() {
    releaseGraph();
    auto starting = start();
    co_await std::move(starting);
}

QCoro::Task<> AppModel::runStartup() {
    if (qEnvironmentVariableIsSet("XCTestConfigurationFilePath"))
        co_return;
    setStartup(Startup::starting());
    const RequestGuard guard(this);
    // A settings file that cannot be read is kept aside now, so that the board can say so instead of the settings
    // seeming lost.
    keepAsideIfUnreadable(Defaults::standard());
    auto opening = settle(openServices(databaseFileName()));
    Settled<TolvanServices> opened = co_await std::move(opening);
    if (!guard)
        co_return;
    if (!opened) {
        setStartup(Startup::failed(opened.errorText()));
        co_return;
    }
    keepAsideIfUnreadable(Defaults(TolvanSettings::suitePath(opened->container)));
    if (!m_x11) {
        m_ownX11 = X11Connection::forApplication();
        m_x11 = m_ownX11.get();
    }
    std::optional<SwitcherSetup> switcher;
    if (m_switcherPlatform)
        switcher = SwitcherSetup{*m_switcherPlatform,
                                 [self = QPointer<AppModel>(this)] {
                                     if (self)
                                         self->showBoardWindow();
                                 },
                                 m_statusButton.data()};
    m_graph = std::make_unique<ModelGraph>(std::move(*opened), m_focus, m_newCardLocation, m_clock, *m_x11,
                                           m_labelWindows, switcher ? &*switcher : nullptr);
    installDelegateHooks();
    // Right after the desktop labels' controller, which the graph builds: the names of earlier versions are read
    // again, and the notice is asked for when it is due (once per successful start-up).
    m_desktopIdentityMigration.reload();
    connect(&m_graph->timer(), &TimerModel::openSessionChanged, this, [this] {
        if (m_graph && m_graph->timer().openSession())
            m_hadOpenSession = true;
    });
    emit servicesChanged();
    // The first loads start before the ready board is built: their reads run on the database's thread while the
    // board's views are made, and the views show what the loads bring once they are in place.
    auto loads = runFirstLoads();
    setStartup(Startup::ready());
    co_await std::move(loads);
}

void AppModel::keepAsideIfUnreadable(Defaults suite) {
    if (const std::optional<QString> kept = suite.keepAsideIfUnreadable())
        m_keptAside.append(*kept);
}

QCoro::Task<> AppModel::runFirstLoads() {
    QPointer<AppModel> self(this);
    // The board's reload first (its failure shows in the board's banner), then the pruning of the desktop bindings
    // of cards that are gone, the work coordinator's first resume and the desktop labels' first pass.
    if (m_graph) {
        QPointer<BoardModel> board(&m_graph->board());
        QPointer<WorkCoordinator> coordinator(&m_graph->workCoordinator());
        QPointer<DesktopLabelController> labels(&m_graph->desktopLabels());
        auto reloading = board->reload();
        co_await std::move(reloading);
        if (self && board && !board->errorMessage()) {
            if (const std::optional<QString> kept = DiagnosticRows::keptAsideMessage(self->m_keptAside))
                board->setErrorMessage(kept);
        }
        if (board)
            board->pruneDesktopBindings();
        auto resuming = resumeCoordinator(coordinator);
        co_await std::move(resuming);
        if (labels) {
            auto reconciling = labels->reconcile();
            co_await std::move(reconciling);
        }
    }
    // The timer's first read, repeated until it has loaded (a read overlapped by a write is dropped).
    while (self && self->m_graph && !self->m_graph->timer().hasLoaded()) {
        QPointer<TimerModel> timer(&self->m_graph->timer());
        auto reading = timer->refresh();
        const RefreshOutcome outcome = co_await std::move(reading);
        if (outcome == RefreshOutcome::failed)
            break;
    }
}

} // namespace tolvan
