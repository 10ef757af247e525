// Moves between columns and reordering within a column.
#include "board/BoardModel.h"

#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "timing/TimerModel.h"

#include <algorithm>

namespace tolvan {

QCoro::Task<> BoardModel::setStatus(Card card, CardStatus status) {
    if (card.status == status)
        co_return;
    // Index 0 puts the card at the top of its new column.
    auto writing = writeStatus(card.id, status, 0);
    co_await std::move(writing);
}

QCoro::Task<> BoardModel::writeStatus(QString cardID, CardStatus status, qint64 index) {
    const RequestGuard guard(this);
    const std::shared_ptr<Database> database = m_services.database;
    auto moving = settle(database->write(&CardRepository::moveCard, cardID, status, index, m_timer.now()));
    const auto moved = co_await std::move(moving);
    if (!guard)
        co_return;
    // A failed write returns without a reload. A reload asked for after the message was set would
    // count that message as already seen and clear it when it succeeds.
    if (!moved) {
        setErrorMessage(moved.errorText());
        co_return;
    }
    auto reloading = reload();
    co_await std::move(reloading);
}

// Turns a position among the shown cards into one in the whole column, hidden cards included. With
// A, B, C, D stored and B hidden, visible index 1 means C and gives 2; visible index 3 is past the
// last shown card and gives 4, the column's end.
qint64 BoardModel::columnIndex(qint64 visibleIndex, CardStatus status, const ProjectFilter& lane) const {
    const QList<Card> visible = columnCards(status, lane);
    QList<const Card*> all;
    for (const Card& card : m_picture.cards()) {
        if (card.status == status)
            all.append(&card);
    }
    // The stable sort keeps cards with equal sortOrder in the picture's order, so the same picture
    // gives the same index.
    std::stable_sort(all.begin(), all.end(), [](const Card* a, const Card* b) { return a->sortOrder < b->sortOrder; });
    if (visibleIndex < 0)
        visibleIndex = 0;
    if (visibleIndex >= visible.size())
        return all.size();
    const QString& id = visible.at(visibleIndex).id;
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const Card* card) { return card->id == id; });
    return found == all.cend() ? all.size() : qint64(found - all.cbegin());
}

// The result is a gap between shown cards, counted with the moved card still in place. For B in A,
// B, C, D, up gives 0, down gives 3 (the gap before D) and bottom gives 4. No value means the move
// would change nothing or the card is not shown.
std::optional<qint64> BoardModel::reorderTarget(const Card& card, ReorderMove move) const {
    // Under priority sorting the shown order is not the stored one, so a position in it could not
    // be turned into a stored place.
    if (m_sortByPriority)
        return std::nullopt;
    const ProjectFilter lane = m_groupByProject ? ProjectFilter::laneOf(card.projectID) : ProjectFilter::any();
    const QList<Card> visible = columnCards(card.status, lane);
    const auto found =
        std::find_if(visible.cbegin(), visible.cend(), [&](const Card& shown) { return shown.id == card.id; });
    if (found == visible.cend())
        return std::nullopt;
    const qint64 p = found - visible.cbegin();
    const qint64 n = visible.size();
    switch (move) {
    case ReorderMove::top:
    case ReorderMove::up:
        if (p == 0)
            return std::nullopt;
        return move == ReorderMove::top ? 0 : p - 1;
    case ReorderMove::down:
    case ReorderMove::bottom:
        if (p >= n - 1)
            return std::nullopt;
        // Down needs p + 2 because p + 1 is the gap right below the card itself, which would leave
        // it where it is.
        return move == ReorderMove::down ? p + 2 : n;
    }
    return std::nullopt;
}

bool BoardModel::canReorder(const Card& card, ReorderMove move) const {
    return reorderTarget(card, move).has_value();
}

