/*
 * Checks what the board shows, without a database or a model: a BoardPicture holds the loaded
 * cards, projects, tags and folder states, and BoardQueries answers questions about it under a
 * filter and a sort setting. A test fills the picture completely before it asks. Most checks
 * compare lists of ids, so they cover both which cards are chosen and their order. The closing
 * test loads a picture a second time to see that searching follows a rename.
 */
#include "board/BoardQueries.h"

#include "BoardCards.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::card;

QStringList idsOf(const QList<Card>& cards) {
    QStringList ids;
    for (const Card& c : cards)
        ids.push_back(c.id);
    return ids;
}

const Calendar utc = Calendar::inZone(QStringLiteral("UTC")).value();
// A fixed moment, so that the deadlines counted from it by inDays do not depend on the day the
// tests run.
const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-10T09:00:00Z"), Qt::ISODate);
QDateTime inDays(int days) {
    return now.addDays(days);
}

BoardPicture pictureOf(QList<Card> cards) {
    BoardPicture picture;
    picture.setCards(std::move(cards));
    return picture;
}

// The stored orders are 1, 3, 3 and 5, and the list comes back in that order. The priority sort
// puts now before next before later, which moves "now5" from last to first. "tieA" and "tieB" are
// equal in both respects and keep the order they were given in.
TEST(BoardQueries, columnsFollowTheSortSettingAndKeepStoredOrderOnTies) {
    const BoardPicture picture = pictureOf({
        card(u"later1"_qs).priority(Priority::later).sortOrder(1),
        card(u"tieA"_qs).priority(Priority::next).sortOrder(3),
        card(u"tieB"_qs).priority(Priority::next).sortOrder(3),
        card(u"now5"_qs).priority(Priority::now).sortOrder(5),
        card(u"elsewhere"_qs).status(CardStatus::waiting).sortOrder(0),
    });
    const QStringList stored{u"later1"_qs, u"tieA"_qs, u"tieB"_qs, u"now5"_qs};
    const QStringList byPriority{u"now5"_qs, u"tieA"_qs, u"tieB"_qs, u"later1"_qs};
    EXPECT_EQ(idsOf(BoardQueries(picture, {}, false).columnCards(CardStatus::notStarted, {})), stored);
    EXPECT_EQ(idsOf(BoardQueries(picture, {}, true).columnCards(CardStatus::notStarted, {})), byPriority);

    BoardFilter notStartedHidden;
    notStartedHidden.visibleStatuses.remove(CardStatus::notStarted);
    // Asking for a hidden status gives an empty column, although four cards have that status.
    EXPECT_TRUE(BoardQueries(picture, notStartedHidden, false).columnCards(CardStatus::notStarted, {}).isEmpty());
}

TEST(BoardQueries, lanesHoldTheirOwnCardsAndListOnlyProjectsWithVisibleCards) {
    BoardPicture picture = pictureOf({
        card(u"p1"_qs).project(u"P"_qs),
        card(u"free"_qs).status(CardStatus::waiting),
        card(u"q1"_qs).project(u"Q"_qs).archived(),
        card(u"ghost"_qs).project(u"gone"_qs),
        card(u"a1"_qs).project(u"A"_qs).status(CardStatus::inProgress),
    });
    // The names mix upper and lower case on purpose: a case-sensitive sort would put "Pilot"
    // before "alpha". The row of cards without a project comes after the projects.
    picture.setProjects({{u"A"_qs, u"alpha"_qs, u"#111111"_qs},
                         {u"P"_qs, u"Pilot"_qs, u"#222222"_qs},
                         {u"Q"_qs, u"quiet"_qs, u"#333333"_qs}});
    const BoardQueries queries(picture, {}, false);
    QStringList lanes;
    for (const Swimlane& lane : queries.swimlanes())
        lanes.push_back(lane.identity());
    // Quiet has only an archived card; the card of a deleted project belongs to no row.
    EXPECT_EQ(lanes, (QStringList{u"A"_qs, u"P"_qs, u"__unassigned__"_qs}));

    EXPECT_EQ(idsOf(queries.columnCards(CardStatus::notStarted, ProjectFilter::project(u"P"_qs))),
              QStringList{u"p1"_qs});
    // "ghost" names a project that is not in the picture. That does not make it unassigned, so
    // this row has nothing in Not Started.
    EXPECT_EQ(idsOf(queries.columnCards(CardStatus::notStarted, ProjectFilter::unassigned())), QStringList());
    EXPECT_EQ(idsOf(queries.columnCards(CardStatus::waiting, ProjectFilter::unassigned())), QStringList{u"free"_qs});
    // Without a project restriction "ghost" is listed too, so a card of a deleted project is still
    // found by the whole column.
    EXPECT_EQ(idsOf(queries.columnCards(CardStatus::notStarted, ProjectFilter::any())),
              (QStringList{u"p1"_qs, u"ghost"_qs}));

    // Rows depend on visible cards, so a search that matches nothing removes the row of unassigned
    // cards as well.
    BoardFilter hideAll;
    hideAll.searchText = u"nothing like it"_qs;
    EXPECT_TRUE(BoardQueries(picture, hideAll, false).swimlanes().isEmpty());
}

