/*
 * Reads and writes the key-file rows of cards, turning each row into a ChecklistItem or a per-card
 * count. The writes share runWrite(), which binds the values and steps once, and flag(), which
 * fixes how booleans are stored. To append an item, a caller first asks maxChecklistSortOrder()
 * for the next key and puts it in the item, since the insert stores the sort order it is given.
 */
#include "store/KeyFileRepository.h"

#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"

namespace tolvan {

namespace {

// One step() is enough because these statements return no rows and SQLite runs them to completion
// on the first step. The number of changed rows is not checked, so an UPDATE or DELETE for an
// unknown id passes silently.
void runWrite(SQLiteConnection& connection, const QString& sql, const std::vector<SQLiteValue>& values) {
    SQLiteStatement statement = connection.prepare(sql, values);
    statement.step();
}

SQLiteValue flag(bool value) {
    return SQLiteValue::integer(value ? 1 : 0);
}

} // namespace

// The grouping yields one row per card that has items. With three items of which one is done, the
// row holds 3 and 1 and becomes {1, 3}: the done count goes first, the reverse of the column
// order.
QHash<QString, ChecklistProgress> KeyFileRepository::checklistProgress(SQLiteConnection& connection) {
    SQLiteStatement statement = connection.prepare(QStringLiteral("SELECT card_id, count(*), sum(is_done)\n"
                                                                  "FROM checklist_items GROUP BY card_id"));
    QHash<QString, ChecklistProgress> progress;
    while (statement.step()) {
        const auto cardID = statement.text(0);
        // A row group without a card id has no key to be stored under, so it is left out.
        if (!cardID)
            continue;
        progress.insert(*cardID, ChecklistProgress{statement.int64(2), statement.int64(1)});
    }
    return progress;
}

// Despite its name this returns the next free key, not the maximum: items at 0.0, 1.0 and 2.5 give
// 3.5.
double KeyFileRepository::maxChecklistSortOrder(SQLiteConnection& connection, const QString& cardID) {
    SQLiteStatement statement = connection.prepare(
        QStringLiteral("SELECT max(sort_order) FROM checklist_items WHERE card_id = ?"), {SQLiteValue::text(cardID)});
    // max() over no rows still yields one row, holding NULL, so the NULL test is what detects a
    // card without items.
    if (!statement.step() || statement.isNull(0))
        return 0.0;
    return statement.real(0) + 1.0;
}

void KeyFileRepository::insertChecklistItem(SQLiteConnection& connection, const ChecklistItem& item) {
    runWrite(connection,
             QStringLiteral("INSERT INTO checklist_items (id, card_id, bookmark, display_name, is_done, is_missing, "
                            "sort_order)\n"
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {SQLiteValue::text(item.id), SQLiteValue::text(item.cardID), SQLiteValue::blob(item.bookmark),
              SQLiteValue::text(item.displayName), flag(item.isDone), flag(item.isMissing),
              SQLiteValue::real(item.sortOrder)});
}

QList<ChecklistItem> KeyFileRepository::checklistItems(SQLiteConnection& connection, const QString& cardID) {
    SQLiteStatement statement =
        connection.prepare(QStringLiteral("SELECT id, card_id, bookmark, display_name, is_done, is_missing, "
                                          "sort_order FROM checklist_items\n"
                                          "WHERE card_id = ? ORDER BY sort_order"),
                           {SQLiteValue::text(cardID)});
    QList<ChecklistItem> items;
    while (statement.step()) {
        ChecklistItem item;
        // Read before the bookmark check so that the error can name the offending row.
        item.id = statement.text(0).value_or(QString());
        auto bookmark = statement.blob(2);
        if (!bookmark)
            throw RepositoryError::malformedRow(QStringLiteral("checklist_items"), item.id,
                                                QStringLiteral("bookmark is NULL"));
        item.cardID = statement.text(1).value_or(QString());
        item.bookmark = std::move(*bookmark);
        item.displayName = statement.text(3).value_or(QString());
        // Only a stored 1 reads as true, which matches what flag() writes.
        item.isDone = statement.int64(4) == 1;
        item.isMissing = statement.int64(5) == 1;
        item.sortOrder = statement.real(6);
        items.push_back(std::move(item));
    }
    return items;
}

void KeyFileRepository::setChecklistItemDone(SQLiteConnection& connection, bool done, const QString& itemID) {
    runWrite(connection, QStringLiteral("UPDATE checklist_items SET is_done = ? WHERE id = ?"),
             {flag(done), SQLiteValue::text(itemID)});
}

void KeyFileRepository::setChecklistItemMissing(SQLiteConnection& connection, bool missing, const QString& itemID) {
    runWrite(connection, QStringLiteral("UPDATE checklist_items SET is_missing = ? WHERE id = ?"),
             {flag(missing), SQLiteValue::text(itemID)});
}

void KeyFileRepository::deleteChecklistItem(SQLiteConnection& connection, const QString& itemID) {
    runWrite(connection, QStringLiteral("DELETE FROM checklist_items WHERE id = ?"), {SQLiteValue::text(itemID)});
}

} // namespace tolvan
