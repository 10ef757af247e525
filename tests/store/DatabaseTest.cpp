/*
 * Tests how Database runs work on its own thread and brings the outcome back. Jobs given through
 * run(), write(), writeIfChanged() and transaction() run one at a time in the order given, and the
 * result or exception reaches the awaiting coroutine on the main thread, through its event loop.
 * The fixture ties a notice counter to the notifier of its database, so a test can check both the
 * rows and the number of change notices. Two further groups cover a database without a notifier
 * and the end of a Database's life.
 */
#include "store/Database.h"
#include "store/RepositoryError.h"
#include "store/SQLiteError.h"
#include "store/SQLiteStatement.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QThread>

#include <sqlite3.h>

#include <mutex>
#include <numeric>
#include <stdexcept>

namespace tolvan {
namespace {

// Gives each test a fresh database holding one empty table t. The NOT NULL on v is there to be
// violated by the rollback test.
class DatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        database = test::makeBareDatabase(notifier);
        notices = std::make_unique<test::NoticeCounter>(notifier);
        // Without a working observer, the checks for zero notices would pass and prove nothing.
        // The table is then created through run(), which posts nothing, so a test starts with a
        // count of 0.
        ASSERT_TRUE(notices->isObserving());
        auto create = database->run(
            [](SQLiteConnection& c) { c.execute(u"CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)"_qs); });
        test::awaitOrThrow(std::move(create));
    }

    qint64 rowCount() {
        // COUNT(*) yields a row even for an empty table, so the dereference has a value to read.
        auto count = database->run([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT COUNT(*) FROM t"_qs); });
        return test::awaitOrThrow(std::move(count));
    }

    // Declared first because the other two are built with it. Members are destroyed in reverse
    // order, so the database goes first, then the counter, and the notifier last.
    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    std::unique_ptr<test::NoticeCounter> notices;
    std::unique_ptr<Database> database;
};

TEST_F(DatabaseTest, aJobRunsOnTheDatabaseThreadAndResumesOnTheMainThread) {
    QThread* ranOn = nullptr;
    QThread* resumedOn = nullptr;
    // The coroutine reaches its captures through the lambda object, so body has to stay alive
    // until the task has finished. The same holds for the other coroutine lambdas here that
    // capture.
    auto body = [&]() -> QCoro::Task<int> {
        const int answer = co_await database->run([&ranOn](SQLiteConnection& c) {
            ranOn = QThread::currentThread();
            return static_cast<int>(*c.scalarInt(u"SELECT 6 * 7"_qs));
        });
        resumedOn = QThread::currentThread();
        co_return answer;
    };
    auto task = body();
    EXPECT_EQ(test::awaitOrThrow(std::move(task)), 42);
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(resumedOn, QThread::currentThread());
}

// A repository operation: a statement on the connection with the arguments it was given.
qint64 insertRow(SQLiteConnection& c, const QString& value, qint64 times) {
    for (qint64 k = 0; k < times; ++k)
        c.prepare(u"INSERT INTO t (v) VALUES (?)"_qs, {SQLiteValue::text(value)}).step();
    // With times 0 the loop inserts nothing and the 0 returned here tells writeIfChanged() that
    // nothing changed.
    return times;
}

TEST_F(DatabaseTest, anOperationTakesItsArgumentsByValueWhenGivenAndPostsByItsPath) {
    // The job holds its own copies: what the caller does with its objects after the call never reaches it.
    QString value = u"first"_qs;
    // Keeps the database thread busy for 100 ms, so the write below is still waiting in the queue
    // when value is changed. If the job only referred to value, it would insert "changed".
    auto blocked = database->run([](SQLiteConnection&) { QThread::msleep(100); });
    auto written = database->write(&insertRow, value, qint64(2));
    value = u"changed"_qs;
    test::awaitOrThrow(std::move(blocked));
    EXPECT_EQ(test::awaitOrThrow(std::move(written)), 2);
    EXPECT_EQ(test::awaitOrThrow(database->run([](SQLiteConnection& c) { return c.texts(u"SELECT v FROM t"_qs); })),
              (QStringList{u"first"_qs, u"first"_qs}));
    EXPECT_EQ(notices->count(), 1);

    // run() posts nothing; writeIfChanged() posts only when the result says something changed.
    EXPECT_EQ(test::awaitOrThrow(database->run(&insertRow, u"read"_qs, qint64(1))), 1);
    EXPECT_EQ(notices->count(), 1);
    EXPECT_EQ(test::awaitOrThrow(database->writeIfChanged(&insertRow, u"none"_qs, qint64(0))), 0);
    EXPECT_EQ(notices->count(), 1);
    EXPECT_EQ(test::awaitOrThrow(database->writeIfChanged(&insertRow, u"some"_qs, qint64(1))), 1);
    EXPECT_EQ(notices->count(), 2);
    // 2 rows from write(), 1 from run(), 0 and then 1 from the two writeIfChanged() calls: 4 in
    // all. The row added by run() is stored although no notice was posted for it.
    EXPECT_EQ(rowCount(), 4);
}

TEST_F(DatabaseTest, theCallerResumesOnALaterTurnOfTheEventLoop) {
    bool resumed = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await database->run([](SQLiteConnection&) {});
        resumed = true;
    };
    // A QCoro task starts at once and runs to its first co_await, so the job is already given
    // before the sleep.
    auto task = body();
    QThread::msleep(20); // the job has surely run by now
    // The sleep blocks this thread without running its event loop, so the coroutine cannot have
    // been resumed even though its job is done.
    EXPECT_FALSE(resumed);
    test::awaitOrThrow(std::move(task));
    EXPECT_TRUE(resumed);
}

TEST_F(DatabaseTest, jobsRunOneAtATimeInTheOrderGiven) {
    std::mutex mutex;
    std::vector<int> order;
    int running = 0;
    int overlaps = 0;
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 20; ++i) {
        // i is copied because the job may run after the loop has moved on; the other captures are
        // shared by all jobs and live until every task has been awaited below.
        tasks.push_back(database->run([&, i](SQLiteConnection&) {
            {
                std::lock_guard lock(mutex);
                if (++running > 1)
                    ++overlaps;
                order.push_back(i);
            }
            // The first lock is released before this pause. If it were held, an overlapping job
            // would wait at the mutex and never be counted in overlaps.
            QThread::usleep(200);
            std::lock_guard lock(mutex);
            --running;
        }));
    }
    for (auto& task : tasks)
        test::awaitOrThrow(std::move(task));
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(overlaps, 0);
}

