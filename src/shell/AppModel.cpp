#include "shell/AppModel.h"

#include "store/AppGroupContainer.h"
#include "base/DescribedError.h"
#include "store/SQLiteConnection.h"
#include "store/Schema.h"

#include <QDir>
#include <QPointer>

namespace tolvan {

namespace {
// What the store steps of start-up produce before the model graph is built.
struct OpenedStore {
    AppGroupContainer container;
    std::shared_ptr<Database> database;
    DatabaseChangeNotifier notifier;
};

// Container, its directory, the notice name, the file, the read-write connection and the executor. Quick work
// that stays on the main thread; the schema work goes to the executor.
OpenedStore openStore() {
    AppGroupContainer container = AppGroupContainer::resolve();
    container.ensureDirectory();
    DatabaseChangeNotifier notifier = DatabaseChangeNotifier::forAppGroup(container.identifier);
    const QString path = QDir(container.path()).filePath(AppModel::databaseFileName());
    auto connection = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
    auto database = std::make_shared<Database>(std::move(connection), path, notifier);
    return {std::move(container), std::move(database), std::move(notifier)};
}
} // namespace

AppModel::AppModel(QObject* parent)
    : QObject(parent) {}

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
    if (m_services)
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
    if (m_services) {
        m_services.reset();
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
        OpenedStore store = openStore();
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
    m_services = std::move(services);
    emit servicesChanged();
    setStartup(Startup::ready());
}

} // namespace tolvan