// Day 7 is still inside the window and day 8 is outside. The complete, the archived and the
// undated card drop out, while the waiting card stays although the filter hides its status. The
// result runs from the earliest deadline to the latest, and the two cards due yesterday keep the
// order they were given in.
TEST(BoardQueries, dueSoonListsTheNextSevenDaysAndThePastWhateverStatusIsHidden) {
    BoardFilter waitingHidden;
    waitingHidden.visibleStatuses.remove(CardStatus::waiting);
    const BoardPicture picture = pictureOf({
        card(u"in8"_qs).deadline(inDays(8)),
        card(u"in7"_qs).deadline(inDays(7)),
        card(u"waitingToday"_qs).status(CardStatus::waiting).deadline(inDays(0)),
        card(u"yesterday"_qs).deadline(inDays(-1)),
        card(u"completeOverdue"_qs).status(CardStatus::complete).deadline(inDays(-4)),
        card(u"archivedSoon"_qs).archived().deadline(inDays(1)),
        card(u"noDeadline"_qs),
        card(u"alsoYesterday"_qs).deadline(inDays(-1)),
    });
    EXPECT_EQ(idsOf(BoardQueries(picture, waitingHidden, false).dueSoonCards(now, utc)),
              (QStringList{u"yesterday"_qs, u"alsoYesterday"_qs, u"waitingToday"_qs, u"in7"_qs}));
}

// The last status change decides the order: 300 comes before 100. "a" and "b" tie at 300, and "a"
// comes first although "b" was given first, so the tie does not rest on the input order.
TEST(BoardQueries, archivedListIsNewestFirstAndSaysWhyItIsEmpty) {
    const BoardPicture picture = pictureOf({
        card(u"old"_qs).archived().statusChangedAt(100).named(u"Old report"_qs, u"/a/Old report"_qs),
        card(u"b"_qs).archived().statusChangedAt(300),
        card(u"a"_qs).archived().statusChangedAt(300),
        card(u"active"_qs),
    });
    BoardFilter filter;
    filter.priorities = {Priority::now}; // no priority restriction applies to the archive
    // None of the archived cards was set to waiting, so the full list below shows that the status
    // restriction is left aside too.
    filter.visibleStatuses = {CardStatus::waiting};
    const BoardQueries queries(picture, filter, false);
    EXPECT_EQ(idsOf(queries.archivedCards()), (QStringList{u"a"_qs, u"b"_qs, u"old"_qs}));
    EXPECT_EQ(queries.archivedListState(), ArchivedListState::cards);

    BoardFilter search;
    search.searchText = u"zebra"_qs;
    // The two empty states differ in their cause: here the archive has cards and the search
    // matches none, while in the next check nothing is archived at all.
    EXPECT_EQ(BoardQueries(picture, search, false).archivedListState(), ArchivedListState::noMatch);
    EXPECT_EQ(BoardQueries(pictureOf({card(u"active"_qs)}), {}, false).archivedListState(), ArchivedListState::empty);
}

