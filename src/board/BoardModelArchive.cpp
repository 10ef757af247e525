// Archiving completed cards (one, or all after a confirmation), undoing an archive, returning an archived card to
// the board, and removing a card from the board. A running session on a card is ended before it is archived or
// removed.
#include "board/BoardModel.h"

#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "board/BoardCommandTexts.h"
#include "board/FinderTagMirroring.h"
#include "board/WorkspaceProviding.h"
#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"
#include "timing/TimerModel.h"

namespace tolvan {

// Asks the timer to stop for those given cards that the board now shows as complete and not
// archived, then gives back the id of a target whose session is still open. Nothing also comes
// back when the guard fails, so both callers test their own guard before they read the answer.
QCoro::Task<std::optional<QString>> BoardModel::stopTimersForArchive(QStringList cardIDs) {
    const RequestGuard guard(this);
    const QSet<QString> given(cardIDs.cbegin(), cardIDs.cend());
    QSet<QString> targets;
    for (const Card& card : cards())
        if (card.status == CardStatus::complete && !card.isArchived() && given.contains(card.id))
            targets.insert(card.id);
    auto stopping = m_timer.stopIfRunning(targets);
    co_await std::move(stopping);
    if (!guard)
        co_return std::nullopt;
    const std::optional<TimeSession>& open = m_timer.openSession();
    if (open && targets.contains(open->cardID))
        co_return open->cardID;
    co_return std::nullopt;
}

// Archives the cards in one write with one shared time, then loads the board and reports. The ids
// the write gives back, not the ones passed in, drive the counts, the selection and the notice.
// skipped says that a card was left out because its timer would not stop.
QCoro::Task<> BoardModel::writeArchive(QStringList cardIDs, bool skipped) {
    const RequestGuard guard(this);
    const QDateTime at = m_timer.now();
    auto archiving = settle(m_services.database->write(&CardRepository::archiveCards, cardIDs, at));
    const Settled<QSet<QString>> archived = co_await std::move(archiving);
    if (!guard)
        co_return;
    if (archived.failed()) {
        setErrorMessage(archived.errorText());
        co_return;
    }
    // Counted before the load, because countsAsArchived compares this number with the one an
    // unarchive noted: noted 1, now 2 means the card was archived again and that unarchive no
    // longer holds.
    for (const QString& id : *archived)
        m_archiveWrites[id] = m_archiveWrites.value(id, 0) + 1;
    auto reloading = reload();
    const bool loaded = co_await std::move(reloading);
    if (!guard)
        co_return;
    // After a failed load the picture can still show these cards as unarchived; the set lets
    // countsAsArchived refuse focus on them all the same.
    if (!loaded)
        m_archivedAwaitingReload.unite(*archived);
    if (m_selectedCardID && archived->contains(*m_selectedCardID))
        setSelectedCardID(std::nullopt);
    // No undo notice without an archived card, as there would be nothing to undo. The error is set
    // after the load, which clears the banner.
    if (archived->isEmpty()) {
        if (skipped)
            setErrorMessage(BoardCommandTexts::timerNotStopped());
        co_return;
    }
    setNotice(Notice{BoardCommandTexts::archiveNotice(archived->size(), skipped), *archived});
}

QCoro::Task<> BoardModel::archive(Card card) {
    const RequestGuard guard(this);
    showNotice(std::nullopt);
    // While the entry under this token exists, countsAsArchived treats the card as archived, so
    // focus cannot start on it during the waits. A token for each call keeps two overlapping
    // archives of one card from ending each other's entry.
    const QUuid token = QUuid::createUuid();
    m_archivesInFlight.insert(token, {card.id});
    auto stopping = stopTimersForArchive({card.id});
    const std::optional<QString> stuck = co_await std::move(stopping);
    if (!guard)
        co_return;
    if (stuck) {
        setErrorMessage(BoardCommandTexts::timerNotStopped());
    } else {
        auto writing = writeArchive({card.id}, false);
        co_await std::move(writing);
        if (!guard)
            co_return;
    }
    m_archivesInFlight.remove(token);
}

void BoardModel::requestArchiveCompleted() {
    if (m_mode != BoardMode::board || m_newCard || m_hasAttachedSheet)
        return;
    // The ids are fixed at this moment: a card completed while the confirmation is up is not in
    // the pending list.
    QStringList ids;
    for (const Card& card : archivableCompletedCards())
        ids.append(card.id);
    if (ids.isEmpty())
        return;
    setPendingBulkArchive(std::move(ids));
}

void BoardModel::cancelBulkArchive() {
    if (m_pendingBulkArchive)
        setPendingBulkArchive(std::nullopt);
}

QCoro::Task<> BoardModel::archiveCompleted(QStringList cardIDs) {
    const RequestGuard guard(this);
    if (m_pendingBulkArchive)
        setPendingBulkArchive(std::nullopt);
    showNotice(std::nullopt);
    const QUuid token = QUuid::createUuid();
    m_archivesInFlight.insert(token, QSet<QString>(cardIDs.cbegin(), cardIDs.cend()));
    auto stopping = stopTimersForArchive(cardIDs);
    const std::optional<QString> stuck = co_await std::move(stopping);
    if (!guard)
        co_return;
    // One stuck card does not hold back the rest: with A, B and C given and B still timed, A and C
    // are written and the notice hears of the skip.
    QStringList toWrite = cardIDs;
    if (stuck)
        toWrite.removeAll(*stuck);
    auto writing = writeArchive(toWrite, stuck.has_value());
    co_await std::move(writing);
    if (!guard)
        co_return;
    m_archivesInFlight.remove(token);
}

QCoro::Task<> BoardModel::undoArchive() {
    const RequestGuard guard(this);
    if (!m_notice || m_notice->undoableCardIDs.isEmpty())
        co_return;
    const QSet<QString> undoable = m_notice->undoableCardIDs;
    setNotice(std::nullopt);
    // Counts from before the write: an archive that lands during the waits raises the live count
    // past this one, and countsAsArchived then sides with the archive.
    const QHash<QString, int> writesBefore = m_archiveWrites;
    auto returning = settle(m_services.database->writeIfChanged(&CardRepository::unarchiveCards,
                                                                QStringList(undoable.cbegin(), undoable.cend())));
    const Settled<qint64> returned = co_await std::move(returning);
    if (!guard)
        co_return;
    if (returned.failed()) {
        setErrorMessage(returned.errorText());
        co_return;
    }
    for (const QString& id : undoable)
        m_returnedAwaitingReload.insert(id, writesBefore.value(id, 0));
    auto reloading = reload();
    co_await std::move(reloading);
    if (!guard)
        co_return;
    for (const QString& id : undoable)
        m_returnedAwaitingReload.remove(id);
}

// Orders the other archived cards for selection once this one leaves: those after it, then those
// before it, nearest first. For C in A, B, C, D that is D, B, A. Empty when the card is not in the
// archive.
QStringList BoardModel::unarchiveSelectionCandidates(const QString& cardID) const {
    QStringList archived;
    for (const Card& card : archivedCards())
        archived.append(card.id);
    const qsizetype at = archived.indexOf(cardID);
    if (at < 0)
        return {};
    QStringList candidates = archived.mid(at + 1);
    for (qsizetype i = at - 1; i >= 0; --i)
        candidates.append(archived.at(i));
    return candidates;
}

QCoro::Task<> BoardModel::unarchive(Card card) {
    const RequestGuard guard(this);
    showNotice(std::nullopt);
    const QUuid token = QUuid::createUuid();
    m_unarchivesInFlight.insert(token, card.id);
    // Worked out before the write, because after the load the card is gone from the archived list
    // and its place with it.
    const QStringList candidates = m_mode == BoardMode::archived && m_selectedCardID == card.id
                                       ? unarchiveSelectionCandidates(card.id)
                                       : QStringList();
    const int writesBefore = m_archiveWrites.value(card.id, 0);
    auto returning = settle(m_services.database->writeIfChanged(&CardRepository::unarchiveCard, card.id));
    const Settled<bool> returned = co_await std::move(returning);
    if (!guard)
        co_return;
    if (returned.failed()) {
        setErrorMessage(returned.errorText());
        m_unarchivesInFlight.remove(token);
        co_return;
    }
    m_returnedAwaitingReload.insert(card.id, writesBefore);
    auto reloading = reload();
    co_await std::move(reloading);
    if (!guard)
        co_return;
    if (m_selectedCardID == card.id)
        setSelectedCardID(std::nullopt);
    // A selection made during the waits is kept; a new one is looked for when none is left.
    if (m_mode == BoardMode::archived && !m_selectedCardID) {
        QSet<QString> stillArchived;
        for (const Card& archived : archivedCards())
            stillArchived.insert(archived.id);
        // Other unarchives still under way may not show in the list yet; picking one of their
        // cards would select a card about to leave.
        QSet<QString> leaving;
        for (const QString& id : std::as_const(m_unarchivesInFlight))
            leaving.insert(id);
        std::optional<QString> next;
        for (const QString& id : candidates)
            if (stillArchived.contains(id) && !leaving.contains(id)) {
                next = id;
                break;
            }
        setSelectedCardID(next);
    }
    if (const Card* stored = m_picture.card(card.id); stored && !m_filter.matches(*stored, m_picture.tagIDs(card.id)))
        showNotice(BoardCommandTexts::returnedCardHidden());
    m_returnedAwaitingReload.remove(card.id);
    m_unarchivesInFlight.remove(token);
}

QCoro::Task<> BoardModel::remove(Card card) {
    const RequestGuard guard(this);
    auto stopping = m_timer.stopIfRunning({card.id});
    co_await std::move(stopping);
    if (!guard)
        co_return;
    // The folder to take the status tag off, while the board still knows it.
    const std::optional<QUrl> folder = card.finderTag ? folderURL(card) : std::nullopt;
    auto deleting = settle(m_services.database->write(&CardRepository::deleteCard, card.id));
    const Settled<void> deleted = co_await std::move(deleting);
    if (!guard)
        co_return;
    if (deleted.failed()) {
        // The card stays on the board, so its folder keeps its tag too.
        setErrorMessage(deleted.errorText());
        co_return;
    }
    if (folder && m_tagMirror) {
        // Lives in the coroutine's frame, so access to the folder lasts over the wait for the tag
        // write.
        const SecurityScopedBookmark::ScopedAccess access(*folder);
        auto untagging = settle(m_tagMirror->writeTag(std::nullopt, card.finderTag, *folder));
        co_await std::move(untagging); // a tag that cannot be removed does not keep the card
        if (!guard)
            co_return;
    }
    // Reached once the delete has succeeded, so a failed one leaves the card's desktop binding and
    // timer data in place.
    m_workspaces.unbind(card.id);
    m_workspaces.reloadBindings();
    m_timer.forgetCard(card.id);
    if (m_selectedCardID == card.id)
        setSelectedCardID(std::nullopt);
    auto reloading = reload();
    co_await std::move(reloading);
}

} // namespace tolvan
