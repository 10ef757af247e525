/*
 * Checks reading a database without being able to change it, on two levels.
 * SQLiteConnection::openReadOnly gives a connection that refuses writes, even where it has to fall
 * back to opening the file for reading and writing. ReadOnlyDatabase runs jobs on a thread of its
 * own and hands back their results or errors as tasks. Tests that need data start from a file
 * whose table t holds the single value 7.
 */
#include "store/ReadOnlyDatabase.h"
#include "store/SQLiteError.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>

#include <sqlite3.h>

#include <thread>

namespace tolvan {
namespace {

// The writer is local to this function, so a test that needs an open writer next to the reader
// opens its own.
QString databaseWithOneRow() {
    const QString path = test::freshDatabasePath();
    auto writer = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
    writer->configure();
    writer->execute(u"CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (7); PRAGMA user_version = 11"_qs);
    return path;
}

// Returns the primary SQLite code, the low byte of the extended one. SQLITE_OK means that the row
// was written, so a caller expecting a refusal fails on it.
int writeErrorCode(SQLiteConnection& connection) {
    try {
        connection.execute(u"INSERT INTO t VALUES (8)"_qs);
    } catch (const SQLiteError& error) {
        return error.code() & 0xFF;
    }
    return SQLITE_OK;
}

TEST(SQLiteOpenReadOnly, aReadableFileIsOpenedReadOnlyAndRefusesWrites) {
    const auto connection = SQLiteConnection::openReadOnly(databaseWithOneRow());
    EXPECT_EQ(connection->access(), SQLiteConnection::Access::readOnly);
    EXPECT_EQ(connection->scalarInt(u"SELECT v FROM t"_qs), 7);
    EXPECT_EQ(writeErrorCode(*connection), SQLITE_READONLY);
}

TEST(SQLiteOpenReadOnly, whenTheReadOnlyOpenFailsAReadWriteConnectionRefusesEveryWrite) {
    // A missing file cannot be opened read-only; the second attempt creates it and answers queries only.
    const QString path = test::freshDatabasePath();
    const auto connection = SQLiteConnection::openReadOnly(path);
    // The access mode tells which attempt succeeded: readWrite means that the fallback was used.
    EXPECT_EQ(connection->access(), SQLiteConnection::Access::readWrite);
    EXPECT_TRUE(QFile::exists(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a store file private to the user, whatever the umask";
    // With query_only on, SQLite refuses changes although the file is open for writing, and
    // reports the same code as for a read-only file.
    EXPECT_EQ(connection->scalarInt(u"PRAGMA query_only"_qs), 1);
    EXPECT_EQ(connection->scalarInt(u"PRAGMA user_version"_qs), 0);
    try {
        connection->execute(u"CREATE TABLE t (v INTEGER)"_qs);
        FAIL() << "a query-only connection wrote";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code() & 0xFF, SQLITE_READONLY);
    }
}

TEST(SQLiteOpenReadOnly, whenBothAttemptsFailTheSecondErrorIsThrown) {
    // The fallback can create a file but not its folders, so the second attempt fails as well.
    const QString path = test::makeTempDirectory() + u"/no/such/folder/Tolvan.sqlite"_qs;
    try {
        SQLiteConnection::openReadOnly(path);
        FAIL() << "opened a file in a missing folder";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), SQLITE_CANTOPEN);
        EXPECT_EQ(error.context(), u"opening "_qs + path);
    }
}

TEST(ReadOnlyDatabase, runsJobsOnItsOwnThreadAndResumesOnTheCallersThread) {
    ReadOnlyDatabase reader(databaseWithOneRow());
    const auto mainThread = std::this_thread::get_id();
    auto job = reader.run(
        [](SQLiteConnection& c, qint64 add) {
            // The extra argument of run is passed on after the connection, so the value is 7 + 3 =
            // 10. The thread id is taken inside the job to show where it ran.
            return std::pair{*c.scalarInt(u"SELECT v FROM t"_qs) + add, std::this_thread::get_id()};
        },
        qint64(3));
    const auto [value, jobThread] = test::awaitOrThrow(std::move(job));
    EXPECT_EQ(value, 10);
    EXPECT_NE(jobThread, mainThread);
}

TEST(ReadOnlyDatabase, aJobsErrorArrivesWithItsTypeAndAWriteIsRefused) {
    ReadOnlyDatabase reader(databaseWithOneRow());
    auto write = reader.run([](SQLiteConnection& c) { c.execute(u"INSERT INTO t VALUES (8)"_qs); });
    try {
        test::awaitOrThrow(std::move(write));
        FAIL() << "the reader wrote";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code() & 0xFF, SQLITE_READONLY);
    }
    // The same reader is used again: a refused job must not stop later ones, and the count of 1
    // shows that nothing was written.
    auto count = reader.run([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT COUNT(*) FROM t"_qs); });
    EXPECT_EQ(test::awaitOrThrow(std::move(count)), 1);
}

TEST(ReadOnlyDatabase, readsWhatTheWriterCommittedWhileTheWriterHoldsItsConnection) {
    const QString path = databaseWithOneRow();
    auto writer = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
    writer->configure();
    ReadOnlyDatabase reader(path);
    // BEGIN IMMEDIATE takes the write lock at once, so the reader's next job runs while a write is
    // really under way. It must not wait, and it must not see the uncommitted 8.
    writer->execute(u"BEGIN IMMEDIATE; INSERT INTO t VALUES (8)"_qs);
    auto during = reader.run([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT COUNT(*) FROM t"_qs); });
    EXPECT_EQ(test::awaitOrThrow(std::move(during)), 1); // the open write transaction holds nobody up
    writer->execute(u"COMMIT"_qs);
    // A new job sees the commit, so the reader does not hold on to an old snapshot between jobs.
    auto after = reader.run([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT COUNT(*) FROM t"_qs); });
    EXPECT_EQ(test::awaitOrThrow(std::move(after)), 2);
}

} // namespace
} // namespace tolvan