TEST(BoardQueries, namesHowManyCardsTheFilterHides) {
    BoardFilter hideAll;
    // With no status left visible, every active card is hidden whatever its other properties are.
    hideAll.visibleStatuses = {};
    QList<Card> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(card(QString::number(i)));
    // The thirteenth card is archived and must not be counted: the message below says 12.
    twelve.push_back(card(u"archived"_qs).archived());

    const BoardPicture one = pictureOf({card(u"only"_qs)});
    EXPECT_TRUE(BoardQueries(one, hideAll, false).filterHidesEverything());
    EXPECT_EQ(BoardQueries(one, hideAll, false).filteredEmptyMessage(),
              u"The only folder on the board is hidden by the current filter.");
    const BoardPicture many = pictureOf(twelve);
    EXPECT_EQ(BoardQueries(many, hideAll, false).filteredEmptyMessage(),
              u"All 12 folders are hidden by the current filter.");
    EXPECT_FALSE(BoardQueries(many, {}, false).filterHidesEverything());

    const BoardPicture none = pictureOf({card(u"archived"_qs).archived()});
    // A board without active cards is empty by itself and not through the filter, so the answer is
    // false even though the filter would hide everything. The message still has to read properly
    // with a count of 0.
    EXPECT_FALSE(BoardQueries(none, hideAll, false).filterHidesEverything());
    EXPECT_EQ(BoardQueries(none, hideAll, false).filteredEmptyMessage(),
              u"All 0 folders are hidden by the current filter.");
}

TEST(BoardQueries, countsWhatEachPresetWouldShow) {
    const BoardPicture picture = pictureOf({
        card(u"now"_qs).priority(Priority::now),
        card(u"week"_qs).priority(Priority::thisWeek),
        card(u"later"_qs).priority(Priority::later),
        card(u"laterWaiting"_qs).priority(Priority::later).status(CardStatus::waiting),
    });
    BoardFilter filter;
    filter.priorities = {Priority::now}; // replaced by each preset's own
    filter.visibleStatuses.remove(CardStatus::waiting);
    const BoardQueries queries(picture, filter, false);
    // A preset brings its own priorities but keeps the hidden statuses. This Week counts "now" and
    // "week", so 2. Later counts "later" and leaves out "laterWaiting", whose status is hidden, so
    // 1. With the filter's own priority kept, Later would come to 0.
    EXPECT_EQ(queries.presetCount(BoardPreset::thisWeek), 2);
    EXPECT_EQ(queries.presetCount(BoardPreset::later), 1);
}

TEST(BoardQueries, answersAboutOneCard) {
    const Card withEverything = card(u"c"_qs).project(u"P"_qs);
    BoardPicture picture = pictureOf({withEverything, card(u"bare"_qs).project(u"deleted"_qs)});
    picture.setProjects({{u"P"_qs, u"Pilot"_qs, u"#222222"_qs}});
    picture.setTags({{u"t1"_qs, u"alpha"_qs, u"#111111"_qs},
                     {u"t2"_qs, u"beta"_qs, u"#222222"_qs},
                     {u"t3"_qs, u"gamma"_qs, u"#333333"_qs}});
    // The ids are listed as t3, t1, yet the names are expected as alpha, gamma: the answer follows
    // the order of the picture's tags and not that of the card's ids.
    picture.setTagIDsByCard({{u"c"_qs, {u"t3"_qs, u"t1"_qs}}});
    // A total of 0 counts as no progress at all, so "bare" gets an empty answer and not 0 of 0.
    picture.setChecklistProgress({{u"c"_qs, {1, 3}}, {u"bare"_qs, {0, 0}}});
    CardResolution missing;
    missing.cardID = u"bare"_qs;
    missing.availability = CardResolution::Availability::missing;
    // Given a location on purpose: the folder's availability decides whether folderURL answers,
    // not the mere presence of a URL.
    missing.locationURL = QUrl::fromLocalFile(u"/was/here"_qs);
    CardResolution available;
    available.cardID = u"c"_qs;
    available.availability = CardResolution::Availability::available;
    available.locationURL = QUrl::fromLocalFile(u"/cards/c"_qs);
    picture.setResolutions({{u"c"_qs, available}, {u"bare"_qs, missing}});

    const BoardQueries queries(picture, {}, false);
    const Card bare = *queries.card(u"bare"_qs);
    EXPECT_EQ(queries.project(withEverything)->name, u"Pilot");
    // The card names a project that the picture does not have, and the lookup answers with nothing
    // instead of failing.
    EXPECT_FALSE(queries.project(bare).has_value());
    QStringList tagNames;
    for (const Tag& tag : queries.cardTags(withEverything))
        tagNames.push_back(tag.name);
    EXPECT_EQ(tagNames, (QStringList{u"alpha"_qs, u"gamma"_qs}));
    EXPECT_TRUE(queries.cardTags(bare).isEmpty());
    EXPECT_EQ(queries.progress(withEverything), (ChecklistProgress{1, 3}));
    EXPECT_FALSE(queries.progress(bare).has_value()); // every key file removed
    EXPECT_EQ(queries.folderURL(withEverything), QUrl::fromLocalFile(u"/cards/c"_qs));
    EXPECT_FALSE(queries.folderURL(bare).has_value()); // missing, though its resolution has a location
    // The resolution itself can still be had, so a caller can tell a missing folder from one that
    // has not been looked up.
    EXPECT_TRUE(queries.resolution(bare).has_value());
    EXPECT_FALSE(queries.activeCard(u"nobody"_qs).has_value());
}

