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

    EXPECT_EQ(emptyColumnHint(CardStatus::notStarted), u"Drag a folder here, or press Ctrl+O."_qs);
    for (CardStatus status : {CardStatus::inProgress, CardStatus::waiting, CardStatus::complete})
        EXPECT_EQ(emptyColumnHint(status), u"Nothing here."_qs);

    EXPECT_TRUE(showsArchiveControl(CardStatus::complete, false, 2));
    EXPECT_FALSE(showsArchiveControl(CardStatus::complete, false, 0));
    EXPECT_FALSE(showsArchiveControl(CardStatus::complete, true, 2));
    EXPECT_FALSE(showsArchiveControl(CardStatus::inProgress, false, 2));

    EXPECT_EQ(groupedBoardEmptyText(0, 0),
              u"No folders on the board yet. Press Ctrl+O to add one, or Ctrl+N to create one."_qs);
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

// A window's least size is its content's wherever the screen's free area holds that with the window's frame, and
// what the area holds where it does not, in either direction alone; a window opens at its size within the area,
// centred on it, and is fitted into the area again when the area shrinks.
TEST(BoardViewRulesTest, aWindowsLeastAndOpeningSizesStayInsideItsScreensFreeArea) {
    const QMargins openbox(1, 22, 1, 1);
    struct Case {
        const char* name;
        QSize minimum;
        QMargins frame;
        QRect available;
        QSize least;
    };
    for (const Case& c : {
             Case{"room to spare", {940, 519}, openbox, {0, 0, 1440, 900}, {940, 519}},
             Case{"just room", {1278, 777}, openbox, {0, 0, 1280, 800}, {1278, 777}},
             Case{"too wide and too high", {1410, 779}, openbox, {0, 0, 1280, 800}, {1278, 777}},
             Case{"too high only, below a panel", {1200, 662}, openbox, {0, 24, 1280, 656}, {1200, 633}},
             Case{"too wide only, a second screen", {1200, 400}, {}, {1440, 0, 800, 600}, {800, 400}},
             Case{"no frame drawn", {1200, 662}, {}, {0, 0, 1280, 800}, {1200, 662}},
             Case{"a frame larger than the area", {300, 200}, {0, 900, 0, 0}, {0, 0, 1280, 800}, {300, 0}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windowMinimumWithin(c.minimum, c.frame, c.available), c.least);
    }

    struct Opening {
        const char* name;
        QSize size;
        QMargins frame;
        QRect available;
        QRect opening;
    };
    for (const Opening& c : {
             Opening{"room to spare", {1180, 760}, openbox, {0, 0, 1440, 900}, {129, 58, 1182, 783}},
             Opening{"too high for the area", {1200, 760}, openbox, {0, 24, 1280, 776}, {39, 24, 1202, 776}},
             Opening{
                 "larger than a second screen", {1180, 760}, {2, 2, 2, 2}, {1440, 0, 800, 600}, {1440, 0, 800, 600}},
         }) {
        SCOPED_TRACE(c.name);
        const QRect opening = openingWindowFrame(c.size, c.frame, c.available);
        EXPECT_EQ(opening, c.opening);
        EXPECT_TRUE(c.available.contains(opening));
    }

    // A panel takes a band of the screen after the window opened: the window moves and shrinks into what is left.
    struct Fitting {
        const char* name;
        QRect shown;
        QRect available;
        QRect fitted;
    };
    for (const Fitting& c : {
             Fitting{"inside already", {50, 40, 1202, 700}, {0, 36, 1280, 764}, {50, 40, 1202, 700}},
             Fitting{"under a new top band", {50, 8, 1202, 783}, {0, 36, 1280, 764}, {50, 36, 1202, 764}},
             Fitting{"past the right edge", {200, 100, 1202, 600}, {0, 0, 1280, 800}, {78, 100, 1202, 600}},
             Fitting{"wider than the area", {-40, 100, 1400, 600}, {0, 0, 1280, 800}, {0, 100, 1280, 600}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedWindowFrame(c.shown, openbox, c.available), c.fitted);
    }
}

} // namespace
} // namespace tolvan