TEST_F(DatabaseTest, anErrorReachesTheCallerWithItsOwnType) {
    auto sqlFailure = database->run([](SQLiteConnection& c) { c.execute(u"INSERT INTO missing VALUES (1)"_qs); });
    try {
        test::awaitOrThrow(std::move(sqlFailure));
        FAIL() << "no error";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.description(),
                  u"SQLite error 1 (no such table: missing) while executing INSERT INTO missing VALUES (1)"_qs);
    }
    auto repositoryFailure =
        database->run([](SQLiteConnection&) -> int { throw RepositoryError::notFound(u"cards"_qs, u"C1"_qs); });
    try {
        test::awaitOrThrow(std::move(repositoryFailure));
        FAIL() << "no error";
    } catch (const RepositoryError& e) {
        EXPECT_EQ(e.kind(), RepositoryError::Kind::notFound);
        EXPECT_EQ(e.description(), u"No row C1 in cards."_qs);
    }
    // An exception type the store knows nothing about must arrive unchanged too, not wrapped in
    // one of the store's own errors.
    auto otherFailure = database->run([](SQLiteConnection&) { throw std::out_of_range("far"); });
    EXPECT_THROW(test::awaitOrThrow(std::move(otherFailure)), std::out_of_range);
    // The executor keeps working after failures.
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(DatabaseTest, aJobMayReturnMoveOnlyValues) {
    // A unique_ptr cannot be copied, so this compiles only if the result is moved all the way from
    // the job to the caller.
    auto task = database->run([](SQLiteConnection&) { return std::make_unique<int>(5); });
    EXPECT_EQ(*test::awaitOrThrow(std::move(task)), 5);
}

TEST_F(DatabaseTest, aTransactionCommitsAndPostsOnce) {
    auto task = database->transaction([](SQLiteConnection& c) {
        c.prepare(u"INSERT INTO t (v) VALUES (?)"_qs, {SQLiteValue::text(u"a"_qs)}).step();
        c.prepare(u"INSERT INTO t (v) VALUES (?)"_qs, {SQLiteValue::text(u"b"_qs)}).step();
        return c.changes();
    });
    // changes() counts the rows of the latest statement only, so two inserts still give 1 here
    // while the table holds 2.
    EXPECT_EQ(test::awaitOrThrow(std::move(task)), 1);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_TRUE(notices->waitFor(1));
    EXPECT_EQ(notices->count(), 1);
}

