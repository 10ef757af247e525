#include "board_views/BoardViewRules.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(BoardViewRulesTest, dropSlotsFollowTheHalfOfTheCard) {
    struct Case {
        int positionAbove;
        double y;
        double height;
        int slot;
    };
    // The third card is at position 2, 60 points high.
    const Case cases[] = {
        {2, 10, 60, 2},                   // upper half
        {2, 29.9, 60, 2}, {2, 30, 60, 3}, // exactly half: lower
        {2, 59, 60, 3},                   // lower half
        {2, 50, 0, 2},                    // not measured yet: upper
        {0, 0, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardDropSlot(c.positionAbove, c.y, c.height), c.slot) << c.y << " of " << c.height;
}

TEST(BoardViewRulesTest, cardDragsMoveOnlyFromThisProcessAndFilesAreCopied) {
    struct Case {
        DragOrigin origin;
        DropProposal proposal;
    };
    const Case cases[] = {
        {{.carriesCard = true, .fromThisProcess = true, .namesKnownCard = true}, DropProposal::move},
        {{.carriesCard = true, .fromThisProcess = false, .namesKnownCard = true}, DropProposal::refuse},
        {{.carriesCard = true, .fromThisProcess = true, .namesKnownCard = false}, DropProposal::refuse},
        {{.carriesFiles = true}, DropProposal::copy},
        {{.carriesCard = true, .carriesFiles = true, .fromThisProcess = false, .namesKnownCard = true},
         DropProposal::copy},
        {{}, DropProposal::refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposeDrop(c.origin), c.proposal);
}

TEST(BoardViewRulesTest, columnsHintsAndTheArchiveControl) {
    BoardFilter filter;
    EXPECT_EQ(columnStatuses(filter), (QList<CardStatus>{CardStatus::notStarted, CardStatus::inProgress,
                                                         CardStatus::waiting, CardStatus::complete}));
    filter.visibleStatuses.remove(CardStatus::waiting);
    EXPECT_EQ(columnStatuses(filter),
              (QList<CardStatus>{CardStatus::notStarted, CardStatus::inProgress, CardStatus::complete}));

    EXPECT_EQ(emptyColumnHint(CardStatus::notStarted), u"Drag a folder here, or press \u2318O."_qs);
    for (CardStatus status : {CardStatus::inProgress, CardStatus::waiting, CardStatus::complete})
        EXPECT_EQ(emptyColumnHint(status), u"Nothing here."_qs);

    EXPECT_TRUE(showsArchiveControl(CardStatus::complete, false, 2));
    EXPECT_FALSE(showsArchiveControl(CardStatus::complete, false, 0));
    EXPECT_FALSE(showsArchiveControl(CardStatus::complete, true, 2));
    EXPECT_FALSE(showsArchiveControl(CardStatus::inProgress, false, 2));

    EXPECT_EQ(groupedBoardEmptyText(0, 0),
              u"No folders on the board yet. Press \u2318O to add one, or \u2318N to create one."_qs);
    EXPECT_EQ(groupedBoardEmptyText(0, 3), u"Every card on this board is archived. They are under Archived."_qs);
    EXPECT_EQ(groupedBoardEmptyText(1, 3), QString());

    EXPECT_EQ(laneTitle(Swimlane{}), u"No Project"_qs);
    EXPECT_EQ(laneFilter(Swimlane{}), ProjectFilter::unassigned());
    const Swimlane lane{Project{u"p1"_qs, u"Alpha"_qs, u"#46B584"_qs}};
    EXPECT_EQ(laneTitle(lane), u"Alpha"_qs);
    EXPECT_EQ(laneFilter(lane), ProjectFilter::project(u"p1"_qs));
}

} // namespace
} // namespace tolvan
