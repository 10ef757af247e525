#pragma once

#include "store/Card.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tolvan {

// What the board knows about archive and unarchive writes that its picture of the cards has not caught up with yet.
// Archives and unarchives may overlap: each runs under a token of its own. A card's archive-write count only grows;
// a returned card is noted with the count it had before its unarchive write, so an archive written after the return
// makes the two counts differ.
struct ArchiveBookkeeping {
    // Archive writes in progress, by token.
    QHash<QUuid, QSet<QString>> archivesInFlight;
    // Cards archived by a write whose following load failed; emptied by every successful load.
    QSet<QString> archivedAwaitingReload;
    // How many archive writes archived each card.
    QHash<QString, qint64> archiveWrites;
    // Cards returned by an unarchive or undo whose load has not finished, with their archive-write count before it.
    QHash<QString, qint64> returnedAwaitingReload;
    // Unarchive writes in progress, by token.
    QHash<QUuid, QString> unarchivesInFlight;

    QUuid beginArchive(const QSet<QString>& cardIDs);
    void endArchive(const QUuid& token) { archivesInFlight.remove(token); }
    QUuid beginUnarchive(const QString& cardID);
    void endUnarchive(const QUuid& token) { unarchivesInFlight.remove(token); }

    qint64 writesOf(const QString& cardID) const { return archiveWrites.value(cardID, 0); }
    // Counts one archive write for each card.
    void countArchiveWrites(const QSet<QString>& cardIDs);
    bool isBeingArchived(const QString& cardID) const;
    bool isBeingUnarchived(const QString& cardID) const;

    // Whether starting focus must treat the card as archived: the given value is archived, an archive of it is under
    // way or awaits its load, or the board's stored row is archived and the card was not returned since its last
    // archive write.
    bool countsAsArchived(const Card& given, const std::optional<Card>& stored) const;

    // The archived cards to select after unarchiving the selected one: those after it in the list, then those
    // before it, nearest first; nothing when it is not in the list.
    static QStringList unarchiveSelectionCandidates(const QStringList& archivedIDs, const QString& cardID);
};

} // namespace tolvan