// "done1" comes before "done2" by its sort order, although it was given second. "done2" belongs to
// a project and "done1" to none, so the list is not limited to one row. The archived card and the
// one that is not complete are left out.
TEST(BoardQueries, archivableCardsAreTheActiveCompleteCardsOfTheWholeBoardInColumnOrder) {
    const BoardPicture picture = pictureOf({
        card(u"done2"_qs).status(CardStatus::complete).sortOrder(2).project(u"P"_qs),
        card(u"done1"_qs).status(CardStatus::complete).sortOrder(1),
        card(u"gone"_qs).archived(),
        card(u"open"_qs),
    });
    EXPECT_EQ(idsOf(BoardQueries(picture, {}, false).archivableCompletedCards()),
              (QStringList{u"done1"_qs, u"done2"_qs}));
}

TEST(BoardQueries, theGeometryHoldsOneColumnPerShownStatusOfTheRow) {
    const BoardPicture picture = pictureOf({
        card(u"a"_qs).project(u"P"_qs),
        card(u"b"_qs),
        card(u"c"_qs).project(u"P"_qs).status(CardStatus::complete),
    });
    BoardFilter filter;
    filter.visibleStatuses.remove(CardStatus::inProgress);
    const BoardQueries queries(picture, filter, false);
    using Column = BoardGeometry::Column;
    // Row P holds "a" and "c". In Progress is hidden and has no column at all, whereas Waiting is
    // shown and keeps its column with no ids in it. Code that reads the columns by position must
    // therefore allow for a missing status.
    EXPECT_EQ(queries.geometry(ProjectFilter::project(u"P"_qs)),
              (BoardGeometry{{Column{CardStatus::notStarted, {u"a"_qs}}, Column{CardStatus::waiting, {}},
                              Column{CardStatus::complete, {u"c"_qs}}}}));
    // "b" has no project, so it is in this row and in none of the columns above.
    EXPECT_EQ(queries.geometry(ProjectFilter::unassigned()).columns.front().cardIDs, QList<QString>{u"b"_qs});
}

} // namespace
} // namespace tolvan

namespace tolvan {
namespace {

// Searching compares folded names that the picture keeps, so a load has to renew the folding of a
// renamed card. Were the old one kept, "receipts" would still find nothing after the second
// setCards, and "invoices" would still find the card. The result of setCards tells whether the
// cards differ from those held before.
TEST(BoardPicture, aRenamedCardIsSearchedByItsNewNameAfterTheNextLoad) {
    BoardPicture picture;
    picture.setCards({test::card(u"a"_qs).named(u"Invoices"_qs, u"/x/Invoices"_qs),
                      test::card(u"b"_qs).named(u"Café"_qs, u"/x/Café"_qs)});
    BoardFilter search;
    search.searchText = u"receipts"_qs;
    EXPECT_TRUE(BoardQueries(picture, search, false).columnCards(CardStatus::notStarted, {}).isEmpty());

    // The other card keeps its folding; the renamed one is folded again.
    EXPECT_TRUE(picture.setCards({test::card(u"a"_qs).named(u"Receipts"_qs, u"/x/Receipts"_qs),
                                  test::card(u"b"_qs).named(u"Café"_qs, u"/x/Café"_qs)}));
    EXPECT_EQ(BoardQueries(picture, search, false).columnCards(CardStatus::notStarted, {}).size(), 1);
    // Folding drops accents as well as case, so plain "cafe" finds "Café", which went through the
    // second load unchanged.
    search.searchText = u"cafe"_qs;
    EXPECT_EQ(BoardQueries(picture, search, false).columnCards(CardStatus::notStarted, {}).front().id, u"b");
    search.searchText = u"invoices"_qs;
    EXPECT_TRUE(BoardQueries(picture, search, false).columnCards(CardStatus::notStarted, {}).isEmpty());
    // Handing back the very same cards counts as no change, so the answer is false.
    EXPECT_FALSE(picture.setCards(picture.cards()));
}

} // namespace
} // namespace tolvan
