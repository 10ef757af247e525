/*
 * Follows folders from the moment they are added to the card that is stored, selected and reported
 * to the user. For each folder the model either finds a card that already stands for it, takes
 * back a stranded one at the same path, or inserts a new one. It then tells in a notice what the
 * user cannot see, and in an error message what failed. Tests read the result twice, from the
 * store and from the model, and a spy on the loading signal shows whether a reload took place.
 */
#include "BoardOperationsFixture.h"

#include "folders/SecurityScopedBookmark.h"

#include <QDir>
#include <QSignalSpy>

namespace tolvan {
namespace {

using test::BoardOperationsFixture;

class BoardAddingTest : public BoardOperationsFixture {
protected:
    // Changes a copy of the current filter and sets it as a whole, so the priorities and the other
    // statuses stay as they were.
    void hideStatus(CardStatus status) {
        BoardFilter filter = model->filter();
        filter.visibleStatuses.remove(status);
        model->setFilter(filter);
    }
    // Keeps no notice apart from a notice with an empty text, which a plain string could not do.
    std::optional<QString> noticeText() const {
        return model->notice() ? std::optional(model->notice()->message) : std::nullopt;
    }
};

TEST_F(BoardAddingTest, aNewCardGoesToTheBottomOfNotStartedAsLaterWithWholeSeconds) {
    addCard(QStringLiteral("a"), CardStatus::notStarted, 4.5);
    addCard(QStringLiteral("w"), CardStatus::waiting, 9);
    // Without a fraction of a second on the clock, the two checks for zero milliseconds could pass
    // even if nothing were cut off.
    clock.advance(std::chrono::milliseconds(750));
    const QUrl folder = makeFolder(QStringLiteral("Budget"));
    const QString id = test::await(model->insertNewCard(folder, SecurityScopedBookmark::create(folder)));
    const std::optional<Card> card = storedCard(id);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    // One more than 4.5, the largest key among the cards that are not started. The waiting card at
    // 9 belongs to another status and does not count.
    EXPECT_EQ(card->sortOrder, 5.5);
    EXPECT_EQ(card->status, CardStatus::notStarted);
    EXPECT_EQ(card->priority, Priority::later);
    EXPECT_EQ(card->displayName, QStringLiteral("Budget"));
    EXPECT_EQ(card->displayPath, folderPath(QStringLiteral("Budget")));
    EXPECT_EQ(card->createdAt.time().msec(), 0);
    EXPECT_EQ(card->statusChangedAt.time().msec(), 0);
    EXPECT_FALSE(card->projectID || card->archivedAt || card->title || card->isMissing);
}

TEST_F(BoardAddingTest, twoInsertsAtOnceNeverShareABottomKey) {
    const QUrl x = makeFolder(QStringLiteral("x"));
    const QUrl y = makeFolder(QStringLiteral("y"));
    auto first = model->insertNewCard(x, SecurityScopedBookmark::create(x));
    // Called before the first insert has been awaited, so both can be under way when they look for
    // the bottom key.
    auto second = model->insertNewCard(y, SecurityScopedBookmark::create(y));
    test::await(std::move(first));
    test::await(std::move(second));
    const QList<Card> cards = storedCards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_NE(cards[0].sortOrder, cards[1].sortOrder);
}

TEST_F(BoardAddingTest, theAddNoticeSaysWhyTheFilterHidesTheNewCards) {
    ASSERT_TRUE(load());
    hideStatus(CardStatus::notStarted);
    test::await(model->addFolders({makeFolder(QStringLiteral("Budget"))}));
    EXPECT_EQ(noticeText(), QStringLiteral("“Budget” was added, but the current filter hides it."));

    makeStore(false);
    ASSERT_TRUE(load());
    // This preset hides the new card by its priority, so the notice names Later. Above, the
    // priority was shown and the status was hidden, so the notice blames the filter.
    model->applyPreset(BoardPreset::thisWeek);
    test::await(model->addFolders({makeFolder(QStringLiteral("Budget 2"))}));
    EXPECT_EQ(noticeText(), QStringLiteral("“Budget 2” was added as Later, which this view hides."));
    // The new card is still selected.
    ASSERT_TRUE(model->selectedCardID().has_value());
    EXPECT_EQ(model->selectedCard()->displayName, QStringLiteral("Budget 2"));
}

TEST_F(BoardAddingTest, addedCardsNoticeCountsHiddenCardsAndNamesTheirPriorities) {
    addCard(QStringLiteral("l"));
    addCard(QStringLiteral("n"));
    addCard(QStringLiteral("t"));
    // Writes to the stored rows directly, so it has to come before load(), which brings the
    // changes into the model.
    execute(QStringLiteral("UPDATE cards SET priority = 'now' WHERE id = 'N'; "
                           "UPDATE cards SET priority = 'today', title = 'Titled' WHERE id = 'T'"));
    ASSERT_TRUE(load());
    BoardFilter filter = model->filter();
    filter.priorities = {Priority::today};
    model->setFilter(filter);
    // With just Today shown, L as Later and N as Now are hidden while T is visible, so the notice
    // counts two of the three cards and names those two priorities.
    EXPECT_EQ(model->addedCardsNotice({"L", "N", "T"}),
              QStringLiteral("2 folders were added as Later and Now, which this view hides."));
    // A visible card, an empty list and an id that the model does not know leave nothing to
    // explain, so there is no notice.
    EXPECT_EQ(model->addedCardsNotice({"T"}), std::nullopt);
    EXPECT_EQ(model->addedCardsNotice({}), std::nullopt);
    EXPECT_EQ(model->addedCardsNotice({"NOBODY"}), std::nullopt);
    filter.priorities = {Priority::later};
    filter.visibleStatuses.remove(CardStatus::notStarted);
    model->setFilter(filter);
    // Later is among the shown priorities, so it must be the status that hides this card, and
    // naming the priority would mislead.
    EXPECT_EQ(model->addedCardsNotice({"L"}), QStringLiteral("“l” was added, but the current filter hides it."));
    // Priorities {later} with Not Started hidden: one hidden card's priority is in the set, so the filter is blamed.
    EXPECT_EQ(model->addedCardsNotice({"L", "T"}),
              QStringLiteral("2 folders were added, but the current filter hides them."));
    // Both the priority and the status hide this card, and the priority is the reason given. The
    // title stands in for the folder name.
    EXPECT_EQ(model->addedCardsNotice({"T"}), QStringLiteral("“Titled” was added as Today, which this view hides."));
}

TEST_F(BoardAddingTest, archivedNoticeByCount) {
    // The first number counts the folders of archived cards and the second the folders that were
    // added. "That folder" is used when the one folder was the whole call; with others beside it,
    // the text gives the number.
    EXPECT_EQ(BoardModel::archivedAddNotice(0, 3), std::nullopt);
    EXPECT_EQ(BoardModel::archivedAddNotice(1, 1),
              QStringLiteral("That folder belongs to an archived card. It is under Archived."));
    EXPECT_EQ(BoardModel::archivedAddNotice(1, 3),
              QStringLiteral("1 folder belongs to an archived card. It is under Archived."));
    EXPECT_EQ(BoardModel::archivedAddNotice(2, 3),
              QStringLiteral("2 folders belong to archived cards. They are under Archived."));
}

TEST_F(BoardAddingTest, foldersOfArchivedCardsAreNamedNotSelected) {
    const Card old1 = addArchivedCard(QStringLiteral("old1"));
    const Card old2 = addArchivedCard(QStringLiteral("old2"));
    ASSERT_TRUE(load());
    const QUrl old1Folder = QUrl::fromLocalFile(old1.displayPath);
    const QUrl old2Folder = QUrl::fromLocalFile(old2.displayPath);

    // Made after the first load, so it counts just the loads that addFolders sets off. Here there
    // are none, because nothing was written.
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    test::await(model->addFolders({old1Folder}));
    EXPECT_EQ(noticeText(), QStringLiteral("That folder belongs to an archived card. It is under Archived."));
    EXPECT_FALSE(model->selectedCardID().has_value());
    EXPECT_EQ(loads.count(), 0);

    test::await(
        model->addFolders({old1Folder, makeFolder(QStringLiteral("new1")), makeFolder(QStringLiteral("new2"))}));
    EXPECT_EQ(noticeText(), QStringLiteral("1 folder belongs to an archived card. It is under Archived."));
    // The archived folder comes first in the list but is passed over, so the selection falls on
    // the first new card.
    EXPECT_EQ(model->selectedCard()->displayName, QStringLiteral("new1"));

    hideStatus(CardStatus::notStarted);
    test::await(model->addFolders({old1Folder, old2Folder, makeFolder(QStringLiteral("new3"))}));
    // The notice about the hidden card comes first and the one about archived cards follows it in
    // the same text.
    EXPECT_EQ(noticeText(), QStringLiteral("“new3” was added, but the current filter hides it. 2 folders belong to "
                                           "archived cards. They are under Archived."));
    // Two archived cards and new1, new2 and new3: naming an archived folder again adds no row.
    EXPECT_EQ(storedCards().size(), 5);
}

TEST_F(BoardAddingTest, aTrackedFolderIsSelectedWithoutAWriteAndLeavesTheArchivedView) {
    const Card card = addCard(QStringLiteral("a"));
    ASSERT_TRUE(load());
    // Begins in the archived view, where the card could not be seen, so that adding its folder has
    // to switch back to the board.
    model->setMode(BoardMode::archived);
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    // Another spelling of the same folder is found by its identity.
    test::await(model->addFolders({QUrl::fromLocalFile(card.displayPath + u'/')}));
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(model->mode(), BoardMode::board);
    EXPECT_EQ(model->selectedCardID(), QStringLiteral("A"));
    EXPECT_EQ(storedCards().size(), 1);
}

TEST_F(BoardAddingTest, aStrandedCardAtTheSamePathIsTakenBackWithItsHistory) {
    // Waiting, Now and the key 7 all differ from what a new card gets, so the checks below can
    // tell a card that was taken back from a fresh one.
    Card card = makeCard(QStringLiteral("Plans"), CardStatus::waiting, 7);
    card.isMissing = true;
    card.priority = Priority::now;
    storeCard(card);
    // The folder went away and another one was made at its path.
    QDir(card.displayPath).removeRecursively();
    ASSERT_TRUE(load());
    const QUrl again = makeFolder(QStringLiteral("Plans"));
    test::await(model->addFolders({again}));
    const QList<Card> cards = storedCards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front().id, card.id);
    EXPECT_EQ(cards.front().status, CardStatus::waiting);
    EXPECT_EQ(cards.front().priority, Priority::now);
    EXPECT_FALSE(cards.front().isMissing);
    // The old bookmark belongs to the deleted folder, so taking the card back has to store one for
    // the folder now at the path.
    EXPECT_NE(cards.front().bookmark, card.bookmark);
    // The model's own record has to follow the store, or the card would still appear as missing.
    EXPECT_EQ(model->resolutions().value(card.id).availability, CardResolution::Availability::available);
    EXPECT_EQ(model->selectedCardID(), card.id);
}

TEST_F(BoardAddingTest, aDecomposedPathMatchesAStrandedCardRecordedComposed) {
    const QString composed = QStringLiteral("Caf\u00E9");
    Card card = makeCard(composed);
    card.isMissing = true;
    storeCard(card);
    QDir(card.displayPath).removeRecursively();
    ASSERT_TRUE(load());
    makeFolder(composed);
    QUrl decomposed;
    decomposed.setScheme(QStringLiteral("file"));
    // Turns the one code point U+00E9 into e followed by U+0301. The path then reads the same but
    // differs from the stored one as a string, so a plain comparison would miss the card.
    decomposed.setPath(folderPath(composed).normalized(QString::NormalizationForm_D));
    test::await(model->addFolders({decomposed}));
    EXPECT_EQ(storedCards().size(), 1);
    EXPECT_EQ(storedCards().front().id, card.id);
}

TEST_F(BoardAddingTest, anAvailableCardAtThePathOfAnotherFolderIsNotTakenBack) {
    // The card's folder was replaced by another folder at the same path: the card still resolves (its bookmark
    // finds the moved original), so the folder at the path becomes a card of its own.
    const Card card = addCard(QStringLiteral("Plans"));
    // Moved and not deleted as in the stranded cases, so the card is not missing and the equal
    // path alone does not win it the new folder.
    ASSERT_TRUE(QDir().rename(card.displayPath, folderPath(QStringLiteral("Plans moved"))));
    const QUrl replacement = makeFolder(QStringLiteral("Plans"));
    ASSERT_TRUE(load());
    test::await(model->addFolders({replacement}));
    EXPECT_EQ(storedCards().size(), 2);
}

TEST_F(BoardAddingTest, failingFoldersAreReportedTogetherAfterTheReload) {
    ASSERT_TRUE(load());
    const QUrl gone1 = QUrl::fromLocalFile(folderPath(QStringLiteral("gone1")));
    const QUrl gone2 = QUrl::fromLocalFile(folderPath(QStringLiteral("gone2")));
    // The good folder stands between two failing ones, which shows that a failure does not stop
    // the rest of the list.
    test::await(model->addFolders({gone1, makeFolder(QStringLiteral("fine")), gone2}));
    ASSERT_TRUE(model->errorMessage().has_value());
    const QStringList lines = model->errorMessage()->split(u'\n');
    // One heading and one line for each of the two failures. It is an ASSERT because the lines are
    // read by index below.
    ASSERT_EQ(lines.size(), 3) << model->errorMessage()->toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("2 folders could not be added:"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("gone1: Could not bookmark "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("gone2: Could not bookmark "))) << lines[2].toStdString();
    EXPECT_EQ(storedCards().size(), 1);
    EXPECT_EQ(model->selectedCard()->displayName, QStringLiteral("fine"));

    // One failure of three is its own line; every folder failing writes nothing and selects nothing.
    test::await(model->addFolders({makeFolder(QStringLiteral("x")), gone1, makeFolder(QStringLiteral("y"))}));
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("gone1: Could not bookmark ")));
    EXPECT_EQ(model->selectedCard()->displayName, QStringLiteral("x"));
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    test::await(model->addFolders({gone2}));
    // With no folder added there is nothing to load again, and the selection stays on x from the
    // call before.
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(model->selectedCard()->displayName, QStringLiteral("x"));
    EXPECT_FALSE(model->notice().has_value());
}

