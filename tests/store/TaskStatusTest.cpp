/*
 * Checks how task status records are saved and read back through a real SQLite store. Each test
 * starts from three cards that hold the same bookmark, one of them archived. A save names a card,
 * the bookmark the caller last read from it and optionally an existing record, then runs in its
 * own transaction; reads go through the database executor. A save whose card, bookmark or record
 * doesn't match the store throws and leaves the table as it was.
 */
#include "BoardStoreFixture.h"

#include "store/RepositoryError.h"
#include "store/TaskStatusRepository.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::awaitOrThrow;

const QByteArray cardBookmark("card-bookmark");

class TaskStatusTest : public test::BoardStoreFixture {
protected:
    // All three cards share one bookmark, so a refusal for OTHER or ARCHIVED can't be due to a
    // bookmark mismatch.
    void SetUp() override {
        BoardStoreFixture::SetUp();
        addCard(QStringLiteral("C"), false, cardBookmark);
        addCard(QStringLiteral("OTHER"), false, cardBookmark);
        addCard(QStringLiteral("ARCHIVED"), true, cardBookmark);
    }

    // Saves as the card detail does: in its own transaction.
    void save(const QString& cardID, const std::optional<QByteArray>& bookmark, const std::optional<QString>& recordID,
              const QByteArray& taskBookmark, CardStatus status) {
        // The outer lambda copies the arguments, so it doesn't depend on the caller's references
        // while the work is queued. The inner one refers to those copies and must run before the
        // outer one returns.
        onDatabase([=](SQLiteConnection& c) {
            inTransaction(c, [&](SQLiteConnection& tc) {
                TaskStatusRepository::saveTaskStatus(tc, cardID, bookmark, recordID, taskBookmark, status);
            });
        });
    }

    QList<TaskStatusRecord> records(const QString& cardID) {
        return awaitOrThrow(database->run(&TaskStatusRepository::taskStatuses, cardID));
    }

    // The description of what a save throws, or "" when it succeeds.
    QString refusal(const QString& cardID, const std::optional<QByteArray>& bookmark,
                    const std::optional<QString>& recordID) {
        // Only RepositoryError becomes text; another exception type escapes and fails the test.
        // The status tried is always waiting, which lets RefusalsWriteNothing tell a leaked write
        // from its stored notStarted.
        try {
            save(cardID, bookmark, recordID, QByteArray("task"), CardStatus::waiting);
        } catch (const RepositoryError& error) {
            return error.description();
        }
        return {};
    }
};

TEST_F(TaskStatusTest, SavingWithoutARecordInsertsAndWithItsIdUpdatesInPlace) {
    const int before = notices();
    save(QStringLiteral("C"), cardBookmark, std::nullopt, QByteArray("task-1"), CardStatus::inProgress);
    QList<TaskStatusRecord> stored = records(QStringLiteral("C"));
    ASSERT_EQ(stored.size(), 1);
    const TaskStatusRecord first = stored.first();
    EXPECT_EQ(first.cardID, QStringLiteral("C"));
    EXPECT_EQ(first.bookmark, QByteArray("task-1"));
    EXPECT_EQ(first.status, CardStatus::inProgress);
    EXPECT_EQ(first.id.size(), 36);

    // Two bookmarks are in play: cardBookmark must still match the card, while the record's own
    // bookmark changes from task-1 to task-1-moved. The one-element list below shows that the row
    // was replaced and none added.
    save(QStringLiteral("C"), cardBookmark, first.id, QByteArray("task-1-moved"), CardStatus::complete);
    stored = records(QStringLiteral("C"));
    EXPECT_EQ(stored, (QList<TaskStatusRecord>{
                          {first.id, QStringLiteral("C"), QByteArray("task-1-moved"), CardStatus::complete}}));
    EXPECT_EQ(notices(), before) << "the caller posts after its commit";
}

TEST_F(TaskStatusTest, RefusalsWriteNothing) {
    save(QStringLiteral("C"), cardBookmark, std::nullopt, QByteArray("task"), CardStatus::notStarted);
    const QString recordID = records(QStringLiteral("C")).first().id;

    EXPECT_EQ(refusal(QStringLiteral("ARCHIVED"), cardBookmark, std::nullopt),
              QStringLiteral("Row ARCHIVED in cards is archived."));
    EXPECT_EQ(refusal(QStringLiteral("C"), QByteArray("read-before-the-folder-moved"), recordID),
              QStringLiteral("Row C in cards no longer holds the bookmark it was read with."));
    // Passing no bookmark doesn't skip the check: against a card that holds one, it counts as a
    // mismatch.
    EXPECT_EQ(refusal(QStringLiteral("C"), std::nullopt, recordID),
              QStringLiteral("Row C in cards no longer holds the bookmark it was read with."));
    EXPECT_EQ(refusal(QStringLiteral("GONE"), cardBookmark, std::nullopt), QStringLiteral("No row GONE in cards."));
    EXPECT_EQ(refusal(QStringLiteral("C"), cardBookmark, QStringLiteral("VANISHED")),
              QStringLiteral("No row VANISHED in task_statuses."));
    // The record id exists but belongs to C, so the lookup has to match id and card together.
    EXPECT_EQ(refusal(QStringLiteral("OTHER"), cardBookmark, recordID),
              QStringLiteral("No row ") + recordID + QStringLiteral(" in task_statuses."))
        << "a record of another card is not found";

    // Both checks are needed: a leaked insert would raise the count, and a leaked update would
    // turn notStarted into waiting.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM task_statuses")), 1);
    EXPECT_EQ(records(QStringLiteral("C")).first().status, CardStatus::notStarted);
}

TEST_F(TaskStatusTest, ReadLeavesOutUnknownStatusesAndComesInIdOrder) {
    // Ignoring CHECK constraints lets the unknown status 'Done' into the table. B goes in before
    // A, so id order differs from insertion order. Of the four rows, C drops out for its status
    // and D for its card, which leaves A, then B.
    execute(QStringLiteral("PRAGMA ignore_check_constraints = ON;"
                           "INSERT INTO task_statuses VALUES ('B', 'C', X'01', 'waiting');"
                           "INSERT INTO task_statuses VALUES ('A', 'C', X'', 'complete');"
                           "INSERT INTO task_statuses VALUES ('C', 'C', X'02', 'Done');"
                           "INSERT INTO task_statuses VALUES ('D', 'OTHER', X'03', 'waiting');"
                           "PRAGMA ignore_check_constraints = OFF;"));
    const QList<TaskStatusRecord> stored = records(QStringLiteral("C"));
    EXPECT_EQ(stored, (QList<TaskStatusRecord>{
                          {QStringLiteral("A"), QStringLiteral("C"), QByteArray(), CardStatus::complete},
                          {QStringLiteral("B"), QStringLiteral("C"), QByteArray("\x01"), CardStatus::waiting}}));
}

TEST_F(TaskStatusTest, DeletingTheCardDeletesItsStatuses) {
    save(QStringLiteral("C"), cardBookmark, std::nullopt, QByteArray("task"), CardStatus::waiting);
    // Plain SQL bypasses the repository, so the database itself must remove the dependent rows.
    execute(QStringLiteral("DELETE FROM cards WHERE id = 'C'"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM task_statuses")), 0);
}

} // namespace
} // namespace tolvan
