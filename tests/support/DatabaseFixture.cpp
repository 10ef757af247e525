/*
 * Opens test stores and counts the notices they post. Both database makers go through
 * makeDatabase, which takes a fresh path, opens it with openStoreFile and hands the connection to
 * a Database, so stores do not share a file. NoticeCounter relies on a running event loop, which
 * its waits provide.
 */
#include "support/DatabaseFixture.h"

#include "store/Schema.h"

#include <QDir>
#include <QTest>
#include <QUuid>

namespace tolvan::test {

QString freshDatabasePath(const QString& fileName) {
    return QDir(makeTempDirectory(QStringLiteral("db"))).filePath(fileName);
}

DatabaseChangeNotifier uniqueNotifier() {
    return DatabaseChangeNotifier::forAppGroup(QStringLiteral("test.") +
                                               QUuid::createUuid().toString(QUuid::WithoutBraces));
}

std::shared_ptr<SQLiteConnection> openStoreFile(const QString& path, StoreSchema schema) {
    auto connection = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
    // Configured before the migration, so the schema steps already run with the connection's
    // settings.
    connection->configure();
    if (schema == StoreSchema::current)
        Schema::migrate(*connection);
    return connection;
}

namespace {
std::unique_ptr<Database> makeDatabase(StoreSchema schema, std::optional<DatabaseChangeNotifier> notifier) {
    const QString path = freshDatabasePath();
    return std::make_unique<Database>(openStoreFile(path, schema), path, std::move(notifier));
}
} // namespace

std::unique_ptr<Database> makeMigratedDatabase(std::optional<DatabaseChangeNotifier> notifier) {
    return makeDatabase(StoreSchema::current, std::move(notifier));
}

std::unique_ptr<Database> makeBareDatabase(std::optional<DatabaseChangeNotifier> notifier) {
    return makeDatabase(StoreSchema::bare, std::move(notifier));
}

// The observation is the last member, so it is made after the count its callback raises and
// destroyed before it.
NoticeCounter::NoticeCounter(const DatabaseChangeNotifier& notifier)
    : m_observation(notifier.observe(&m_context, [this] { ++m_count; })) {}

int NoticeCounter::count() {
    // Runs the event loop for 30 ms; a notice delivered later shows up only in a later call.
    QTest::qWait(30);
    return m_count;
}

bool NoticeCounter::waitFor(int n) {
    return waitUntil([&] { return m_count >= n; });
}

void DatabaseFixture::SetUp() {
    // The counter, a member, was already observing before this store existed, so it can also see
    // notices from its creation.
    database = makeMigratedDatabase(notifier);
    ASSERT_TRUE(counter.isObserving());
}

void DatabaseFixture::execute(const QString& sql) {
    onDatabase([sql](SQLiteConnection& c) { c.execute(sql); });
}

qint64 DatabaseFixture::count(const QString& sql) {
    return onDatabase([sql](SQLiteConnection& c) { return c.scalarInt(sql).value_or(-1); });
}

} // namespace tolvan::test
