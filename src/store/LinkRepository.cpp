/*
 * Stores links and their attachments to cards, keeping one link per address. Adding and updating
 * both pass through validateLink() first, so the address lookups compare the same normalised form
 * that is stored. Adding reuses a link that already has the address, while updating refuses one
 * that belongs to another link. The reads share readLinks(), which picks its SQL through sqlOf()
 * and expects the same four columns from each query.
 */
#include "store/LinkRepository.h"

#include "store/LinkStoreError.h"
#include "store/LinkURL.h"
#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"

#include "base/Text.h"

#include <vector>

namespace tolvan {

namespace {

// The links queries: a card's links, all links, the link of one address. Each selects id, label, url, notes.
enum class LinksQuery { ofCard, all, withAddress };

// The texts are function-local statics, built once, so returning a reference is valid for the life
// of the program. A new query must select id, label, url and notes in that order, because
// readLinks() reads by position.
const QString& sqlOf(LinksQuery query) {
    // The id in the ordering breaks ties between labels that differ only in ASCII case or not at
    // all, so the order stays the same from read to read.
    static const QString ofCard = QStringLiteral("SELECT l.id, l.label, l.url, l.notes\n"
                                                 "FROM links l\n"
                                                 "JOIN card_links cl ON cl.link_id = l.id\n"
                                                 "WHERE cl.card_id = ?\n"
                                                 "ORDER BY l.label COLLATE NOCASE, l.id");
    static const QString all = QStringLiteral("SELECT id, label, url, notes FROM links\n"
                                              "ORDER BY label COLLATE NOCASE, id");
    static const QString withAddress = QStringLiteral("SELECT id, label, url, notes FROM links WHERE url = ?");
    switch (query) {
    case LinksQuery::ofCard:
        return ofCard;
    case LinksQuery::all:
        return all;
    case LinksQuery::withAddress:
        break;
    }
    return withAddress;
}

// Runs one of the fixed links queries and reads its rows in order: NULL texts read as empty, NULL notes as none.
QList<Link> readLinks(SQLiteConnection& connection, LinksQuery query, const std::vector<SQLiteValue>& arguments) {
    SQLiteStatement statement = connection.prepare(sqlOf(query), arguments);
    QList<Link> links;
    while (statement.step()) {
        links.append(Link{statement.text(0).value_or(QString()), statement.text(1).value_or(QString()),
                          statement.text(2).value_or(QString()), statement.text(3)});
    }
    return links;
}

} // namespace

// The label is checked before the address is parsed, so when both are bad the label's error is the
// one thrown. A label of " Docs " becomes "Docs", and notes holding only spaces become none.
LinkRepository::Values LinkRepository::validateLink(const QString& label, const QString& address,
                                                    const std::optional<QString>& notes) {
    const QString trimmedLabel = text::trimmedWhitespaceAndNewlines(label);
    if (trimmedLabel.isEmpty())
        throw RepositoryError::malformedRow(QStringLiteral("links"), QString(), QStringLiteral("a link needs a label"));
    const LinkURL url = LinkURL::parse(address);
    std::optional<QString> trimmedNotes;
    if (notes) {
        QString trimmed = text::trimmedWhitespaceAndNewlines(*notes);
        if (!trimmed.isEmpty())
            trimmedNotes = std::move(trimmed);
    }
    return Values{trimmedLabel, url.stored, trimmedNotes};
}

LinkRepository::Added LinkRepository::addLink(SQLiteConnection& connection, const QString& label,
                                              const QString& address, const std::optional<QString>& notes) {
    const Values values = validateLink(label, address, notes);
    // Looks up the parsed address, not the text as typed, so different spellings that parse to one
    // stored form find the same link.
    const QList<Link> existing = readLinks(connection, LinksQuery::withAddress, {SQLiteValue::text(values.url)});
    // The stored link wins: the label and notes passed in are dropped, and the caller sees this
    // through the false flag.
    if (!existing.isEmpty())
        return Added{existing.first(), false};
    // Built from the validated values and used for both the INSERT and the result, so the caller
    // gets what was written without reading it back.
    const Link link{text::newIdentifier(), values.label, values.url, values.notes};
    connection
        .prepare(QStringLiteral("INSERT INTO links (id, label, url, notes) VALUES (?, ?, ?, ?)"),
                 {SQLiteValue::text(link.id), SQLiteValue::text(link.label), SQLiteValue::text(link.url),
                  SQLiteValue::optionalText(link.notes)})
        .step();
    return Added{link, true};
}

// The new values come from validateLink(), while the id is taken from the link as given and
// selects the row.
void LinkRepository::updateLink(SQLiteConnection& connection, const Link& link) {
    const Values values = validateLink(link.label, link.url, link.notes);
    {
        // Excluding the link's own id lets it be saved again with its address unchanged. The
        // enclosing block destroys this statement before the UPDATE is prepared.
        SQLiteStatement clash = connection.prepare(QStringLiteral("SELECT label FROM links WHERE url = ? AND id <> ?"),
                                                   {SQLiteValue::text(values.url), SQLiteValue::text(link.id)});
        if (clash.step())
            throw LinkStoreError::urlAlreadyUsed(clash.text(0).value_or(QStringLiteral("another link")));
    }
    connection
        .prepare(QStringLiteral("UPDATE links SET label = ?, url = ?, notes = ? WHERE id = ?"),
                 {SQLiteValue::text(values.label), SQLiteValue::text(values.url),
                  SQLiteValue::optionalText(values.notes), SQLiteValue::text(link.id)})
        .step();
}

// Only links is named here; the rows in card_links are not deleted by this statement itself.
void LinkRepository::deleteLink(SQLiteConnection& connection, const QString& linkID) {
    connection.prepare(QStringLiteral("DELETE FROM links WHERE id = ?"), {SQLiteValue::text(linkID)}).step();
}

// OR IGNORE skips a pair that is already attached, but SQLite does not apply it to foreign key
// violations, so those still fail. The card id is bound first, the reverse of the parameter order.
void LinkRepository::attachLink(SQLiteConnection& connection, const QString& linkID, const QString& cardID) {
    connection
        .prepare(QStringLiteral("INSERT OR IGNORE INTO card_links (card_id, link_id) VALUES (?, ?)"),
                 {SQLiteValue::text(cardID), SQLiteValue::text(linkID)})
        .step();
}

// Binds the card id before the link id, as the SQL expects; a pair that is not attached deletes
// nothing.
void LinkRepository::detachLink(SQLiteConnection& connection, const QString& linkID, const QString& cardID) {
    connection
        .prepare(QStringLiteral("DELETE FROM card_links WHERE card_id = ? AND link_id = ?"),
                 {SQLiteValue::text(cardID), SQLiteValue::text(linkID)})
        .step();
}

// Counts attachment rows, so a link attached to no card and an id that does not exist both give 0.
qint64 LinkRepository::linkUsageCount(SQLiteConnection& connection, const QString& linkID) {
    return connection
        .scalarInt(QStringLiteral("SELECT count(*) FROM card_links WHERE link_id = ?"), {SQLiteValue::text(linkID)})
        .value_or(0);
}

QList<Link> LinkRepository::cardLinks(SQLiteConnection& connection, const QString& cardID) {
    return readLinks(connection, LinksQuery::ofCard, {SQLiteValue::text(cardID)});
}

QList<Link> LinkRepository::allLinks(SQLiteConnection& connection) {
    return readLinks(connection, LinksQuery::all, {});
}

} // namespace tolvan
