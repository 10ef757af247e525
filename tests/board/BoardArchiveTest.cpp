/*
 * Exercises archiving, undo, unarchiving and removal of cards through the board model, and
 * compares the stored cards with what the model then shows. A typical test stores cards, calls
 * load() so the model knows them, runs one command to its end and checks the notice, the error
 * message, the selection and countsAsArchived(). Failures are provoked beneath the model, by
 * blocking session updates or by an SQL trigger, so the model's own handling of them is what gets
 * tested. A bulk archive takes two steps: a request that collects card IDs, then the archive of
 * those IDs.
 */
#include "support/BoardCommandsFixture.h"

#include "board/BoardCommandTexts.h"
#include "store/CardRepository.h"

#include <QSignalSpy>

namespace tolvan {
namespace {

using Notice = BoardModel::Notice;

// Waits for the model's asynchronous archive commands inside its helpers, so expectations placed
// after a call see a finished archive and not one still under way.
class BoardArchiveTest : public test::BoardCommandsFixture {
protected:
    void archive(const Card& card) { test::awaitOrThrow(model->archive(card)); }
    void archiveCompleted(const QStringList& ids) { test::awaitOrThrow(model->archiveCompleted(ids)); }
    // Keeps the order of archivedCards(), because the selection tests depend on which card is
    // listed above or below another.
    QStringList archivedIDs() const {
        QStringList ids;
        for (const Card& card : model->archivedCards())
            ids.append(card.id);
        return ids;
    }
};

TEST_F(BoardArchiveTest, archivingACardWithARunningSessionEndsItFirstAndOffersUndo) {
    const Card done = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    startSession(stored(done.id));
    // Proves that a session really runs. Without it the later check for no open session would pass
    // even if archiving ended nothing.
    ASSERT_TRUE(timer->openSession());
    // Selected beforehand so that the empty selection further down is the work of the archive and
    // not just the starting state.
    model->setSelectedCardID(done.id);

    archive(stored(done.id));

    EXPECT_FALSE(timer->openSession());
    EXPECT_TRUE(stored(done.id).isArchived());
    // The set in the notice holds the cards that undoArchive() brings back; a notice with an empty
    // set offers no Undo.
    EXPECT_EQ(model->notice(), (Notice{u"1 card archived."_qs, {done.id}}));
    EXPECT_EQ(model->selectedCardID(), std::nullopt);
    EXPECT_TRUE(model->countsAsArchived(stored(done.id)));

    // Once the archive is over and undone, nothing of it counts the card as archived any more.
    test::awaitOrThrow(model->undoArchive());
    EXPECT_FALSE(stored(done.id).isArchived());
    EXPECT_FALSE(model->countsAsArchived(stored(done.id)));
}

TEST_F(BoardArchiveTest, aCardWhoseSessionCannotBeEndedStaysOnTheBoard) {
    const Card done = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    startSession(stored(done.id));
    // Blocked only after the session was started, so the start goes through and the archive is
    // what meets the failure.
    blockSessionUpdates();
    // Gives the failed archive something to clear: the notice must be gone afterwards, so that an
    // old message does not stand beside the new error.
    model->showNotice(u"Earlier notice"_qs);

    archive(stored(done.id));

    EXPECT_FALSE(stored(done.id).isArchived());
    EXPECT_EQ(model->errorMessage(), u"Card not archived because its timer could not be stopped."_qs);
    EXPECT_EQ(model->notice(), std::nullopt);
    EXPECT_FALSE(model->countsAsArchived(stored(done.id))) << "no archive of it is left under way";
}

// One stuck card does not stop the others: of A, B and C only B has a session that cannot end, so
// two are archived and one is reported as skipped.
TEST_F(BoardArchiveTest, aBulkArchiveAsksFirstAndSkipsTheCardWhoseSessionStaysOpen) {
    const Card a = addCard(u"A"_qs, CardStatus::complete, 1);
    const Card b = addCard(u"B"_qs, CardStatus::complete, 2);
    const Card c = addCard(u"C"_qs, CardStatus::complete, 3);
    addCard(u"Open"_qs, CardStatus::inProgress, 4);
    ASSERT_TRUE(load());
    startSession(stored(b.id));
    blockSessionUpdates();

    model->requestArchiveCompleted();
    // The request only collects IDs, and the card in progress is not among them. The archive
    // starts when the list is handed to archiveCompleted().
    ASSERT_EQ(model->pendingBulkArchive(), (QStringList{a.id, b.id, c.id}));
    const auto confirmation = BoardCommandTexts::archiveConfirmation(model->pendingBulkArchive()->size());
    EXPECT_EQ(confirmation.title, u"Archive 3 completed cards?"_qs);
    EXPECT_EQ(confirmation.confirmButton, u"Archive 3 Cards"_qs);

    archiveCompleted(*model->pendingBulkArchive());

    EXPECT_EQ(model->pendingBulkArchive(), std::nullopt);
    EXPECT_EQ(model->notice(),
              (Notice{u"2 cards archived. 1 skipped because its timer could not be stopped."_qs, {a.id, c.id}}));
    EXPECT_TRUE(stored(a.id).isArchived());
    EXPECT_FALSE(stored(b.id).isArchived());
    EXPECT_TRUE(stored(c.id).isArchived());
    // A partly successful archive reports its skipped card in the notice, so the error message
    // stays empty.
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// With no card archived there is nothing to count or undo, so a bulk archive of one stuck card
// ends like a single archive: the error text and no notice.
TEST_F(BoardArchiveTest, aBulkArchiveOfOneStuckCardShowsTheErrorAndNoNotice) {
    const Card b = addCard(u"B"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    startSession(stored(b.id));
    blockSessionUpdates();

    archiveCompleted({b.id});

    EXPECT_EQ(model->errorMessage(), u"Card not archived because its timer could not be stopped."_qs);
    EXPECT_EQ(model->notice(), std::nullopt);
    EXPECT_FALSE(model->countsAsArchived(stored(b.id))) << "no archive of it is left under way";
}

// Takes the conditions for a bulk request in turn: a completed card, the board mode and no
// attached sheet. A refused request leaves no pending list behind.
TEST_F(BoardArchiveTest, aBulkRequestNeedsTheBoardWithoutSheetsAndACompletedCard) {
    addCard(u"Open"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    model->requestArchiveCompleted();
    EXPECT_EQ(model->pendingBulkArchive(), std::nullopt) << "no archivable card";

    const Card done = addCard(u"Done"_qs, CardStatus::complete, 1);
    // Loaded a second time because the completed card was stored after the first load.
    ASSERT_TRUE(load());
    model->setMode(BoardMode::dueSoon);
    model->requestArchiveCompleted();
    EXPECT_EQ(model->pendingBulkArchive(), std::nullopt);
    model->setMode(BoardMode::archived);
    model->requestArchiveCompleted();
    EXPECT_EQ(model->pendingBulkArchive(), std::nullopt);
    // Returns to the board first, so that the attached sheet is the one condition left to refuse
    // the request.
    model->setMode(BoardMode::board);
    model->setHasAttachedSheet(true);
    model->requestArchiveCompleted();
    EXPECT_EQ(model->pendingBulkArchive(), std::nullopt);
    model->setHasAttachedSheet(false);
    // The same card is accepted now, which shows that the refusals before came from the mode and
    // the sheet and not from the card.
    model->requestArchiveCompleted();
    EXPECT_EQ(model->pendingBulkArchive(), QStringList{done.id});
    model->cancelBulkArchive();
    EXPECT_EQ(model->pendingBulkArchive(), std::nullopt);
}

TEST_F(BoardArchiveTest, undoReturnsTheCardsAndForgetsThemOnceLoaded) {
    const Card a = addCard(u"A"_qs, CardStatus::complete, 1);
    const Card b = addCard(u"B"_qs, CardStatus::complete, 2);
    ASSERT_TRUE(load());
    archiveCompleted({a.id, b.id});
    // Compared as a set, so the order in which the cards were archived does not matter here.
    ASSERT_EQ(model->notice()->undoableCardIDs, (QSet<QString>{a.id, b.id}));

    test::awaitOrThrow(model->undoArchive());

    EXPECT_EQ(model->notice(), std::nullopt);
    EXPECT_FALSE(stored(a.id).isArchived());
    EXPECT_FALSE(stored(b.id).isArchived());
    EXPECT_FALSE(model->countsAsArchived(stored(a.id)));
    EXPECT_FALSE(model->countsAsArchived(stored(b.id)));

    // This notice carries no card IDs, so the second undo has nothing to bring back and must leave
    // both the notice and the error message untouched.
    model->showNotice(u"Plain notice"_qs);
    // Counts writes instead of comparing messages, because writing the same value again would not
    // show in the message itself.
    const qint64 writes = model->errorMessageWrites();
    test::awaitOrThrow(model->undoArchive());
    EXPECT_EQ(model->notice(), (Notice{u"Plain notice"_qs, {}})) << "a notice without Undo is left alone";
    EXPECT_EQ(model->errorMessageWrites(), writes);

    // The returned cards are forgotten once loaded: archived again, they count as archived.
    archiveCompleted({a.id});
    EXPECT_TRUE(model->countsAsArchived(stored(a.id)));
    // B came back through the same undo but was not archived again, so it shows that the new
    // archive marks A alone.
    EXPECT_FALSE(model->countsAsArchived(stored(b.id)));
}

// One unarchive in a list of A, B, C and D. The name becomes part of the test's name, the other
// two are card IDs, and an empty selectedAfter would stand for no selection.
struct SelectionCase {
    const char* name;
    const char* unarchived;
    std::optional<const char*> selectedAfter;
};

class BoardUnarchiveSelectionTest : public BoardArchiveTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(BoardUnarchiveSelectionTest, selectsTheNextArchivedCardBelowElseTheNearestAbove) {
    for (const char* name : {"A", "B", "C", "D"}) {
        Card card = test::BoardModelFixture::makeCard(QString::fromLatin1(name), CardStatus::complete, 0);
        // Set before the card is stored, so the cards enter the store already archived, without
        // going through archive() and its notice.
        card.archivedAt = clock.now();
        storeCard(card);
    }
    ASSERT_TRUE(load());
    model->setMode(BoardMode::archived);
    // Fixes the order that "below" and "above" refer to. It also confirms that the card IDs equal
    // the names, which the parameters rely on.
    ASSERT_EQ(archivedIDs(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs}));
    const QString id = QString::fromLatin1(GetParam().unarchived);
    model->setSelectedCardID(id);

    test::awaitOrThrow(model->unarchive(stored(id)));

    EXPECT_FALSE(stored(id).isArchived());
    const auto expected = GetParam().selectedAfter;
    // Both sides become optional strings, so the comparison is by text and an expected empty
    // selection could be told from a card ID.
    EXPECT_EQ(model->selectedCardID(),
              expected ? std::optional<QString>(QString::fromLatin1(*expected)) : std::optional<QString>());
    EXPECT_FALSE(model->countsAsArchived(stored(id)));
}

// Taking C out of A, B, C, D selects D, the next one below. Taking D out leaves nothing below, so
// C above it is selected, and taking A out selects B. The case names must stay plain letters,
// digits or underscores, since GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(Cases, BoardUnarchiveSelectionTest,
                         testing::Values(SelectionCase{"thirdSelectsTheFourth", "C", "D"},
                                         SelectionCase{"lastSelectsTheOneAbove", "D", "C"},
                                         SelectionCase{"firstSelectsTheSecond", "A", "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardArchiveTest, unarchivingTheOnlyArchivedCardLeavesNoSelectionAndSaysWhenItIsHidden) {
    Card card = makeCard(u"Only"_qs, CardStatus::complete, 0);
    card.archivedAt = clock.now();
    storeCard(card);
    ASSERT_TRUE(load());
    model->setMode(BoardMode::archived);
    model->setSelectedCardID(card.id);
    BoardFilter filter = model->filter();
    // The card returns to the complete status, so hiding that status means it leaves the archived
    // list without appearing on the board. The notice has to explain where it went.
    filter.visibleStatuses.remove(CardStatus::complete);
    model->setFilter(filter);

    test::awaitOrThrow(model->unarchive(stored(card.id)));

    EXPECT_EQ(model->selectedCardID(), std::nullopt);
    EXPECT_EQ(model->notice(), (Notice{u"Card returned to Complete, which is hidden."_qs, {}}));
}

TEST_F(BoardArchiveTest, removingACardTakesItsTagOffTheFolderAndItsDesktopAway) {
    Card card = makeCard(u"Tagged"_qs, CardStatus::inProgress, 0);
    // The tag text stored with the card is what the removal later names as the one to replace on
    // the folder.
    card.finderTag = u"Tolvan: In Progress"_qs;
    storeCard(card);
    ASSERT_TRUE(load());
    workspaces.bindings.insert(card.id, u"SPACE-2"_qs);
    model->setSelectedCardID(card.id);

    test::awaitOrThrow(model->remove(stored(card.id)));

    EXPECT_TRUE(model->cards().isEmpty());
    // Must stop the test on failure, because the lines below read the first entry. An empty newTag
    // together with the old text in replacing means the tag is taken off and no other put in its
    // place.
    ASSERT_EQ(mirror->tagWrites.size(), 1);
    EXPECT_EQ(mirror->tagWrites[0].newTag, std::nullopt);
    EXPECT_EQ(mirror->tagWrites[0].replacing, u"Tolvan: In Progress"_qs);
    EXPECT_EQ(mirror->tagWrites[0].folder, QUrl::fromLocalFile(folderPath(u"Tagged"_qs)));
    EXPECT_FALSE(workspaces.bindings.contains(card.id));
    EXPECT_GE(workspaces.bindingReloads, 1);
    EXPECT_EQ(model->selectedCardID(), std::nullopt);
}

// The tag may go only once the card is deleted. Were it taken off first, a failed delete would
// leave a stored card naming a tag its folder no longer has.
TEST_F(BoardArchiveTest, aCardThatCannotBeDeletedKeepsTheTagOnItsFolder) {
    Card card = makeCard(u"Tagged"_qs, CardStatus::inProgress, 0);
    card.finderTag = u"Tolvan: In Progress"_qs;
    storeCard(card);
    ASSERT_TRUE(load());
    // RAISE(ABORT) in a BEFORE DELETE trigger makes SQLite refuse the delete, and its text is what
    // the error message is searched for below.
    execute(u"CREATE TRIGGER keep_cards BEFORE DELETE ON cards BEGIN SELECT RAISE(ABORT, 'cards are kept'); END"_qs);

    test::awaitOrThrow(model->remove(stored(card.id)));

    EXPECT_EQ(model->cards().size(), 1);
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->contains(u"cards are kept"_qs));
    EXPECT_TRUE(mirror->tagWrites.isEmpty()) << "the stored tag still matches the folder's";
}

TEST_F(BoardArchiveTest, removingACardWhoseFolderIsGoneLeavesTagsAlone) {
    Card card = makeCard(u"Gone"_qs, CardStatus::inProgress, 0);
    card.finderTag = u"Tolvan: In Progress"_qs;
    storeCard(card);
    // Deleted before load(), so the folder is already missing when the model first reads the card.
    QDir(folderPath(u"Gone"_qs)).removeRecursively();
    ASSERT_TRUE(load());
    workspaces.bindings.insert(card.id, u"SPACE-2"_qs);

    test::awaitOrThrow(model->remove(stored(card.id)));

    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_TRUE(mirror->tagWrites.isEmpty());
    // The desktop binding does not depend on the folder, so it is cleared even though no tag is
    // written.
    EXPECT_FALSE(workspaces.bindings.contains(card.id));
}

} // namespace
} // namespace tolvan
