#pragma once

#include "store/CardStatus.h"

#include <QByteArray>
#include <QString>

namespace tolvan {

// The stored status of one task folder of a card (row of `task_statuses`). The bookmark of the task folder lets the
// status follow the folder when it is renamed or moved.
struct TaskStatusRecord {
    QString id;
    QString cardID;
    QByteArray bookmark;
    CardStatus status = CardStatus::notStarted;

    bool operator==(const TaskStatusRecord&) const = default;
};

} // namespace tolvan
