#include "shell/AppModel.h"

#include "base/Clock.h"
#include "base/DescribedError.h"
#include "platform/Defaults.h"
#include "shell/OpenedStore.h"
#include "store/SQLiteConnection.h"
#include "store/Schema.h"

#include <QPointer>

namespace tolvan {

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
    QPointer<AppModel> self(this);
    auto opening = runStartup();
    co_await std::move(opening);
    done.finish();
    if (self)
        self->m_starting.reset();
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
    QPointer<AppModel> self(this);
    std::optional<QString> failure;
    std::optional<TolvanServices> services;
    try {
        OpenedStore store = OpenedStore::open(databaseFileName());
        // The awaited task is named first: a temporary built inside a co_await expression is not safe with GCC 12.
        auto migration = store.database->run([](SQLiteConnection& c) {
            c.configure();
            return Schema::migrate(c);
        });
        MigrationOutcome outcome = co_await std::move(migration);
        services = TolvanServices{std::move(store.container), std::move(store.database), std::move(store.notifier),
                                  std::move(outcome)};
    } catch (const DescribedError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure) {
        setStartup(Startup::failed(*failure));
        co_return;
    }
    m_graph = std::make_unique<ModelGraph>(std::move(*services), m_focus, m_clock);
    emit servicesChanged();
    setStartup(Startup::ready());
}

} // namespace tolvan
