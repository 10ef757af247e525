/*
 * Checks how the board model moves cards: to another column by status, within a column by
 * reordering, and to a neighbouring column by arrow presses. The tests that need cards store them
 * first and load the model afterwards, since the load is what brings them into it. They then await
 * the model's tasks and compare what the database holds with the expected order or status. Arrow
 * presses act on the selected card, so those tests go through loadAndSelect. Some checks concern
 * the notice that names the hidden columns a move has passed.
 */
#include "BoardOperationsFixture.h"

#include "support/DatabaseFixture.h"

#include <QSignalSpy>

namespace tolvan {
namespace {

using test::BoardOperationsFixture;

class BoardMovesTest : public BoardOperationsFixture {
protected:
    // The number of full loads that ran while the spy listened.
    static qsizetype loadsSeen(const QSignalSpy& spy) { return spy.count() / 2; }
    // Takes one status out of the filter the model already has, so calls add up: hiding inProgress
    // and then waiting leaves both hidden.
    void hideStatus(CardStatus status) {
        BoardFilter filter = model->filter();
        filter.visibleStatuses.remove(status);
        model->setFilter(filter);
    }
    // Nothing of an earlier burst is left on the card: a press moves it on from its stored status and is written at
    // once, with no notice of hidden columns.
    void expectAPressWritesAtOnce(const QString& id, ArrowDirection direction, CardStatus reached) {
        // The press acts on the selected card, and id just looks the card up in the store, so the
        // caller must have selected that same card. It must also be stored, because the optional
        // is dereferenced unchecked.
        test::await(model->moveToAdjacentColumn(direction));
        EXPECT_EQ(storedCard(id)->status, reached);
        EXPECT_FALSE(model->notice().has_value());
    }
};

TEST_F(BoardMovesTest, setStatusPutsTheCardOnTopOfTheOtherColumnAndTheSameStatusWritesNothing) {
    addColumn({"a"});
    addColumn({"w1", "w2"}, CardStatus::waiting);
    ASSERT_TRUE(load());
    // The spy is made after the first load, so its count starts at 0. A load changes the flag
    // twice, on and off again, which is why loadsSeen halves the count.
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);

    // A is in Not Started already, so a write here would show up as a reload.
    test::await(model->setStatus(*model->activeCard(QStringLiteral("A")), CardStatus::notStarted));
    EXPECT_EQ(loadsSeen(loads), 0);

    // A and W1 were both stored with order 0, each in its own column. In the joint column A has to
    // come out first.
    test::await(model->setStatus(*model->activeCard(QStringLiteral("A")), CardStatus::waiting));
    EXPECT_EQ(storedColumn(CardStatus::waiting), (QStringList{"A", "W1", "W2"}));
    EXPECT_EQ(loadsSeen(loads), 1);
    EXPECT_EQ(model->activeCard(QStringLiteral("A"))->status, CardStatus::waiting);
}

TEST_F(BoardMovesTest, reorderMovesWithinTheShownColumnAndDoesNothingAtItsEnds) {
    struct Case {
        const char* name;
        const char* card;
        BoardModel::ReorderMove move;
        QStringList order;
    };
    // The first five cases change the order, and the last four ask for a move past an end and
    // expect the order as it was. For example, C to the top lifts it over A and B, so A, B, C, D
    // becomes C, A, B, D.
    const Case cases[] = {
        {"top of the last", "C", BoardModel::ReorderMove::top, {"C", "A", "B", "D"}},
        {"up of the second", "B", BoardModel::ReorderMove::up, {"B", "A", "C", "D"}},
        {"down of the first", "A", BoardModel::ReorderMove::down, {"B", "A", "C", "D"}},
        {"down of the second to last", "C", BoardModel::ReorderMove::down, {"A", "B", "D", "C"}},
        {"bottom of the first", "A", BoardModel::ReorderMove::bottom, {"B", "C", "D", "A"}},
        {"top of the first", "A", BoardModel::ReorderMove::top, {"A", "B", "C", "D"}},
        {"up of the first", "A", BoardModel::ReorderMove::up, {"A", "B", "C", "D"}},
        {"down of the last", "D", BoardModel::ReorderMove::down, {"A", "B", "C", "D"}},
        {"bottom of the last", "D", BoardModel::ReorderMove::bottom, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so that the order starts from A, B, C, D and not from the
        // result of the case before.
        makeStore(false);
        addColumn({"a", "b", "c", "d"});
        ASSERT_TRUE(load());
        test::await(model->reorder(*model->activeCard(QString::fromLatin1(c.card)), c.move));
        EXPECT_EQ(storedColumn(CardStatus::notStarted), c.order);
    }

    makeStore(false);
    addColumn({"a", "b"});
    ASSERT_TRUE(load());
    // Under the priority sort the shown order is not the stored one, so a reorder must write
    // nothing. If it did, moving B to the top would store B, A.
    model->setSortByPriority(true);
    test::await(model->reorder(*model->activeCard(QStringLiteral("B")), BoardModel::ReorderMove::top));
    EXPECT_EQ(storedColumn(CardStatus::notStarted), (QStringList{"A", "B"}));
}

TEST_F(BoardMovesTest, aSlotOfTheShownColumnKeepsHiddenCardsInTheirPlaces) {
    addColumn({"a", "b", "c"});
    // The priority is changed in SQL before the load, so that the model reads it. B then fails the
    // filter for later, while A and C pass it.
    execute(QStringLiteral("UPDATE cards SET priority = 'now' WHERE id = 'B'"));
    ASSERT_TRUE(load());
    BoardFilter filter = model->filter();
    filter.priorities = {Priority::later};
    model->setFilter(filter);
    // Shown: A, C. Slot 1 is right before C, past the hidden B; past the end is the whole column's end.
    EXPECT_EQ(model->columnIndex(0, CardStatus::notStarted, ProjectFilter::any()), 0);
    // In the whole column A is 0, B is 1 and C is 2. Slot 1 of the shown cards is C, hence 2; an
    // answer of 1 would put the moved card ahead of the hidden B.
    EXPECT_EQ(model->columnIndex(1, CardStatus::notStarted, ProjectFilter::any()), 2);
    EXPECT_EQ(model->columnIndex(2, CardStatus::notStarted, ProjectFilter::any()), 3);
    EXPECT_EQ(model->columnIndex(0, CardStatus::waiting, ProjectFilter::any()), 0);
}

TEST_F(BoardMovesTest, aMoveRightPastAHiddenColumnSaysSoAndBackLeftToo) {
    addColumn({"a"});
    loadAndSelect(QStringLiteral("A"));
    hideStatus(CardStatus::inProgress);

    test::await(model->moveToAdjacentColumn(ArrowDirection::right));
    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::waiting);
    ASSERT_TRUE(model->notice().has_value());
    EXPECT_EQ(model->notice()->message, QStringLiteral("In Progress is hidden — moved to Waiting on Others instead."));
    EXPECT_TRUE(model->notice()->undoableCardIDs.isEmpty());

    test::await(model->moveToAdjacentColumn(ArrowDirection::left));
    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::notStarted);
    EXPECT_EQ(model->notice()->message, QStringLiteral("In Progress is hidden — moved to Not Started instead."));

