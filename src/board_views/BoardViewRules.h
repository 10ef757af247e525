#pragma once

#include "board/BoardFilter.h"
#include "board/ProjectFilter.h"
#include "board/Swimlane.h"
#include "store/CardStatus.h"

#include <QList>
#include <QString>

namespace tolvan {

// What the board's columns, lanes and drop targets show and hand on, apart from any widget.

// The statuses that get a column, in board order: only those the filter shows.
QList<CardStatus> columnStatuses(const BoardFilter& filter);

// The hint of an empty column.
QString emptyColumnHint(CardStatus status);

// Whether a column header offers "Archive Completed Cards…": the Complete column of the flat board with a card.
bool showsArchiveControl(CardStatus status, bool groupedByProject, qsizetype columnCardCount);

// The text under the grouped board when no card is active: none while active cards exist.
QString groupedBoardEmptyText(qsizetype activeCardCount, qsizetype cardCount);

// The lane header's title, and the row filter that the lane's columns show.
QString laneTitle(const Swimlane& lane);
ProjectFilter laneFilter(const Swimlane& lane);

// The half rule of a card under a drag: the lower half when the card has been measured and the point lies at or
// below its middle (y from the card's top edge).
bool isOverLowerHalf(double y, double cardHeight);

// The slot a drop on the card at positionAbove passes: that position over the upper half, the next below it.
int cardDropSlot(int positionAbove, double y, double cardHeight);

// Where a drag comes from and what it carries, as far as accepting it goes.
struct DragOrigin {
    bool carriesCard = false;  // the card type with an id
    bool carriesFiles = false; // file URLs
    bool fromThisProcess = false;
    bool namesKnownCard = false; // the card id is one of the board's cards
};

// How a drop is proposed: a card of this board from this process moves; files from anywhere are copied, so the
// other application keeps its originals; anything else is refused.
enum class DropProposal { refuse, move, copy };
DropProposal proposeDrop(const DragOrigin& origin);

} // namespace tolvan