TEST_F(DatabaseTest, aFailingSecondStatementRollsBackTheFirstAndPostsNothing) {
    auto task = database->transaction([](SQLiteConnection& c) {
        c.prepare(u"INSERT INTO t (v) VALUES (?)"_qs, {SQLiteValue::text(u"a"_qs)}).step();
        // The null breaks the NOT NULL on v and raises constraint error 19. The insert before it
        // succeeded by itself, so only a rollback can bring the count back to 0.
        c.prepare(u"INSERT INTO t (v) VALUES (?)"_qs, {SQLiteValue::null()}).step();
    });
    try {
        test::awaitOrThrow(std::move(task));
        FAIL() << "no error";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code(), 19);
        EXPECT_EQ(e.context(), u"stepping INSERT INTO t (v) VALUES (?)"_qs);
    }
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(notices->count(), 0);
    // No transaction is left open.
    auto next = database->run([](SQLiteConnection& c) { return sqlite3_get_autocommit(c.handle()); });
    // SQLite reports autocommit as 1 outside a transaction and 0 inside one.
    EXPECT_EQ(test::awaitOrThrow(std::move(next)), 1);
}

TEST_F(DatabaseTest, aFailingBeginRunsNeitherTheBodyNorARollback) {
    bool ranBody = false;
    auto task = database->run([&ranBody](SQLiteConnection& c) {
        c.execute(u"BEGIN"_qs); // a transaction already open makes BEGIN IMMEDIATE fail
        try {
            inTransaction(c, [&ranBody](SQLiteConnection&) { ranBody = true; });
        } catch (const SQLiteError& e) {
            // Has to be read before the ROLLBACK below, which ends the outer transaction and turns
            // autocommit on again.
            const bool stillOpen = sqlite3_get_autocommit(c.handle()) == 0;
            c.execute(u"ROLLBACK"_qs);
            return std::make_pair(e.description(), stillOpen);
        }
        // Reached only if the nested begin did not throw; the empty description then fails the
        // first check.
        return std::make_pair(QString(), false);
    });
    const auto [description, stillOpen] = test::awaitOrThrow(std::move(task));
    EXPECT_EQ(description, u"SQLite error 1 (cannot start a transaction within a transaction) while executing "
                           u"BEGIN IMMEDIATE"_qs);
    EXPECT_TRUE(stillOpen); // the outer transaction was not rolled back
    EXPECT_FALSE(ranBody);
}

TEST_F(DatabaseTest, onlyAnImmediateTransactionTakesTheWriteLockAtBegin) {
    struct Case {
        const char* name;
        TransactionMode mode;
        int stateInside;
    };
    const Case cases[] = {
        {"immediate", TransactionMode::Immediate, SQLITE_TXN_WRITE},
        {"deferred", TransactionMode::Deferred, SQLITE_TXN_NONE},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto task = database->run([mode = testCase.mode](SQLiteConnection& c) {
            // The state is read before the body runs any statement, so it shows what BEGIN alone
            // did. BEGIN IMMEDIATE takes the write lock at once, while a deferred transaction
            // takes no lock until its first read or write.
            const int inside = inTransaction(
                c, mode, [](SQLiteConnection& tc) { return sqlite3_txn_state(tc.handle(), "main"); });
            return std::make_pair(inside, sqlite3_get_autocommit(c.handle()));
        });
        const auto [inside, autocommitAfter] = test::awaitOrThrow(std::move(task));
        EXPECT_EQ(inside, testCase.stateInside);
        EXPECT_EQ(autocommitAfter, 1); // committed
    }
}

TEST_F(DatabaseTest, aFailingCommitIsRolledBackAndItsErrorRethrown) {
    // A deferred foreign key violation fails only at COMMIT.
    auto setUp = database->run([](SQLiteConnection& c) {
        // The failure depends on foreign keys being enforced on this connection; with them off,
        // the COMMIT would succeed.
        c.execute(u"CREATE TABLE parent (id TEXT PRIMARY KEY);"
                  u"CREATE TABLE child (p TEXT REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"_qs);
    });
    test::awaitOrThrow(std::move(setUp));
    auto task = database->transaction([](SQLiteConnection& c) {
        c.execute(u"INSERT INTO t (v) VALUES ('kept out')"_qs);
        // No parent row 'nobody' exists, yet this insert succeeds, since the check is put off
        // until COMMIT.
        c.execute(u"INSERT INTO child VALUES ('nobody')"_qs);
    });
    try {
        test::awaitOrThrow(std::move(task));
        FAIL() << "no error";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.description(), u"SQLite error 19 (FOREIGN KEY constraint failed) while executing COMMIT"_qs);
    }
    // SQLite leaves the transaction open when COMMIT fails on a deferred key. An explicit ROLLBACK
    // is therefore needed to take back the row in t, which broke no rule itself.
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(notices->count(), 0);
}

