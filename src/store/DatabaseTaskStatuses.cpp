// The task-status read of Database. Saving a status runs inside the card detail's own transaction
// (TaskStatusRepository::saveTaskStatus), which posts the change notice after its COMMIT.
#include "store/Database.h"
#include "store/TaskStatusRepository.h"

namespace tolvan {

QCoro::Task<QList<TaskStatusRecord>> Database::taskStatuses(QString cardID) {
    return run(
        [cardID = std::move(cardID)](SQLiteConnection& c) { return TaskStatusRepository::taskStatuses(c, cardID); });
}

} // namespace tolvan
