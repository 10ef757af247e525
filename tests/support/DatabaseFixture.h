#pragma once

// The one way tests (and benchmarks) get a store: a file in the test's temporary home, configured and migrated to
// the current schema, a Database executor over it, and a counter of its change notices.

#include "store/Database.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/SQLiteConnection.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tolvan::test {

// A path for a database file that does not exist yet, in a fresh directory of the test home.
QString freshDatabasePath(const QString& fileName = QStringLiteral("Tolvan.sqlite"));

// A notifier with a name no other test uses.
DatabaseChangeNotifier uniqueNotifier();

// Opens the file at path (made when missing) with foreign keys and the write-ahead log on and, unless bare, brings
// it to the current schema.
enum class StoreSchema { current, bare };
std::shared_ptr<SQLiteConnection> openStoreFile(const QString& path, StoreSchema schema = StoreSchema::current);

// A Database over a fresh file at the current schema (or without one), posting through the notifier when given.
std::unique_ptr<Database> makeMigratedDatabase(std::optional<DatabaseChangeNotifier> notifier = std::nullopt);
std::unique_ptr<Database> makeBareDatabase(std::optional<DatabaseChangeNotifier> notifier = std::nullopt);

// Counts the change notices of one name delivered to this process.
class NoticeCounter {
public:
    explicit NoticeCounter(const DatabaseChangeNotifier& notifier);
    bool isObserving() const { return m_observation != nullptr; }
    // The notices delivered so far, after letting the ones already posted arrive.
    int count();
    // Waits until at least n notices arrived.
    bool waitFor(int n);

private:
    QObject m_context;
    int m_count = 0;
    std::unique_ptr<DatabaseChangeNotifier::Observation> m_observation;
};

// A fixture over a migrated Database with a notifier of its own and a counter of its notices, and helpers that
// run SQL on the database thread (posting nothing).
class DatabaseFixture : public testing::Test {
protected:
    void SetUp() override;

    // Runs a job on the database thread and waits for it (rethrowing its error).
    template <typename F> auto onDatabase(F job) { return awaitOrThrow(database->run(std::move(job))); }
    // Runs SQL text.
    void execute(const QString& sql);
    // Column 0 of the first row of a query as an integer; -1 when there is none.
    qint64 count(const QString& sql);
    // The change notices delivered so far.
    int notices() { return counter.count(); }

    DatabaseChangeNotifier notifier = uniqueNotifier();
    NoticeCounter counter{notifier};
    std::unique_ptr<Database> database;
};

} // namespace tolvan::test
