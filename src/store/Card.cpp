/*
 * Carries a card between memory and its row in the cards table. For writing, cardColumns(),
 * cardPlaceholders() and sqlValues() supply the names, the marks and the values; for reading,
 * decodeCard() takes the columns by number. They all depend on one order of 17 columns, from id at
 * 0 to archived_at at 16, so a change to one of them has to be made in the others too. Decoding
 * throws a malformed row error that names the card when the bookmark, status, priority or archive
 * date breaks a rule.
 */
#include "store/Card.h"

#include "base/Text.h"
#include "store/RawText.h"
#include "store/RepositoryError.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"
#include "store/TextArena.h"

#include <sqlite3.h>

namespace tolvan {

// Times are floored to whole seconds here because the row stores them as integer seconds. A card
// made at 12:00:07.9 thus holds 12:00:07, the same as after a round trip through the table.
Card::Card(QString id, QByteArray bookmark, QString displayPath, QString displayName, CardStatus status,
           Priority priority, std::optional<QString> projectID, std::optional<QDateTime> deadline, double sortOrder,
           bool isMissing, const QDateTime& createdAt, const QDateTime& statusChangedAt,
           std::optional<qint64> lastSeenFileCount, std::optional<QString> finderTag, std::optional<QString> title,
           std::optional<QString> goal, std::optional<QDateTime> archivedAt)
    : id(std::move(id))
    , bookmark(std::move(bookmark))
    , displayPath(std::move(displayPath))
    , displayName(std::move(displayName))
    , status(status)
    , priority(priority)
    , projectID(std::move(projectID))
    , deadline(floorToSecond(deadline))
    , sortOrder(sortOrder)
    , isMissing(isMissing)
    , createdAt(floorToSecond(createdAt))
    , statusChangedAt(floorToSecond(statusChangedAt))
    , lastSeenFileCount(lastSeenFileCount)
    , finderTag(std::move(finderTag))
    , title(std::move(title))
    , goal(std::move(goal))
    , archivedAt(floorToSecond(archivedAt)) {}

// A title of blanks alone counts as none. Otherwise the title is returned untrimmed, so " Plan "
// keeps its spaces.
QString Card::name() const {
    if (title && !text::trimmedHorizontal(*title).isEmpty())
        return *title;
    return displayName;
}

// Values stand in the order of cardColumns(), since nothing but the position ties a value to its
// column.
std::vector<SQLiteValue> Card::sqlValues() const {
    return {
        SQLiteValue::text(id),
        SQLiteValue::blob(bookmark),
        SQLiteValue::text(displayPath),
        SQLiteValue::text(displayName),
        SQLiteValue::text(storedValue(status)),
        SQLiteValue::text(storedValue(priority)),
        SQLiteValue::optionalText(projectID),
        SQLiteValue::optionalInteger(storedSeconds(deadline)),
        SQLiteValue::real(sortOrder),
        SQLiteValue::integer(isMissing ? 1 : 0),
        SQLiteValue::integer(storedSeconds(createdAt)),
        SQLiteValue::integer(storedSeconds(statusChangedAt)),
        SQLiteValue::optionalInteger(lastSeenFileCount),
        SQLiteValue::optionalText(finderTag),
        SQLiteValue::optionalText(title),
        SQLiteValue::optionalText(goal),
        SQLiteValue::optionalInteger(storedSeconds(archivedAt)),
    };
}

const QString& cardColumns() {
    static const QString columns = QStringLiteral(
        "id, bookmark, display_path, display_name, status, priority, project_id, deadline, sort_order, is_missing, "
        "created_at, status_changed_at, last_seen_file_count, finder_tag, title, goal, archived_at");
    return columns;
}

// The count must equal the number of names in cardColumns() and of values in sqlValues().
const QString& cardPlaceholders() {
    static const QString placeholders = QStringList(17, QStringLiteral("?")).join(QStringLiteral(", "));
    return placeholders;
}

namespace {

// On NULL the target is left as it was, not cleared; the two text helpers below do the same.
void setOptionalDate(sqlite3_stmt* row, int column, std::optional<QDateTime>& date) {
    if (const auto seconds = optionalInteger(row, column))
        setFromStoredSeconds(date, *seconds);
}

void setOptionalText(sqlite3_stmt* row, int column, TextArena& texts, std::optional<QString>& text) {
    if (const RawText raw = rawText(row, column); !raw.isNull())
        text = texts.text(raw);
}

void setOptionalRepeated(sqlite3_stmt* row, int column, RepeatedTexts& repeated, std::optional<QString>& text) {
    if (const RawText raw = rawText(row, column); !raw.isNull())
        text = repeated.get(raw);
}

// Quotes the offending text for the error, as in "unknown status 'xyz'"; a NULL column shows as
// 'NULL'.
QString unknownValue(const char* what, const RawText& raw) {
    return QStringLiteral("unknown ") + QLatin1StringView(what) + QStringLiteral(" '") +
           (raw.isNull() ? QStringLiteral("NULL") : raw.toString()) + u'\'';
}

} // namespace

Card decodeCard(const SQLiteStatement& row) {
    TextArena texts;
    RepeatedTexts repeated;
    Card card;
    decodeCard(row, texts, repeated, card);
    return card;
}

// Expects a newly made card, because NULL columns leave most optional fields untouched and old
// values would show through. If it throws, the card is only partly filled and should be dropped.
void decodeCard(const SQLiteStatement& statement, TextArena& texts, RepeatedTexts& repeated, Card& card) {
    const QString table = QStringLiteral("cards");
    sqlite3_stmt* row = statement.handle();
    // The id is read first so that the errors below can name the card.
    card.id = texts.text(rawText(row, 0));

    // SQLite returns a null pointer both for NULL and for a zero-length blob, so the column type
    // has to tell them apart. The length is asked for after the blob, the order SQLite advises.
    const void* bookmark = sqlite3_column_blob(row, 1);
    if (bookmark) {
        card.bookmark = texts.bytes(static_cast<const char*>(bookmark), sqlite3_column_bytes(row, 1));
    } else if (sqlite3_column_type(row, 1) == SQLITE_NULL) {
        throw RepositoryError::malformedRow(table, card.id, QStringLiteral("bookmark is NULL"));
    } // else a zero-length blob: the card keeps its empty bookmark

    // NULL and unrecognized text both end as no status and are refused, instead of being replaced
    // by a default.
    const RawText statusText = rawText(row, 4);
    const auto status = statusText.isNull() ? std::nullopt : cardStatusFromStored(statusText.bytes());
    if (!status)
        throw RepositoryError::malformedRow(table, card.id, unknownValue("status", statusText));
    card.status = *status;

    const RawText priorityText = rawText(row, 5);
    const auto priority = priorityText.isNull() ? std::nullopt : priorityFromStored(priorityText.bytes());
    if (!priority)
        throw RepositoryError::malformedRow(table, card.id, unknownValue("priority", priorityText));
    card.priority = *priority;

    // Read ahead of its column order, but after the status it is checked against: only a complete
    // card may carry an archive date.
    setOptionalDate(row, 16, card.archivedAt);
    if (card.archivedAt && card.status != CardStatus::complete)
        throw RepositoryError::malformedRow(table, card.id,
                                            QStringLiteral("archived_at is set on a card whose status is '") +
                                                storedValue(card.status) + u'\'');

    card.displayPath = texts.text(rawText(row, 2));
    card.displayName = texts.text(rawText(row, 3));
    setOptionalRepeated(row, 6, repeated, card.projectID);
    setOptionalDate(row, 7, card.deadline);
    card.sortOrder = sqlite3_column_double(row, 8);
    // Only 1 means missing; NULL reads as 0 and so as present.
    card.isMissing = sqlite3_column_int64(row, 9) == 1;
    setFromStoredSeconds(card.createdAt, sqlite3_column_int64(row, 10));
    setFromStoredSeconds(card.statusChangedAt, sqlite3_column_int64(row, 11));
    // Assigned directly, so unlike the helpers above it also clears an old value on NULL.
    card.lastSeenFileCount = optionalInteger(row, 12);
    setOptionalRepeated(row, 13, repeated, card.finderTag);
    setOptionalText(row, 14, texts, card.title);
    setOptionalText(row, 15, texts, card.goal);
}

} // namespace tolvan
