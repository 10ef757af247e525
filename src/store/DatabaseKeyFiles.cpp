// The key-file operations of Database: one statement each; every write but the missing flag posts the notice.
#include "store/Database.h"
#include "store/KeyFileRepository.h"

namespace tolvan {

QCoro::Task<QHash<QString, ChecklistProgress>> Database::checklistProgress() {
    return run([](SQLiteConnection& c) { return KeyFileRepository::checklistProgress(c); });
}

QCoro::Task<double> Database::maxChecklistSortOrder(QString cardID) {
    return run([cardID = std::move(cardID)](SQLiteConnection& c) {
        return KeyFileRepository::maxChecklistSortOrder(c, cardID);
    });
}

QCoro::Task<> Database::insertChecklistItem(ChecklistItem item) {
    return write([item = std::move(item)](SQLiteConnection& c) { KeyFileRepository::insertChecklistItem(c, item); });
}

QCoro::Task<QList<ChecklistItem>> Database::checklistItems(QString cardID) {
    return run(
        [cardID = std::move(cardID)](SQLiteConnection& c) { return KeyFileRepository::checklistItems(c, cardID); });
}

QCoro::Task<> Database::setChecklistItemDone(bool done, QString itemID) {
    return write([done, itemID = std::move(itemID)](SQLiteConnection& c) {
        KeyFileRepository::setChecklistItemDone(c, done, itemID);
    });
}

QCoro::Task<> Database::setChecklistItemMissing(bool missing, QString itemID) {
    // Bookkeeping after resolving the key file's bookmark: other processes have no use for it, so no notice.
    return run([missing, itemID = std::move(itemID)](SQLiteConnection& c) {
        KeyFileRepository::setChecklistItemMissing(c, missing, itemID);
    });
}

QCoro::Task<> Database::deleteChecklistItem(QString itemID) {
    return write(
        [itemID = std::move(itemID)](SQLiteConnection& c) { KeyFileRepository::deleteChecklistItem(c, itemID); });
}

} // namespace tolvan
