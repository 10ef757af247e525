/*
 * Checks the diagnostics snapshot a Database gives of itself, and the on-disk size it reports. The
 * tests that call diagnostics() first bring a database into one state (migrated, opened without
 * configuration, files removed, schema damaged), then await the call and compare the fields with
 * that state. The size test works on plain files and opens no connection.
 */
#include "store/DatabaseDiagnostics.h"
#include "store/Database.h"
#include "store/SQLiteError.h"
#include "store/Schema.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace tolvan {
namespace {

// Opening with WriteOnly empties an existing file, so count is the whole size afterwards. The
// QFile closes, and so flushes, when it leaves scope, which makes the bytes visible to the
// caller's next size check.
void writeBytes(const QString& path, qsizetype count) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(count, 'x'));
}

TEST(DatabaseDiagnosticsTest, aFreshDatabaseAtTheCurrentSchema) {
    const DatabaseChangeNotifier notifier = test::uniqueNotifier();
    auto database = test::makeMigratedDatabase(notifier);
    // Counting starts after the migration, so the zero expected at the end covers the diagnostics
    // call alone.
    test::NoticeCounter notices(notifier);

    const DatabaseDiagnostics d = test::awaitOrThrow(database->diagnostics());

    EXPECT_EQ(d.path, database->path());
    EXPECT_TRUE(d.fileExists);
    EXPECT_GT(d.onDiskBytes, 0);
    EXPECT_EQ(d.onDiskBytes, Database::onDiskBytes(database->path()));
    EXPECT_EQ(d.journalMode, u"wal"_qs);
    EXPECT_TRUE(d.foreignKeysEnabled);
    EXPECT_EQ(d.schemaVersion, 11);
    EXPECT_EQ(d.expectedSchemaVersion, 11);
    // The comparison includes the order, so the names must come sorted. A new table or schema
    // version means changing this list or the two numbers above it.
    EXPECT_EQ(d.tables, (QStringList{u"card_links"_qs, u"card_tags"_qs, u"cards"_qs, u"checklist_items"_qs, u"links"_qs,
                                     u"projects"_qs, u"tags"_qs, u"task_statuses"_qs, u"time_sessions"_qs}));
    EXPECT_EQ(d.sqliteVersion, QString::fromLatin1(sqlite3_libversion()));
    EXPECT_FALSE(d.sqliteVersion.isEmpty());
    EXPECT_EQ(notices.count(), 0);
}

TEST(DatabaseDiagnosticsTest, anUnconfiguredDatabaseShowsItsModeAndVersionAsTheyAre) {
    const QString path = test::freshDatabasePath();
    // Opened without configuring: rollback journal, foreign keys off, no schema.
    Database database(SQLiteConnection::open(path, SQLiteConnection::Access::readWrite), path, std::nullopt);
    const DatabaseDiagnostics d = test::awaitOrThrow(database.diagnostics());
    EXPECT_EQ(d.journalMode, u"delete"_qs);
    EXPECT_FALSE(d.foreignKeysEnabled);
    EXPECT_EQ(d.schemaVersion, 0);
    EXPECT_EQ(d.expectedSchemaVersion, 11);
    EXPECT_TRUE(d.tables.isEmpty());
}

TEST(DatabaseDiagnosticsTest, aMissingFileIsReportedWhileThePragmasAnswerForTheConnection) {
    auto database = test::makeMigratedDatabase();
    // Take the files away from under the open connection.
    const QString path = database->path();
    // The empty suffix stands for the main file itself, so the loop removes the database together
    // with both of its log files.
    for (const QString& suffix : {QString(), u"-wal"_qs, u"-shm"_qs})
        QFile::remove(path + suffix);

    const DatabaseDiagnostics d = test::awaitOrThrow(database->diagnostics());
    EXPECT_FALSE(d.fileExists);
    EXPECT_EQ(d.onDiskBytes, 0);
    EXPECT_EQ(d.journalMode, u"wal"_qs);
    EXPECT_EQ(d.schemaVersion, 11);
}

TEST(DatabaseDiagnosticsTest, onDiskBytesAddsTheLogFilesThatExist) {
    const QString path = QDir(test::makeTempDirectory()).filePath(u"Tolvan.sqlite"_qs);
    EXPECT_EQ(Database::onDiskBytes(path), 0);
    writeBytes(path, 4096);
    EXPECT_EQ(Database::onDiskBytes(path), 4096);
    writeBytes(path + u"-shm"_qs, 100);
    // 4096 + 100 = 4196; the 7 bytes of the next file then make 4203.
    EXPECT_EQ(Database::onDiskBytes(path), 4196);
    writeBytes(path + u"-wal"_qs, 7);
    EXPECT_EQ(Database::onDiskBytes(path), 4203);
    // Something other than a file where a log would be counts nothing.
    QFile::remove(path + u"-wal"_qs);
    ASSERT_TRUE(QDir().mkdir(path + u"-wal"_qs));
    EXPECT_EQ(Database::onDiskBytes(path), 4196);
}

TEST(DatabaseDiagnosticsTest, aFailingPragmaFailsTheWholeCall) {
    auto database = test::makeBareDatabase();
    // A schema that no longer parses makes the table query fail; no half-filled value comes back.
    test::awaitOrThrow(database->run([](SQLiteConnection& c) {
        c.execute(u"CREATE TABLE cards (id TEXT); PRAGMA writable_schema = ON; "
                  "UPDATE sqlite_master SET sql = 'CREATE TABLE cards (' WHERE name = 'cards'; "
                  "PRAGMA writable_schema = OFF"_qs);
    }));
    // The first connection already holds the parsed table definition. A new connection has to read
    // the damaged text from the file, and that is where the parse fails.
    auto reopened = SQLiteConnection::open(database->path(), SQLiteConnection::Access::readWrite);
    Database broken(std::move(reopened), database->path(), std::nullopt);
    EXPECT_THROW(test::awaitOrThrow(broken.diagnostics()), SQLiteError);
}

} // namespace
} // namespace tolvan
