/*
 * Carries out the helpers shared by the tests of moves and new cards: reading back what is stored,
 * making cards and files, and building the model anew. The readers run repository functions on the
 * database and wait for the answer, so they show the stored state even where the model has not
 * caught up.
 */
#include "BoardOperationsFixture.h"

#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/KeyFileRepository.h"

#include "support/TemporaryFolders.h"

namespace tolvan::test {

// Keeps the order in which the repository lists the cards and does not look at archivedAt.
QStringList BoardOperationsFixture::storedColumn(CardStatus status) {
    QStringList ids;
    for (const Card& card : storedCards()) {
        if (card.status == status)
            ids.append(card.id);
    }
    return ids;
}

QList<Card> BoardOperationsFixture::storedCards() {
    return awaitOrThrow(database->run(&CardRepository::cards));
}

std::optional<Card> BoardOperationsFixture::storedCard(const QString& id) {
    return awaitOrThrow(database->run(&CardRepository::card, id));
}

QList<ChecklistItem> BoardOperationsFixture::keyFiles(const QString& cardID) {
    return awaitOrThrow(database->run(&KeyFileRepository::checklistItems, cardID));
}

Card BoardOperationsFixture::addArchivedCard(const QString& name) {
    Card card = makeCard(name, CardStatus::complete, 0);
    card.archivedAt = clock.now();
    storeCard(card);
    return card;
}

QUrl BoardOperationsFixture::makeFolder(const QString& name) {
    return QUrl::fromLocalFile(makeFolderAt(folderPath(name)));
}

QUrl BoardOperationsFixture::makeFile(const QString& folder, const QString& name) {
    return QUrl::fromLocalFile(writeFileAt(folderPath(folder) + u'/' + name));
}

QCoro::Task<BoardModel::DroppedItems> BoardOperationsFixture::dropped(QStringList cardIDs, QList<QUrl> locations) {
    co_return BoardModel::DroppedItems{std::move(cardIDs), std::move(locations)};
}

void BoardOperationsFixture::makeModelWithCreator(BoardModel::NewCardCreator creator) {
    // The old model goes first, so that two are not alive at once. Stored cards remain, but the
    // new model has to be loaded again.
    model.reset();
    TolvanServices services{AppGroupContainer{}, database, notifier, MigrationOutcome{}};
    model = std::make_unique<BoardModel>(std::move(services), *timer, *viewSettings, workspaces, *newCardLocation,
                                         std::move(creator), mirror);
}

void BoardOperationsFixture::loadAndSelect(const QString& id) {
    // A failed load returns from this helper alone and selects nothing.
    ASSERT_TRUE(load());
    model->setSelectedCardID(id);
}

} // namespace tolvan::test
