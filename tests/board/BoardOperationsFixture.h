#pragma once

// The board fixture with what the tests of moves, drops and adds need besides: the order of a column as stored,
// drops made of fixed items, archived cards, key files and a model with a creator of the test's own.

#include "support/BoardModelFixture.h"

#include "store/ChecklistItem.h"

#include <QStringList>

#include <initializer_list>

namespace tolvan::test {

class BoardOperationsFixture : public BoardModelFixture {
protected:
    // The ids of the cards of a column in stored order, read from the database.
    QStringList storedColumn(CardStatus status);
    // Every card as stored.
    QList<Card> storedCards();
    std::optional<Card> storedCard(const QString& id);
    QList<ChecklistItem> keyFiles(const QString& cardID);
    // Cards of the names in a column, in that order.
    void addColumn(std::initializer_list<const char*> names, CardStatus status = CardStatus::notStarted) {
        double order = 0;
        for (const char* name : names)
            addCard(QString::fromLatin1(name), status, order++);
    }
    // An archived Complete card whose folder exists.
    Card addArchivedCard(const QString& name);
    // A folder under the card root (made) and its location.
    QUrl makeFolder(const QString& name);
    // A file inside a folder under the card root (both made).
    QUrl makeFile(const QString& folder, const QString& name);
    // A drop that yields these items.
    static QCoro::Task<BoardModel::DroppedItems> dropped(QStringList cardIDs, QList<QUrl> locations = {});
    // Builds the model anew with this creator.
    void makeModelWithCreator(BoardModel::NewCardCreator creator);
    // Loads and selects the card.
    void loadAndSelect(const QString& id);
};

} // namespace tolvan::test
