#pragma once

#include <QByteArray>
#include <QString>

namespace tolvan {

// A key file of a card (row of `checklist_items`).
struct ChecklistItem {
    QString id;
    QString cardID;
    QByteArray bookmark;
    QString displayName;
    bool isDone = false;
    bool isMissing = false;
    double sortOrder = 0;

    bool operator==(const ChecklistItem&) const = default;
};

} // namespace tolvan