QCoro::Task<> BoardModel::reorder(Card card, ReorderMove move) {
    const std::optional<qint64> target = reorderTarget(card, move);
    if (!target)
        co_return;
    const ProjectFilter lane = m_groupByProject ? ProjectFilter::laneOf(card.projectID) : ProjectFilter::any();
    // The target counts only the cards of this lane, so it must pass through columnIndex with the
    // same lane that reorderTarget used.
    auto writing = writeStatus(card.id, card.status, columnIndex(*target, card.status, lane));
    co_await std::move(writing);
}

QCoro::Task<> BoardModel::moveToAdjacentColumn(ArrowDirection direction) {
    if (direction != ArrowDirection::left && direction != ArrowDirection::right)
        co_return;
    const std::optional<Card> card = visibleSelectedCard();
    if (!card)
        co_return;
    // A press counts from the status still waiting to be written. Two quick presses to the right
    // therefore go two columns on, even while the first write runs.
    const CardStatus current = m_pendingStatus.value(card->id, card->status);
    const BoardGeometry geometry = selectionGeometry();
    const std::optional<CardStatus> target =
        direction == ArrowDirection::right ? geometry.nextStatus(current) : geometry.previousStatus(current);
    if (!target)
        co_return;
    // The new status is stored before the test for a running commit, because that commit looks
    // here after its write.
    m_pendingStatus.insert(card->id, *target);
    if (m_movesInFlight.contains(card->id))
        co_return; // the running commit picks the new status up
    m_movesInFlight.insert(card->id);
    // Only the press that starts a commit gets here, so the origin stays the column where the
    // whole burst began.
    m_burstOrigin.insert(card->id, card->status);
    showNotice(std::nullopt);

    const RequestGuard guard(this);
    auto committing = commitPendingMove(card->id);
    co_await std::move(committing);
    if (guard)
        m_movesInFlight.remove(card->id);
}

QCoro::Task<> BoardModel::commitPendingMove(QString cardID) {
    const RequestGuard guard(this);
    // Writes until no newer status is waiting. If a second press changes the pending status from 1
    // to 2 while 1 is being written, the entry no longer equals 1, stays, and the next round
    // writes 2.
    while (m_pendingStatus.contains(cardID)) {
        const CardStatus pending = m_pendingStatus.value(cardID);
        // The card is looked up anew in each round, since the reload inside writeStatus replaces
        // the cards and an older pointer would be stale.
        const Card* card = m_picture.card(cardID);
        if (!card || card->status == pending) {
            m_pendingStatus.remove(cardID);
            break;
        }
        auto writing = writeStatus(cardID, pending, 0);
        co_await std::move(writing);
        if (!guard)
            co_return;
        // A press during the write left a newer status, written next; otherwise the burst has arrived (or its
        // write failed, and the card stays where it is stored).
        if (m_pendingStatus.value(cardID, pending) == pending)
            m_pendingStatus.remove(cardID);
    }
    const auto origin = m_burstOrigin.constFind(cardID);
    if (origin == m_burstOrigin.cend())
        co_return;
    // The value is copied first because removing the entry invalidates the iterator.
    const CardStatus from = *origin;
    m_burstOrigin.remove(cardID);
    // The notice uses the status the card really has now. After a failed first write that equals
    // the origin, so no column lies between and the notice is cleared.
    if (const Card* card = m_picture.card(cardID))
        showNotice(hiddenMoveNotice(from, card->status));
}

std::optional<QString> BoardModel::hiddenMoveNotice(CardStatus origin, CardStatus reached) const {
    const int low = std::min(int(origin), int(reached));
    const int high = std::max(int(origin), int(reached));
    QStringList hidden;
    // Only columns strictly between the two ends count, in either direction. Going from status 0
    // to 3 with 1 and 2 hidden names both; a move to the neighbouring status names none.
    for (CardStatus status : allCardStatuses()) {
        if (int(status) > low && int(status) < high && !m_filter.visibleStatuses.contains(status))
            hidden.append(title(status));
    }
    if (hidden.isEmpty())
        return std::nullopt;
    return hidden.join(QStringLiteral(" and ")) +
           (hidden.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
           QStringLiteral(" hidden — moved to ") + title(reached) + QStringLiteral(" instead.");
}

} // namespace tolvan
