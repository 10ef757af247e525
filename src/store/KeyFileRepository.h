#pragma once

#include "store/ChecklistItem.h"
#include "store/ChecklistProgress.h"

#include <QHash>
#include <QList>
#include <QString>

namespace tolvan {

class SQLiteConnection;

// The statements on `checklist_items` (a card's key files), run synchronously on a connection; none of them posts
// anything itself. Each write is one statement. Failures throw SQLiteError or RepositoryError.
//
// Through Database: the reads, maxChecklistSortOrder and setChecklistItemMissing (bookkeeping after resolving the
// key file's bookmark, of no use to other processes) go through run(); every other write through write().
class KeyFileRepository {
public:
    // Done and total key files per card id; cards without key files have no entry.
    static QHash<QString, ChecklistProgress> checklistProgress(SQLiteConnection& connection);
    // The sort order for a key file added at the end of the card's list: the largest + 1.0, or 0.0 when it has none.
    static double maxChecklistSortOrder(SQLiteConnection& connection, const QString& cardID);
    static void insertChecklistItem(SQLiteConnection& connection, const ChecklistItem& item);
    // The card's key files in ascending sort order. A row without a bookmark fails the whole read.
    static QList<ChecklistItem> checklistItems(SQLiteConnection& connection, const QString& cardID);
    static void setChecklistItemDone(SQLiteConnection& connection, bool done, const QString& itemID);
    static void setChecklistItemMissing(SQLiteConnection& connection, bool missing, const QString& itemID);
    static void deleteChecklistItem(SQLiteConnection& connection, const QString& itemID);
};

} // namespace tolvan
