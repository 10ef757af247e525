/*
 * Reads and changes the rows of `cards` through statements on a connection the caller passes in;
 * no card data is kept between calls. Single-field changes go through runWrite, while appendCard,
 * moveCard and the batch operations group their writes with inTransaction. The order within a
 * status column lives in floating-point sort_order keys: moveCard and unarchiveCard ask
 * sortOrderForInsertion for a key at the wanted place, and renumberColumn respaces the column when
 * none is left. Folder resolutions arrive through applyResolutions, which uses the stored bookmark
 * to notice that a card has been rebound meanwhile.
 */
#include "store/CardRepository.h"

#include "base/Text.h"
#include "store/FractionalIndex.h"
#include "store/RawText.h"
#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"
#include "store/TextArena.h"
#include "store/Transaction.h"

#include <QDir>

namespace tolvan {

namespace {

const QString cardsTable = QStringLiteral("cards");

SQLiteValue statusValue(CardStatus status) {
    return SQLiteValue::text(storedValue(status));
}

// Runs a single write statement.
void runWrite(SQLiteConnection& connection, const QString& sql, const std::vector<SQLiteValue>& values) {
    // An UPDATE or DELETE that matches no row is not an error in SQL, so the setters built on this
    // do nothing for an unknown id.
    SQLiteStatement statement = connection.prepare(sql, values);
    statement.step();
}

// Runs a prepared statement again with new values.
void rerun(SQLiteStatement& statement, const std::vector<SQLiteValue>& values) {
    // The order matters: SQLite refuses new bindings on a statement that was stepped and not
    // reset, and a reset alone keeps the values of the previous row.
    statement.reset();
    statement.clearBindings();
    statement.bind(values);
    statement.step();
}

} // namespace

// A refreshed bookmark counts as a change even when name, path and flag are equal, since the
// stored one was stale and has to be replaced.
bool CardRowUpdate::changes(const Card& card) const {
    return card.isMissing != isMissing || card.displayName != displayName || card.displayPath != displayPath ||
           refreshedBookmark.has_value();
}

// Keys are only meaningful within one status, so cards of different columns come out interleaved
// here; filtering the list by status gives each column in its own order.
QList<Card> CardRepository::cards(SQLiteConnection& connection) {
    static const QString sql =
        QStringLiteral("SELECT ") + cardColumns() + QStringLiteral(" FROM cards ORDER BY sort_order");
    SQLiteStatement statement = connection.prepare(sql);
    // Sized up front: the count comes from the small primary-key index, far cheaper than growing a list of cards.
    QList<Card> result;
    // The count is only a capacity. It comes from a separate statement, and the list still grows
    // if more rows turn up.
    result.reserve(qsizetype(connection.scalarInt(QStringLiteral("SELECT count(*) FROM cards")).value_or(0)));
    TextArena texts;
    RepeatedTexts repeated;
    while (statement.step()) {
        // A row that fails throws, and the list goes with it.
        decodeCard(statement, texts, repeated, result.emplace_back());
    }
    return result;
}

std::optional<Card> CardRepository::card(SQLiteConnection& connection, const QString& id) {
    static const QString sql = QStringLiteral("SELECT ") + cardColumns() + QStringLiteral(" FROM cards WHERE id = ?");
    SQLiteStatement statement = connection.prepare(sql, {SQLiteValue::text(id)});
    // An unknown id gives nothing, whereas a row that exists but cannot be decoded throws from
    // decodeCard.
    if (!statement.step())
        return std::nullopt;
    return decodeCard(statement);
}

// The sort order is stored as the card holds it; appendCard is the way to get a fresh bottom key.
// The column list, the placeholders and sqlValues() must stay in the same order.
void CardRepository::insertCard(SQLiteConnection& connection, const Card& card) {
    static const QString sql = QStringLiteral("INSERT INTO cards (") + cardColumns() + QStringLiteral(")\nVALUES (") +
                               cardPlaceholders() + QStringLiteral(")");
    runWrite(connection, sql, card.sqlValues());
}

double CardRepository::maxCardSortOrder(SQLiteConnection& connection, CardStatus status) {
    SQLiteStatement statement =
        connection.prepare(QStringLiteral("SELECT max(sort_order) FROM cards WHERE status = ?"), {statusValue(status)});
    // An aggregate without GROUP BY yields one row even for an empty column, with NULL as the
    // maximum, so the NULL test is what detects that case. With keys 0, 1 and 2.5 the result is
    // 3.5.
    if (!statement.step() || statement.isNull(0))
        return 0.0;
    return statement.real(0) + 1.0;
}

Card CardRepository::appendCard(SQLiteConnection& connection, Card card) {
    return inTransaction(connection, [&](SQLiteConnection& c) {
        // Reading the largest key and inserting have to share the transaction, or another writer
        // could take the same key in between.
        card.sortOrder = maxCardSortOrder(c, card.status);
        insertCard(c, card);
        return card;
    });
}

// The comparison is strict, so the result is the zero-based index of a card whose key is unique in
// its column: with keys 0, 1 and 2, a sort order of 1 gives 1.
qint64 CardRepository::cardPosition(SQLiteConnection& connection, CardStatus status, double sortOrder) {
    return connection
        .scalarInt(QStringLiteral("SELECT count(*) FROM cards WHERE status = ? AND sort_order < ?"),
                   {statusValue(status), SQLiteValue::real(sortOrder)})
        .value_or(0);
}

// Archived cards share the column's key range and are included. Leaving out the given card matters
// only when it is already in this column.
std::vector<double> CardRepository::neighbourKeys(SQLiteConnection& connection, CardStatus status, const QString& id) {
    SQLiteStatement statement = connection.prepare(QStringLiteral("SELECT sort_order FROM cards\n"
                                                                  "WHERE status = ? AND id <> ?\n"
                                                                  "ORDER BY sort_order"),
                                                   {statusValue(status), SQLiteValue::text(id)});
    std::vector<double> keys;
    while (statement.step())
        keys.push_back(statement.real(0));
    return keys;
}

double CardRepository::sortOrderForInsertion(SQLiteConnection& connection, CardStatus status, const QString& id,
                                             qint64 index) {
    try {
        return FractionalIndex::key(neighbourKeys(connection, status, id), index);
    } catch (const FractionalIndex::Failure& failure) {
        // Only a used-up gap can be cured by renumbering; other failures go to the caller.
        if (failure.kind() != FractionalIndex::Failure::Kind::exhausted)
            throw;
    }
    renumberColumn(connection, status);
    // The keys must be read again, as renumbering replaced them. A card already in this column was
    // numbered too, so its neighbours may now be 0, 2, 3. A second failure is not caught.
    return FractionalIndex::key(neighbourKeys(connection, status, id), index);
}

void CardRepository::renumberColumn(SQLiteConnection& connection, CardStatus status) {
    // The ids are collected before the first update, so changing sort_order cannot disturb the
    // query that is ordered by it.
    const QStringList ids = connection.texts(
        QStringLiteral("SELECT id FROM cards WHERE status = ? ORDER BY sort_order"), {statusValue(status)});
    const std::vector<double> keys = FractionalIndex::renumbered(ids.size());
    SQLiteStatement update(connection, QStringLiteral("UPDATE cards SET sort_order = ? WHERE id = ?"));
    for (qsizetype k = 0; k < ids.size(); ++k)
        rerun(update, {SQLiteValue::real(keys[std::size_t(k)]), SQLiteValue::text(ids[k])});
}

void CardRepository::moveCard(SQLiteConnection& connection, const QString& id, CardStatus status, qint64 index,
                              const QDateTime& now) {
    inTransaction(connection, [&](SQLiteConnection& c) {
        // Read under the write lock: a change another process commits before our BEGIN is seen, never overwritten
        // with what the card was before it.
        const std::optional<Card> card = CardRepository::card(c, id);
        if (!card)
            throw RepositoryError::notFound(cardsTable, id);
        const bool statusChanges = card->status != status;
        qint64 target = index;
        // The index counts gaps in the column as it stands, with the card still in it. In A, B, C,
        // D, moving A (position 0) to 2 gives target 1 among B, C, D, hence B, A, C, D. Moving D
        // (position 3) to 1 needs no correction and gives A, D, B, C.
        if (!statusChanges && cardPosition(c, status, card->sortOrder) < index)
            target = index - 1; // the card's own row is not among its neighbours
        // This may renumber the card's own row as well, so it has to run before the UPDATE below,
        // and card->sortOrder must not be relied on afterwards.
        const double key = sortOrderForInsertion(c, status, id, target);
        const QDateTime statusTime = statusChanges ? now : card->statusChangedAt;
        // The status is bound twice, followed by the changed flag. Complete to Complete binds
        // 'complete' and 0, which keeps the archive date; Waiting to Complete binds 1 and clears
        // it. Clearing it outside Complete also keeps the row readable, because decodeCard rejects
        // an archive date on any other status.
        runWrite(c,
                 QStringLiteral("UPDATE cards SET status = ?, sort_order = ?, status_changed_at = ?,\n"
                                "  archived_at = CASE WHEN ? = 'complete' AND ? = 0\n"
                                "                     THEN archived_at ELSE NULL END\n"
                                "WHERE id = ?"),
                 {statusValue(status), SQLiteValue::real(key), SQLiteValue::integer(storedSeconds(statusTime)),
                  statusValue(status), SQLiteValue::integer(statusChanges ? 1 : 0), SQLiteValue::text(id)});
    });
}

void CardRepository::relocateCard(SQLiteConnection& connection, const QString& id, const QUrl& folder,
                                  const QByteArray& bookmark) {
    // The folder has to be a local file URL. Cleaning drops a trailing slash and dot segments, so
    // "/data/x/../Work/" is stored as "/data/Work" with the name "Work".
    const QString path = QDir::cleanPath(folder.toLocalFile());
    const QString name = path.section(u'/', -1, -1, QString::SectionSkipEmpty);
    // Replacing the bookmark also makes applyResolutions ignore results still under way for the
    // old one.
    runWrite(connection,
             QStringLiteral("UPDATE cards SET bookmark = ?, display_path = ?, display_name = ?,\n"
                            "                 is_missing = 0\n"
                            "WHERE id = ?"),
             {SQLiteValue::blob(bookmark), SQLiteValue::text(path), SQLiteValue::text(name), SQLiteValue::text(id)});
}

int CardRepository::applyResolutions(SQLiteConnection& connection, const QHash<QString, CardRowUpdate>& updates) {
    if (updates.isEmpty())
        return 0;
    std::vector<std::vector<SQLiteValue>> rows;
    for (auto it = updates.cbegin(); it != updates.cend(); ++it) {
        // The hash key identifies the card; the update's own cardID is not consulted. This first
        // pass only filters, so that a round without changes takes no write lock.
        const std::optional<Card> stored = card(connection, it.key());
        if (!stored || stored->bookmark != it->resolvedBookmark || !it->changes(*stored))
            continue;
        // The values follow the placeholders of the UPDATE below, ending with the id and the
        // expected bookmark of its WHERE clause.
        rows.push_back({SQLiteValue::blob(it->refreshedBookmark.value_or(stored->bookmark)),
                        SQLiteValue::text(it->displayPath), SQLiteValue::text(it->displayName),
                        SQLiteValue::integer(it->isMissing ? 1 : 0), SQLiteValue::text(it.key()),
                        SQLiteValue::blob(it->resolvedBookmark)});
    }
    if (rows.empty())
        return 0;

    return inTransaction(connection, [&](SQLiteConnection& c) {
        // Compare and set: a row whose bookmark changed since it was resolved keeps its own.
        SQLiteStatement update(c, QStringLiteral("UPDATE cards SET bookmark = ?, display_path = ?,\n"
                                                 "                 display_name = ?, is_missing = ?\n"
                                                 "WHERE id = ? AND bookmark = ?"));
        int written = 0;
        for (const auto& values : rows) {
            rerun(update, values);
            // A row rebound since the first pass matches nothing and adds 0, so the result can be
            // smaller than rows.size().
            written += int(c.changes());
        }
        return written;
    });
}

void CardRepository::setPriority(SQLiteConnection& connection, const QString& id, Priority priority) {
    runWrite(connection, QStringLiteral("UPDATE cards SET priority = ? WHERE id = ?"),
             {SQLiteValue::text(storedValue(priority)), SQLiteValue::text(id)});
}

void CardRepository::setProject(SQLiteConnection& connection, const QString& id,
                                const std::optional<QString>& projectID) {
    runWrite(connection, QStringLiteral("UPDATE cards SET project_id = ? WHERE id = ?"),
             {SQLiteValue::optionalText(projectID), SQLiteValue::text(id)});
}

void CardRepository::setDeadline(SQLiteConnection& connection, const QString& id,
                                 const std::optional<QDateTime>& deadline) {
    runWrite(connection, QStringLiteral("UPDATE cards SET deadline = ? WHERE id = ?"),
             {SQLiteValue::optionalInteger(storedSeconds(deadline)), SQLiteValue::text(id)});
}

void CardRepository::setCardText(SQLiteConnection& connection, const QString& id, CardTextField field,
                                 const std::optional<QString>& text) {
    std::optional<QString> stored;
    if (text) {
        // The parameter does not hide the namespace of the same name, because a name before :: is
        // looked up only among namespaces and types. "  Roof\n" is stored as "Roof", and " \n"
        // leaves `stored` empty.
        QString trimmed = text::trimmedWhitespaceAndNewlines(*text);
        if (!trimmed.isEmpty())
            stored = std::move(trimmed);
    }
    // The column is one of two fixed names, never text from outside.
    const QString sql = field == CardTextField::title ? QStringLiteral("UPDATE cards SET title = ? WHERE id = ?")
                                                      : QStringLiteral("UPDATE cards SET goal = ? WHERE id = ?");
    runWrite(connection, sql, {SQLiteValue::optionalText(stored), SQLiteValue::text(id)});
}

void CardRepository::setLastSeenFileCount(SQLiteConnection& connection, const QString& id, qint64 count) {
    runWrite(connection, QStringLiteral("UPDATE cards SET last_seen_file_count = ? WHERE id = ?"),
             {SQLiteValue::integer(count), SQLiteValue::text(id)});
}

void CardRepository::setFinderTag(SQLiteConnection& connection, const QString& id, const std::optional<QString>& tag) {
    runWrite(connection, QStringLiteral("UPDATE cards SET finder_tag = ? WHERE id = ?"),
             {SQLiteValue::optionalText(tag), SQLiteValue::text(id)});
}

QHash<QString, std::optional<QString>> CardRepository::finderTags(SQLiteConnection& connection) {
    QHash<QString, std::optional<QString>> tags;
    SQLiteStatement statement = connection.prepare(QStringLiteral("SELECT id, finder_tag FROM cards"));
    while (statement.step()) {
        // A card without a tag is still inserted, with an empty value, so contains() tells an
        // untagged card from an unknown one.
        if (std::optional<QString> id = statement.text(0))
            tags.insert(*id, statement.text(1));
    }
    return tags;
}

void CardRepository::deleteCard(SQLiteConnection& connection, const QString& id) {
    runWrite(connection, QStringLiteral("DELETE FROM cards WHERE id = ?"), {SQLiteValue::text(id)});
}

QSet<QString> CardRepository::archiveCards(SQLiteConnection& connection, const QStringList& ids, const QDateTime& at) {
    return inTransaction(connection, [&](SQLiteConnection& c) {
        QSet<QString> archived;
        // The conditions are part of the UPDATE, so test and write cannot drift apart. A session
        // counts as running while its ended_at is NULL. An id listed twice matches only the first
        // time, as archived_at is set by then.
        SQLiteStatement update(c, QStringLiteral("UPDATE cards SET archived_at = ?\n"
                                                 "WHERE id = ? AND status = 'complete' AND archived_at IS NULL\n"
                                                 "  AND NOT EXISTS (\n"
                                                 "    SELECT 1 FROM time_sessions\n"
                                                 "    WHERE card_id = cards.id AND ended_at IS NULL)"));
        const qint64 seconds = storedSeconds(at);
        for (const QString& id : ids) {
            rerun(update, {SQLiteValue::integer(seconds), SQLiteValue::text(id)});
            if (c.changes() >= 1)
                archived.insert(id);
        }
        return archived;
    });
}

qint64 CardRepository::unarchiveCards(SQLiteConnection& connection, const QStringList& ids) {
    return inTransaction(connection, [&](SQLiteConnection& c) {
        qint64 changed = 0;
        // The sort order stays as it was, so these cards reappear at their old places, unlike in
        // unarchiveCard. The NULL test keeps repeated ids and cards that are not archived out of
        // the count.
        SQLiteStatement update(
            c, QStringLiteral("UPDATE cards SET archived_at = NULL WHERE id = ? AND archived_at IS NOT NULL"));
        for (const QString& id : ids) {
            rerun(update, {SQLiteValue::text(id)});
            changed += c.changes();
        }
        return changed;
    });
}

bool CardRepository::unarchiveCard(SQLiteConnection& connection, const QString& id) {
    return inTransaction(connection, [&](SQLiteConnection& c) {
        const std::optional<Card> card = CardRepository::card(c, id);
        if (!card)
            throw RepositoryError::notFound(cardsTable, id);
        if (!card->isArchived())
            return false;
        // An archived card is known to be complete, since decodeCard would have thrown otherwise,
        // so its own column is the right one. Index 0 places it above the other cards there,
        // archived ones included.
        const double key = sortOrderForInsertion(c, CardStatus::complete, id, 0);
        runWrite(c, QStringLiteral("UPDATE cards SET archived_at = NULL, sort_order = ? WHERE id = ?"),
                 {SQLiteValue::real(key), SQLiteValue::text(id)});
        return true;
    });
}

} // namespace tolvan
