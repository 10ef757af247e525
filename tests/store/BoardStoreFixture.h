#pragma once

// A fixture for the repository tests of links, projects and tags, task statuses and time sessions: a Database over a
// fresh file at the current schema, a counter of its change notices, and helpers to put cards in place and run SQL
// on the database thread.

#include "StoreTestSupport.h"

#include "store/Database.h"
#include "store/SQLiteStatement.h"
#include "store/Schema.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {

class BoardStoreFixture : public testing::Test {
protected:
    // Runs a job on the database thread and waits for it (rethrowing its error).
    template <typename F> auto onDatabase(F job) { return awaitOrThrow(database->run(std::move(job))); }

    void SetUp() override {
        database = makeBareDatabase(notifier);
        onDatabase([](SQLiteConnection& c) { Schema::migrate(c); });
        ASSERT_TRUE(counter.isObserving());
    }

    // Runs SQL text on the database thread (no notice).
    void execute(const QString& sql) {
        onDatabase([sql](SQLiteConnection& c) { c.execute(sql); });
    }

    qint64 count(const QString& sql) {
        return onDatabase([sql](SQLiteConnection& c) { return c.scalarInt(sql).value_or(-1); });
    }

    // A card row in Not Started, or in Complete and archived, with the given bookmark (no notice).
    void addCard(const QString& id, bool archived = false, const QByteArray& bookmark = QByteArray("bookmark")) {
        onDatabase([=](SQLiteConnection& c) {
            c.prepare(QStringLiteral("INSERT INTO cards (id, bookmark, display_path, display_name, status, priority, "
                                     "sort_order, created_at, status_changed_at, archived_at) "
                                     "VALUES (?, ?, '/tmp/x', 'x', ?, 'later', 1.0, 0, 0, ?)"),
                      {SQLiteValue::text(id), SQLiteValue::blob(bookmark),
                       SQLiteValue::text(archived ? QStringLiteral("complete") : QStringLiteral("not_started")),
                       archived ? SQLiteValue::integer(100) : SQLiteValue::null()})
                .step();
        });
    }

    // The change notices delivered so far.
    int notices() { return counter.count(); }

    DatabaseChangeNotifier notifier = uniqueNotifier();
    NoticeCounter counter{notifier};
    std::unique_ptr<Database> database;
};

} // namespace tolvan::test
