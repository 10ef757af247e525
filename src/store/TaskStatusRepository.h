#pragma once

#include "store/CardStatus.h"
#include "store/TaskStatusRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

class SQLiteConnection;

// The statements on `task_statuses`, run synchronously on a connection. Failures throw SQLiteError or
// RepositoryError; nothing here posts the change notice. Through Database: taskStatuses goes through run(); a save
// runs inside the card detail's own Database::transaction(), which posts after its COMMIT.
class TaskStatusRepository {
public:
    // The card's records in ascending id order. A row whose status is none of the four stored values is left out;
    // a NULL bookmark stops the read with RepositoryError::malformedRow for "task_statuses" ("bookmark is NULL").
    static QList<TaskStatusRecord> taskStatuses(SQLiteConnection& connection, const QString& cardID);

    // Inside the caller's "BEGIN IMMEDIATE" transaction (the caller commits and posts the notice). Checks the card
    // first: no row throws RepositoryError::notFound for "cards", an archived card cardArchived, and a stored
    // bookmark other than the one the caller read with the card (byte for byte) cardBookmarkChanged. Then, with a
    // record id, updates that record's status and task-folder bookmark (no such record of the card: notFound for
    // "task_statuses"), or without one inserts a record with a fresh id.
    static void saveTaskStatus(SQLiteConnection& connection, const QString& cardID,
                               const std::optional<QByteArray>& cardBookmark, const std::optional<QString>& recordID,
                               const QByteArray& taskBookmark, CardStatus status);
};

} // namespace tolvan
