#pragma once

#include "store/Link.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

class SQLiteConnection;

// The statements on `links` and `card_links`, run synchronously on a connection. None of them posts anything.
// Failures throw SQLiteError, RepositoryError, LinkURLError or LinkStoreError.
//
// Through Database: the reads and linkUsageCount go through run(); addLink through writeIfChanged() (adding an
// address already stored writes and posts nothing); every other write through write().
class LinkRepository {
public:
    // The values a link is stored with.
    struct Values {
        QString label;
        QString url;
        std::optional<QString> notes;
        bool operator==(const Values&) const = default;
    };

    // The label trimmed of white space and line breaks (blank: RepositoryError::malformedRow for "links" with an
    // empty id and "a link needs a label"), the address as LinkURL::parse stores it (its LinkURLError is thrown
    // unchanged), and the notes trimmed the same way, blank notes becoming none.
    static Values validateLink(const QString& label, const QString& address, const std::optional<QString>& notes);

    struct Added {
        Link link;
        // False when a link with that address was already stored; it comes back unchanged and nothing was written.
        bool inserted = false;
        // Database::writeIfChanged posts the change notice only then.
        bool changed() const { return inserted; }
    };
    // Validates, then returns the stored link with this address, or stores a new one with a fresh id.
    static Added addLink(SQLiteConnection& connection, const QString& label, const QString& address,
                         const std::optional<QString>& notes);
    // Validates, then rewrites the link's label, address and notes. LinkStoreError::urlAlreadyUsed (nothing written)
    // when another link has the address. An id without a row writes nothing.
    static void updateLink(SQLiteConnection& connection, const Link& link);
    // The link's attachments go with it.
    static void deleteLink(SQLiteConnection& connection, const QString& linkID);
    // Attaching twice changes nothing; an unknown card or link fails (foreign key, code 19).
    static void attachLink(SQLiteConnection& connection, const QString& linkID, const QString& cardID);
    // The link stays in the library.
    static void detachLink(SQLiteConnection& connection, const QString& linkID, const QString& cardID);
    // The number of cards that use the link.
    static qint64 linkUsageCount(SQLiteConnection& connection, const QString& linkID);

    // A card's links, and every link, by label (ignoring ASCII case), then id.
    static QList<Link> cardLinks(SQLiteConnection& connection, const QString& cardID);
    static QList<Link> allLinks(SQLiteConnection& connection);
};

} // namespace tolvan