TEST_F(DatabaseTest, aFailingRollbackIsIgnoredAndTheBodysErrorRethrown) {
    auto task = database->transaction([](SQLiteConnection& c) {
        c.execute(u"INSERT INTO t (v) VALUES ('gone')"_qs);
        c.execute(u"ROLLBACK"_qs); // the ROLLBACK after the failure then finds no transaction
        throw std::invalid_argument("the body's own error");
    });
    try {
        test::awaitOrThrow(std::move(task));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the body's own error");
    }
    // The ROLLBACK inside the body has already undone the insert, so ignoring the second one loses
    // nothing.
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(notices->count(), 0);
}

TEST_F(DatabaseTest, aSingleStatementWritePostsEvenWhenNoRowMatched) {
    auto task = database->write([](SQLiteConnection& c) {
        c.prepare(u"UPDATE t SET v = ? WHERE id = ?"_qs, {SQLiteValue::text(u"x"_qs), SQLiteValue::integer(99)}).step();
        return c.changes();
    });
    // No row has id 99, so changes() is 0. write() does not look at its result before posting,
    // unlike writeIfChanged().
    EXPECT_EQ(test::awaitOrThrow(std::move(task)), 0);
    EXPECT_TRUE(notices->waitFor(1));
}

TEST_F(DatabaseTest, aPlainRunPostsNothing) {
    auto task = database->run([](SQLiteConnection& c) { c.execute(u"INSERT INTO t (v) VALUES ('quiet')"_qs); });
    test::awaitOrThrow(std::move(task));
    EXPECT_EQ(notices->count(), 0);
}

TEST(DatabaseWithoutNotifier, writesEverythingAndPostsNothing) {
    const DatabaseChangeNotifier elsewhere = test::uniqueNotifier();
    test::NoticeCounter notices(elsewhere);
    auto database = test::makeBareDatabase(std::nullopt);
    EXPECT_FALSE(database->changeNotifier().has_value());
    auto task = database->transaction([](SQLiteConnection& c) {
        c.execute(u"CREATE TABLE t (v); INSERT INTO t VALUES (1)"_qs);
        return *c.scalarInt(u"SELECT COUNT(*) FROM t"_qs);
    });
    EXPECT_EQ(test::awaitOrThrow(std::move(task)), 1);
    // A direct post must also return quietly when the database has no notifier.
    database->postChange();
    EXPECT_EQ(notices.count(), 0);
}

TEST(DatabaseLifetime, destructionFinishesTheJobsAlreadyGiven) {
    const QString path = test::freshDatabasePath();
    // Both tasks are kept outside the block so that they outlive the Database that runs their
    // jobs.
    std::optional<QCoro::Task<>> create;
    std::optional<QCoro::Task<qint64>> insert;
    {
        auto connection = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
        Database database(connection, path, std::nullopt);
        create = database.run([](SQLiteConnection& c) { c.execute(u"CREATE TABLE t (v)"_qs); });
        insert = database.run([](SQLiteConnection& c) {
            c.execute(u"INSERT INTO t VALUES (1)"_qs);
            return *c.scalarInt(u"SELECT COUNT(*) FROM t"_qs);
        });
        // Destroyed before either task was awaited.
    }
    // A separate connection reads the file before either task is awaited. Finding the row there
    // shows that the destructor waited for both queued jobs, in order, since the insert needs the
    // table.
    auto reader = SQLiteConnection::open(path, SQLiteConnection::Access::readOnly);
    EXPECT_EQ(reader->scalarInt(u"SELECT COUNT(*) FROM t"_qs), 1);
    // Their callers still get the outcomes, on a later turn of the event loop (and the sanitizer run sees every
    // frame end).
    test::awaitOrThrow(std::move(*create));
    EXPECT_EQ(test::awaitOrThrow(std::move(*insert)), 1);
}

TEST(DatabaseLifetime, theAwaitingCoroutineMayReleaseTheDatabase) {
    auto body = []() -> QCoro::Task<qint64> {
        std::shared_ptr<Database> database = test::makeBareDatabase();
        const qint64 answer = co_await database->run([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT 7"_qs); });
        // Drops the only owner, so the Database is destroyed while the coroutine it resumed is
        // still running. The code that delivers a result must not use the Database once it has
        // resumed the caller.
        database.reset(); // from inside the resumption the executor delivered
        co_return answer;
    };
    auto task = body();
    EXPECT_EQ(test::awaitOrThrow(std::move(task)), 7);
}

} // namespace
} // namespace tolvan
