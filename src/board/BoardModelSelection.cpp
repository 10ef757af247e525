// The queries of the board model that depend on the selection, the mode or the board's sheets.
#include "board/BoardModel.h"

namespace tolvan {

std::optional<Card> BoardModel::selectedCard() const {
    if (!m_selectedCardID)
        return std::nullopt;
    return queries().card(*m_selectedCardID);
}

QList<Card> BoardModel::dueSoonCards(const QDateTime& now) const {
    return queries().dueSoonCards(now, Calendar::current());
}

// With lanes on, the geometry covers only the selected card's lane, so arrow moves stay in it.
// Without a selection the default filter is used.
BoardGeometry BoardModel::selectionGeometry() const {
    ProjectFilter row;
    if (m_groupByProject) {
        if (const auto selected = selectedCard())
            row = ProjectFilter::laneOf(selected->projectID);
    }
    return queries().geometry(row);
}

std::optional<Card> BoardModel::visibleSelectedCard() const {
    // A selected card that the filters hide has no place in the geometry, so commands do not act
    // on a card the user cannot see.
    if (!m_selectedCardID || !selectionGeometry().locate(*m_selectedCardID))
        return std::nullopt;
    return selectedCard();
}

bool BoardModel::canMove(const Card& card, ArrowDirection direction) const {
    if (direction == ArrowDirection::up || direction == ArrowDirection::down)
        return false;
    const BoardGeometry geometry = selectionGeometry();
    if (!geometry.locate(card.id))
        return false;
    // Counts from the pending status as moveToAdjacentColumn does, so both agree during a burst of
    // presses.
    const CardStatus current = m_pendingStatus.value(card.id, card.status);
    if (direction == ArrowDirection::right)
        return geometry.nextStatus(current).has_value();
    return geometry.previousStatus(current).has_value();
}

bool BoardModel::canStartNewCard() const {
    return !m_newCard && !m_isCreatingNewCard && !m_isManagingTaxonomy && m_pendingFileDrops.isEmpty() &&
           !m_hasAttachedSheet;
}

bool BoardModel::canArchiveSelection() const {
    if (m_hasAttachedSheet)
        return false;
    const auto card = visibleSelectedCard();
    if (!card || card->status != CardStatus::complete || card->isArchived())
        return false;
    // A complete card with a move to another column still pending may not be archived; no pending
    // entry, or one back to complete, allows it.
    const auto pending = m_pendingStatus.constFind(card->id);
    return pending == m_pendingStatus.cend() || *pending == CardStatus::complete;
}

bool BoardModel::canUnarchiveSelection() const {
    if (m_hasAttachedSheet || !m_selectedCardID)
        return false;
    // Archived cards are searched directly, without asking the board's geometry.
    for (const Card& card : archivedCards()) {
        if (card.id == *m_selectedCardID)
            return true;
    }
    return false;
}

bool BoardModel::canReorderSelection() const {
    // This does not look at the card's position: it is true even for a column's only card, for
    // which canReorder refuses each single move.
    return visibleSelectedCard().has_value() && !m_sortByPriority;
}

} // namespace tolvan