TEST_F(BoardAddingTest, twoDropsOfTheSameNewFolderAtOnceMakeOneCard) {
    ASSERT_TRUE(load());
    const QUrl folder = makeFolder(QStringLiteral("Plans"));
    auto drop = model->handleDrop(dropped({}, {folder}), CardStatus::waiting, 0, ProjectFilter::any());
    // Started before the drop has been awaited, so neither call can count on the other's card
    // being stored when it begins.
    auto add = model->addFolders({folder});
    test::await(std::move(drop));
    test::await(std::move(add));
    EXPECT_EQ(storedCards().size(), 1);
    // One call naming the folder twice makes one card too.
    test::await(model->addFolders({makeFolder(QStringLiteral("Twice")), makeFolder(QStringLiteral("Twice"))}));
    EXPECT_EQ(storedCards().size(), 2);
}

TEST_F(BoardAddingTest, anEmptyListOnlyClearsTheNotice) {
    ASSERT_TRUE(load());
    // Gives the call something to clear; without it the check for an absent notice would prove
    // nothing.
    model->showNotice(QStringLiteral("old"));
    const qint64 writes = model->errorMessageWrites();
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    test::await(model->addFolders({}));
    EXPECT_FALSE(model->notice().has_value());
    EXPECT_EQ(loads.count(), 0);
    // Compares the number of writes and not the message, which would look the same if an equal
    // text had been set again.
    EXPECT_EQ(model->errorMessageWrites(), writes);
}

} // namespace
} // namespace tolvan
