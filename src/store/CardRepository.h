#pragma once

#include "store/Card.h"
#include "store/CardStatus.h"
#include "store/Priority.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace tolvan {

class SQLiteConnection;

// What the store needs of one folder resolution to bring a card row up to date: the folder's name and path as last
// found, whether it is missing (an unreachable folder is not missing), a fresh bookmark when the stored one was
// stale, and the bookmark that was resolved. Callers convert their resolutions into this.
struct CardRowUpdate {
    QString cardID;
    bool isMissing = false;
    QString displayName;
    QString displayPath;
    std::optional<QByteArray> refreshedBookmark;
    // The row is rewritten only while it still holds these bytes: a folder the user located or rebound after the
    // resolution began is never overwritten by what was found for the old bookmark.
    QByteArray resolvedBookmark;

    bool operator==(const CardRowUpdate&) const = default;

    // Whether the card's row must be rewritten: its missing flag, name or path differ, or there is a new bookmark.
    bool changes(const Card& card) const;
};

// The two free-text columns of a card.
enum class CardTextField { title, goal };

// The statements on `cards`, run synchronously on a connection; code that already runs inside its own job or
// transaction on the executor may call them directly. Operations that say so open their own transaction; the others
// run as one statement (or a read) and must not be mixed into a caller's transaction unless noted. None of them
// posts anything. Failures throw SQLiteError or RepositoryError.
//
// Through Database: the reads, maxCardSortOrder and the bookkeeping of the last seen file count and of the Finder
// tag go through run() (no notice); applyResolutions, unarchiveCards and unarchiveCard through writeIfChanged()
// (notice only when they changed a row); every other write through write() (notice also when no row matched, and
// after archiveCards also when no card qualified).
class CardRepository {
public:
    // Every card, archived ones included, in ascending sort order; the first row that cannot be read fails the read.
    static QList<Card> cards(SQLiteConnection& connection);
    static std::optional<Card> card(SQLiteConnection& connection, const QString& id);

    static void insertCard(SQLiteConnection& connection, const Card& card);
    // The sort order for a card added at the bottom of the column: its largest key + 1.0, or 0.0 when empty.
    static double maxCardSortOrder(SQLiteConnection& connection, CardStatus status);
    // In one transaction: gives the card the bottom key of its status column and inserts it. Returns the card as
    // stored. Two of these can never hand out the same key.
    static Card appendCard(SQLiteConnection& connection, Card card);

    // In one transaction: places the card at `index` (0 = top) of the status column, renumbering the column once
    // when no key fits. The card is read inside the transaction. Keeps the status time when the status stays, else
    // sets it to `now` (the caller's clock). An archive date survives only a move within Complete. Throws
    // RepositoryError::notFound for an unknown id.
    static void moveCard(SQLiteConnection& connection, const QString& id, CardStatus status, qint64 index,
                         const QDateTime& now);

    static void relocateCard(SQLiteConnection& connection, const QString& id, const QUrl& folder,
                             const QByteArray& bookmark);
    // Writes the rows that the updates change, in one transaction; writes nothing (and opens no transaction) when
    // none does. Updates of unknown cards, and of cards whose row no longer holds the resolved bookmark, are
    // ignored. Returns the number of rows written.
    static int applyResolutions(SQLiteConnection& connection, const QHash<QString, CardRowUpdate>& updates);

    static void setPriority(SQLiteConnection& connection, const QString& id, Priority priority);
    static void setProject(SQLiteConnection& connection, const QString& id, const std::optional<QString>& projectID);
    static void setDeadline(SQLiteConnection& connection, const QString& id, const std::optional<QDateTime>& deadline);
    // The text trimmed of white space and line breaks; nothing, or nothing left, stores NULL.
    static void setCardText(SQLiteConnection& connection, const QString& id, CardTextField field,
                            const std::optional<QString>& text);
    static void setLastSeenFileCount(SQLiteConnection& connection, const QString& id, qint64 count);
    // The Finder tag last written to the card's folder (none when no tag is written).
    static void setFinderTag(SQLiteConnection& connection, const QString& id, const std::optional<QString>& tag);
    // Read: the Finder tag of every card by id (none where no tag is written).
    static QHash<QString, std::optional<QString>> finderTags(SQLiteConnection& connection);
    // Deletes the card; its key files, tags, links, sessions and task statuses go with it.
    static void deleteCard(SQLiteConnection& connection, const QString& id);

    // In one transaction: archives every given card that is complete, not archived and has no running session.
    // Returns the ids archived.
    static QSet<QString> archiveCards(SQLiteConnection& connection, const QStringList& ids, const QDateTime& at);
    // In one transaction: clears the archive date of the given cards. Returns the number of rows changed.
    static qint64 unarchiveCards(SQLiteConnection& connection, const QStringList& ids);
    // In one transaction: returns an archived card to the top of Complete. False (nothing written) when it was not
    // archived; throws RepositoryError::notFound for an unknown id.
    static bool unarchiveCard(SQLiteConnection& connection, const QString& id);

    // Steps of the operations above; they run inside the caller's transaction.
    // The number of cards of the column with a smaller key.
    static qint64 cardPosition(SQLiteConnection& connection, CardStatus status, double sortOrder);
    // The keys of the column without the given card, ascending.
    static std::vector<double> neighbourKeys(SQLiteConnection& connection, CardStatus status, const QString& id);
    // The key that places the card at `index` among the others of the column; renumbers the column once when no
    // key fits between the neighbours.
    static double sortOrderForInsertion(SQLiteConnection& connection, CardStatus status, const QString& id,
                                        qint64 index);
    // Gives the column's cards the keys 0, 1, 2, … in their present order.
    static void renumberColumn(SQLiteConnection& connection, CardStatus status);
};

} // namespace tolvan