    // A later burst starts from where the card is stored and says so again.
    test::await(model->moveToAdjacentColumn(ArrowDirection::right));
    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::waiting);
    EXPECT_EQ(model->notice()->message, QStringLiteral("In Progress is hidden — moved to Waiting on Others instead."));
}

TEST_F(BoardMovesTest, threeQuickRightPressesReachCompleteWithAtMostThreeWritesAndNoNotice) {
    makeStore(true);
    addColumn({"a"});
    test::NoticeCounter writes(notifier);
    // Taken after the card is stored, so that adding it is not counted among the writes of the
    // moves.
    const int before = writes.count();
    loadAndSelect(QStringLiteral("A"));
    // Put up so that the empty notice at the end proves that the moves clear an older one.
    model->showNotice(QStringLiteral("an older notice"));

    // A QCoro task runs as soon as it is called, up to its first suspension, so the three presses
    // overlap. Awaiting each one here would make three separate moves instead of a burst.
    auto first = model->moveToAdjacentColumn(ArrowDirection::right);
    auto second = model->moveToAdjacentColumn(ArrowDirection::right);
    auto third = model->moveToAdjacentColumn(ArrowDirection::right);
    // The burst steps on from the pending column before anything is written: the card, stored in Not Started, is
    // already in the last column.
    ASSERT_EQ(model->activeCard(QStringLiteral("A"))->status, CardStatus::notStarted);
    EXPECT_FALSE(model->canMove(*model->activeCard(QStringLiteral("A")), ArrowDirection::right));
    EXPECT_TRUE(model->canMove(*model->activeCard(QStringLiteral("A")), ArrowDirection::left));
    test::await(std::move(first));
    test::await(std::move(second));
    test::await(std::move(third));

    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::complete);
    // An upper bound, because presses of a burst may share a write; what counts is that the last
    // column is reached.
    EXPECT_LE(writes.count() - before, 3);
    EXPECT_FALSE(model->notice().has_value());

    // In the last column a right press does nothing, and a left press is written at once.
    test::await(model->moveToAdjacentColumn(ArrowDirection::right));
    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::complete);
    expectAPressWritesAtOnce(QStringLiteral("A"), ArrowDirection::left, CardStatus::waiting);
}

TEST_F(BoardMovesTest, aRefusedMoveShowsTheErrorAndEndsTheBurstWhereTheCardIsStored) {
    addColumn({"a"});
    loadAndSelect(QStringLiteral("A"));
    // Fires just for updates that set the status column. ABORT undoes the statement and hands its
    // text to the caller, which is how the message below can be recognised.
    execute(QStringLiteral("CREATE TRIGGER refuse_moves BEFORE UPDATE OF status ON cards "
                           "BEGIN SELECT RAISE(ABORT, 'moves refused'); END"));
    test::await(model->moveToAdjacentColumn(ArrowDirection::right));
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("moves refused")))
        << model->errorMessage()->toStdString();
    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::notStarted);
    EXPECT_FALSE(model->notice().has_value());

    // Once moves are taken again, a press moves the card on from Not Started.
    execute(QStringLiteral("DROP TRIGGER refuse_moves"));
    model->dismissError();
    // Were the refused In Progress still pending, this press would step on from there to Waiting.
    // It reaches In Progress because the step is taken from the stored status.
    expectAPressWritesAtOnce(QStringLiteral("A"), ArrowDirection::right, CardStatus::inProgress);
}

TEST_F(BoardMovesTest, hiddenMoveNoticeNamesEveryHiddenColumnBetween) {
    // No card is stored or loaded here: the notice follows from the filter and the two statuses
    // passed in.
    hideStatus(CardStatus::inProgress);
    hideStatus(CardStatus::waiting);
    EXPECT_EQ(model->hiddenMoveNotice(CardStatus::notStarted, CardStatus::complete),
              QStringLiteral("In Progress and Waiting on Others are hidden — moved to Complete instead."));
    // Waiting is hidden too, but it is the target and not a column in between, so there is nothing
    // to report.
    EXPECT_EQ(model->hiddenMoveNotice(CardStatus::complete, CardStatus::waiting), std::nullopt);
    EXPECT_EQ(model->hiddenMoveNotice(CardStatus::notStarted, CardStatus::notStarted), std::nullopt);
}

} // namespace
} // namespace tolvan
