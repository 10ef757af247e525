#pragma once

// Helpers for tests that need a real store: a database file in the test's temporary home, a Database executor over
// it, and a counter of change notices.

#include "store/Database.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/SQLiteConnection.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>
#include <QUuid>

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <type_traits>

namespace tolvan::test {

// A path for a database file that does not exist yet.
inline QString freshDatabasePath(const QString& fileName = QStringLiteral("Tolvan.sqlite")) {
    return QDir(makeTempDirectory(QStringLiteral("db"))).filePath(fileName);
}

// A notifier with a name no other test uses.
inline DatabaseChangeNotifier uniqueNotifier() {
    return DatabaseChangeNotifier::forAppGroup(QStringLiteral("test.") +
                                               QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Counts the change notices of one name delivered to this process.
class NoticeCounter {
public:
    explicit NoticeCounter(const DatabaseChangeNotifier& notifier)
        : m_observation(notifier.observe(&m_context, [this] { ++m_count; })) {}
    bool isObserving() const { return m_observation != nullptr; }
    // The notices delivered so far, after letting the ones already posted arrive.
    int count() {
        QTest::qWait(30);
        return m_count;
    }
    // Waits until at least n notices arrived.
    bool waitFor(int n) {
        return waitUntil([&] { return m_count >= n; });
    }

private:
    QObject m_context;
    int m_count = 0;
    std::unique_ptr<DatabaseChangeNotifier::Observation> m_observation;
};

// A Database over a fresh configured file (foreign keys, WAL) without a schema. With notify, it posts through the
// returned notifier name.
inline std::unique_ptr<Database> makeBareDatabase(std::optional<DatabaseChangeNotifier> notifier = std::nullopt) {
    const QString path = freshDatabasePath();
    auto connection = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
    connection->configure();
    return std::make_unique<Database>(std::move(connection), path, std::move(notifier));
}

} // namespace tolvan::test
