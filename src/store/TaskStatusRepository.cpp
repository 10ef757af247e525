/*
 * Reads and saves the status of a card's task folders. A read maps rows to records and skips those
 * whose status is not recognised. A save checks the card row first, then updates the record the
 * caller names or inserts a new one. The check and the write are separate statements with no
 * transaction begun here, so they see the same state only inside the one the caller holds.
 */
#include "store/TaskStatusRepository.h"

#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"

#include "base/Text.h"

namespace tolvan {

QList<TaskStatusRecord> TaskStatusRepository::taskStatuses(SQLiteConnection& connection, const QString& cardID) {
    SQLiteStatement statement =
        connection.prepare(QStringLiteral("SELECT id, card_id, bookmark, status FROM task_statuses\n"
                                          "WHERE card_id = ? ORDER BY id"),
                           {SQLiteValue::text(cardID)});
    QList<TaskStatusRecord> records;
    while (statement.step()) {
        // Read ahead of the checks so that the error for a NULL bookmark can name the row.
        const QString id = statement.text(0).value_or(QString());
        std::optional<QByteArray> bookmark = statement.blob(2);
        if (!bookmark)
            throw RepositoryError::malformedRow(QStringLiteral("task_statuses"), id,
                                                QStringLiteral("bookmark is NULL"));
        const std::optional<CardStatus> status = cardStatusFromStored(statement.text(3).value_or(QString()));
        if (!status)
            continue;
        records.append(TaskStatusRecord{id, statement.text(1).value_or(QString()), std::move(*bookmark), *status});
    }
    return records;
}

void TaskStatusRepository::saveTaskStatus(SQLiteConnection& connection, const QString& cardID,
                                          const std::optional<QByteArray>& cardBookmark,
                                          const std::optional<QString>& recordID, const QByteArray& taskBookmark,
                                          CardStatus status) {
    {
        // The block ends this SELECT's life before the write below is prepared.
        SQLiteStatement card =
            connection.prepare(QStringLiteral("SELECT archived_at IS NOT NULL, bookmark FROM cards WHERE id = ?"),
                               {SQLiteValue::text(cardID)});
        if (!card.step())
            throw RepositoryError::notFound(QStringLiteral("cards"), cardID);
        if (card.int64(0) != 0)
            throw RepositoryError::cardArchived(cardID);
        // Both sides are optionals: nothing equals only nothing, so a bookmark gained or lost
        // since the caller's read counts as a change too.
        if (card.blob(1) != cardBookmark)
            throw RepositoryError::cardBookmarkChanged(cardID);
    }

    if (recordID) {
        connection
            .prepare(QStringLiteral("UPDATE task_statuses SET status = ?, bookmark = ?\n"
                                    "WHERE id = ? AND card_id = ?"),
                     {SQLiteValue::text(storedValue(status)), SQLiteValue::blob(taskBookmark),
                      SQLiteValue::text(*recordID), SQLiteValue::text(cardID)})
            .step();
        // SQLite counts a matched row as changed even when the new values equal the old, so 0
        // means that no row had this id and card, not that the save was a repeat.
        if (connection.changes() == 0)
            throw RepositoryError::notFound(QStringLiteral("task_statuses"), *recordID);
        return;
    }
    connection
        .prepare(QStringLiteral("INSERT INTO task_statuses (id, card_id, bookmark, status)\n"
                                "VALUES (?, ?, ?, ?)"),
                 {SQLiteValue::text(text::newIdentifier()), SQLiteValue::text(cardID), SQLiteValue::blob(taskBookmark),
                  SQLiteValue::text(storedValue(status))})
        .step();
}

} // namespace tolvan
