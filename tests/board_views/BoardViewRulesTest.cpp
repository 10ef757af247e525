#include "board_views/BoardViewRules.h"
#include "board_views/BoardWindowSizes.h"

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

// The board's least size follows the font, up to what an ordinary 1280 by 800 screen holds with the window's frame.
TEST(BoardViewRulesTest, theBoardsLeastSizeFollowsTheFontUpToWhatAScreenHolds) {
    struct Case {
        double scale;
        QSize board;
        int inspectorMinimum, inspectorIdeal, inspectorMaximum;
    };
    for (const Case& c : {Case{1, {940, 500}, 320, 380, 480}, Case{12.0 / 13, {868, 462}, 295, 351, 443},
                          Case{1.2, {1128, 600}, 384, 456, 576}, Case{1.5, {1200, 640}, 480, 570, 720},
                          Case{3, {1200, 640}, 960, 1140, 1440}}) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(boardMinimumSize(c.scale), c.board);
        EXPECT_LE(boardMinimumSize(c.scale).width(), largestBoardMinimum.width());
        EXPECT_EQ(inspectorMinimumWidth(c.scale), c.inspectorMinimum);
        EXPECT_EQ(inspectorIdealWidth(c.scale), c.inspectorIdeal);
        EXPECT_EQ(inspectorMaximumWidth(c.scale), c.inspectorMaximum);
    }
}

// The open column and the board never ask more than the board alone: the column keeps its least width while the
// board's controls leave room for it, and yields to them otherwise, down to nothing.
TEST(BoardViewRulesTest, theInspectorYieldsToTheBoardsControls) {
    struct Case {
        int boardMinimum, handle, boardNeeds;
        double scale;
        InspectorSplit split;
    };
    for (const Case& c : {
             Case{940, 4, 609, 1, {616, 320}},    // room to spare: the column's own 320 points
             Case{940, 4, 616, 1, {616, 320}},    // just room
             Case{940, 4, 700, 1, {700, 236}},    // the bar needs more: the column yields
             Case{1200, 4, 803, 1.5, {803, 393}}, // a large font: 480 points would not leave the bar its room
             Case{1200, 4, 600, 1.5, {716, 480}}, Case{940, 4, 1000, 1, {936, 0}}, // the bar cannot fit even alone
             Case{3, 4, 0, 1, {0, 0}},                                             // no room at all
         }) {
        SCOPED_TRACE(c.boardNeeds);
        const InspectorSplit split = inspectorSplit(c.boardMinimum, c.handle, c.boardNeeds, c.scale);
        EXPECT_EQ(split, c.split) << split.board << " " << split.inspector;
        EXPECT_LE(split.board + split.inspector + c.handle, std::max(c.boardMinimum, c.handle));
    }
}

} // namespace
} // namespace tolvan
