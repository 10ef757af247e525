#include "shell/AppModel.h"

#include "base/Clock.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "platform/Defaults.h"
#include "shell/OpenedStore.h"
#include "store/SQLiteConnection.h"
#include "store/Schema.h"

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
} // namespace

AppModel::AppModel(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_focus(Defaults::standard()) {}

AppModel::AppModel(QObject* parent)
    : AppModel(SystemClock::shared(), parent) {}

AppModel::~AppModel() = default;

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
    if (m_graph) {
        m_graph.reset();
        emit servicesChanged();
    }
    auto starting = start();
    co_await std::move(starting);
}

QCoro::Task<> AppModel::runStartup() {
    if (qEnvironmentVariableIsSet("XCTestConfigurationFilePath"))
        co_return;
    setStartup(Startup::starting());
    const RequestGuard guard(this);
    auto opening = settle(openServices(databaseFileName()));
    Settled<TolvanServices> opened = co_await std::move(opening);
    if (!guard)
        co_return;
    if (!opened) {
        setStartup(Startup::failed(opened.errorText()));
        co_return;
    }
    m_graph = std::make_unique<ModelGraph>(std::move(*opened), m_focus, m_clock);
    emit servicesChanged();
    setStartup(Startup::ready());
}

} // namespace tolvan
