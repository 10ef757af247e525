/*
 * Records archive and unarchive writes and decides whether a card counts as archived while the
 * loaded cards lag behind. Each begin function returns a fresh token, so overlapping writes of the
 * same card end independently. The two awaiting-reload collections are only read here; the caller
 * fills and empties them.
 */
#include "board/ArchiveBookkeeping.h"

namespace tolvan {

QUuid ArchiveBookkeeping::beginArchive(const QSet<QString>& cardIDs) {
    const QUuid token = QUuid::createUuid();
    archivesInFlight.insert(token, cardIDs);
    return token;
}

QUuid ArchiveBookkeeping::beginUnarchive(const QString& cardID) {
    const QUuid token = QUuid::createUuid();
    unarchivesInFlight.insert(token, cardID);
    return token;
}

void ArchiveBookkeeping::countArchiveWrites(const QSet<QString>& cardIDs) {
    for (const QString& id : cardIDs)
        archiveWrites[id] = writesOf(id) + 1;
}

bool ArchiveBookkeeping::isBeingArchived(const QString& cardID) const {
    for (const QSet<QString>& ids : archivesInFlight)
        if (ids.contains(cardID))
            return true;
    return false;
}

bool ArchiveBookkeeping::isBeingUnarchived(const QString& cardID) const {
    for (const QString& id : unarchivesInFlight)
        if (id == cardID)
            return true;
    return false;
}

bool ArchiveBookkeeping::countsAsArchived(const Card& given, const std::optional<Card>& stored) const {
    if (given.isArchived() || isBeingArchived(given.id) || archivedAwaitingReload.contains(given.id))
        return true;
    if (!stored || !stored->isArchived())
        return false;
    const auto returned = returnedAwaitingReload.constFind(given.id);
    // Equal counts mean no archive write since the return, so the stored row is outdated. Noted at
    // 2 and still 2: not archived; a further archive write makes it 3, and the card counts as
    // archived again.
    return returned == returnedAwaitingReload.constEnd() || *returned != writesOf(given.id);
}

QStringList ArchiveBookkeeping::unarchiveSelectionCandidates(const QStringList& archivedIDs, const QString& cardID) {
    const qsizetype at = archivedIDs.indexOf(cardID);
    if (at < 0)
        return {};
    QStringList candidates = archivedIDs.mid(at + 1);
    // Walks backwards for nearest first: for c in a, b, c, d the result is d, b, a.
    for (qsizetype i = at - 1; i >= 0; --i)
        candidates.append(archivedIDs.at(i));
    return candidates;
}

} // namespace tolvan
