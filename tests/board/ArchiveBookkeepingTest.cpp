/*
 * Checks the notes that bridge the time between writing an archive change and the reload that
 * shows it on the board. A card's state is judged from the given value, the card the board holds
 * and these notes together, so a note can overrule what the board still shows. Archives and
 * returns under way are held by tokens, and finished ones wait in sets for their reload.
 */
#include "board/ArchiveBookkeeping.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

Card card(const QString& id, bool archived) {
    Card c;
    c.id = id;
    c.status = CardStatus::complete;
    if (archived)
        c.archivedAt = QDateTime::fromSecsSinceEpoch(1'760'000'000, Qt::UTC);
    return c;
}

TEST(ArchiveBookkeepingTest, unarchiveSelectionCandidatesGoDownThenUpNearestFirst) {
    const QStringList list{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs};
    // From C the row below, D, comes first, and then B and A going upwards. An unknown id or a
    // lone card has no neighbour to offer.
    EXPECT_EQ(ArchiveBookkeeping::unarchiveSelectionCandidates(list, u"C"_qs),
              (QStringList{u"D"_qs, u"B"_qs, u"A"_qs}));
    EXPECT_EQ(ArchiveBookkeeping::unarchiveSelectionCandidates(list, u"D"_qs),
              (QStringList{u"C"_qs, u"B"_qs, u"A"_qs}));
    EXPECT_EQ(ArchiveBookkeeping::unarchiveSelectionCandidates(list, u"A"_qs),
              (QStringList{u"B"_qs, u"C"_qs, u"D"_qs}));
    EXPECT_TRUE(ArchiveBookkeeping::unarchiveSelectionCandidates(list, u"X"_qs).isEmpty());
    EXPECT_TRUE(ArchiveBookkeeping::unarchiveSelectionCandidates({u"A"_qs}, u"A"_qs).isEmpty());
}

TEST(ArchiveBookkeepingTest, aCardCountsAsArchivedWhileItsArchiveIsUnderWayOrAwaitsItsLoad) {
    ArchiveBookkeeping books;
    const Card onBoard = card(u"A"_qs, false);
    EXPECT_FALSE(books.countsAsArchived(onBoard, onBoard));
    EXPECT_TRUE(books.countsAsArchived(card(u"A"_qs, true), onBoard)) << "the given value is archived";

    // One token stands for the whole batch, so a single endArchive call closes it.
    const QUuid token = books.beginArchive({u"A"_qs, u"B"_qs});
    EXPECT_TRUE(books.countsAsArchived(onBoard, onBoard));
    EXPECT_TRUE(books.countsAsArchived(card(u"B"_qs, false), std::nullopt)) << "also a card the board does not hold";
    books.endArchive(token);
    EXPECT_FALSE(books.countsAsArchived(onBoard, onBoard));

    books.archivedAwaitingReload.insert(u"A"_qs);
    EXPECT_TRUE(books.countsAsArchived(onBoard, onBoard));
}

TEST(ArchiveBookkeepingTest, aReturnedCardCountsAsOnTheBoardUntilItIsArchivedAgain) {
    ArchiveBookkeeping books;
    const Card given = card(u"A"_qs, false);
    const Card storedArchived = card(u"A"_qs, true);
    books.countArchiveWrites({u"A"_qs});
    EXPECT_TRUE(books.countsAsArchived(given, storedArchived));

    // Undo noted the count before its write; the board still holds the archived row.
    books.returnedAwaitingReload.insert(u"A"_qs, books.writesOf(u"A"_qs));
    // The note of the return holds while its count is current: it was taken at 1, and one archive
    // write has been counted so far.
    EXPECT_FALSE(books.countsAsArchived(given, storedArchived));

    // Archived again before the reload caught up.
    books.countArchiveWrites({u"A"_qs});
    EXPECT_EQ(books.writesOf(u"A"_qs), 2);
    // The count is now 2 against the 1 in the note, so the note is out of date and the archived
    // row counts again.
    EXPECT_TRUE(books.countsAsArchived(given, storedArchived));
}

TEST(ArchiveBookkeepingTest, unarchiveTokensTellWhichCardsAreBeingReturned) {
    ArchiveBookkeeping books;
    const QUuid first = books.beginUnarchive(u"A"_qs);
    const QUuid second = books.beginUnarchive(u"B"_qs);
    EXPECT_NE(first, second);
    EXPECT_TRUE(books.isBeingUnarchived(u"A"_qs));
    // Each return has its own token, so ending the one for A leaves B under way.
    books.endUnarchive(first);
    EXPECT_FALSE(books.isBeingUnarchived(u"A"_qs));
    EXPECT_TRUE(books.isBeingUnarchived(u"B"_qs));
}

} // namespace
} // namespace tolvan
