/*
 * Holds the small decisions behind the board's view: which columns appear, what empty places say,
 * how a lane maps to a filter, and what a drop does. The functions keep no state.
 */
#include "board_views/BoardViewRules.h"

namespace tolvan {

QList<CardStatus> columnStatuses(const BoardFilter& filter) {
    QList<CardStatus> statuses;
    // Walking the full status list, not the filter's own collection, fixes the column order
    // whatever the filter contains.
    for (CardStatus status : allCardStatuses()) {
        if (filter.visibleStatuses.contains(status))
            statuses.append(status);
    }
    return statuses;
}

QString emptyColumnHint(CardStatus status) {
    return status == CardStatus::notStarted ? QStringLiteral("Drag a folder here, or press Ctrl+O.")
                                            : QStringLiteral("Nothing here.");
}

bool showsArchiveControl(CardStatus status, bool groupedByProject, qsizetype columnCardCount) {
    return status == CardStatus::complete && !groupedByProject && columnCardCount > 0;
}

QString groupedBoardEmptyText(qsizetype activeCardCount, qsizetype cardCount) {
    // Past this check no card is active, so any remaining count consists of archived cards.
    if (activeCardCount > 0)
        return QString();
    if (cardCount > 0)
        return QStringLiteral("Every card on this board is archived. They are under Archived.");
    return QStringLiteral("No folders on the board yet. Press Ctrl+O to add one, or Ctrl+N to create one.");
}

QString laneTitle(const Swimlane& lane) {
    return lane.project ? lane.project->name : QStringLiteral("No Project");
}

ProjectFilter laneFilter(const Swimlane& lane) {
    return lane.project ? ProjectFilter::project(lane.project->id) : ProjectFilter::unassigned();
}

bool isOverLowerHalf(double y, double cardHeight) {
    // A height of zero or less counts as the upper half, so the slot stays above the card.
    return cardHeight > 0 && y >= cardHeight * 0.5;
}

int cardDropSlot(int positionAbove, double y, double cardHeight) {
    // For position 2 and height 80, y = 39 gives slot 2 and y = 40 gives slot 3.
    return isOverLowerHalf(y, cardHeight) ? positionAbove + 1 : positionAbove;
}

DropProposal proposeDrop(const DragOrigin& origin) {
    // A card drag that fails one of these checks, such as one from another process, can still be
    // copied below if it carries files.
    if (origin.carriesCard && origin.fromThisProcess && origin.namesKnownCard)
        return DropProposal::move;
    if (origin.carriesFiles)
        return DropProposal::copy;
    return DropProposal::refuse;
}

} // namespace tolvan
