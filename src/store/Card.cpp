#include "store/Card.h"

#include "base/Text.h"
#include "store/RepositoryError.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"

namespace tolvan {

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

QString Card::name() const {
    if (title && !text::trimmedHorizontal(*title).isEmpty())
        return *title;
    return displayName;
}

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

const QString& cardPlaceholders() {
    static const QString placeholders = QStringList(17, QStringLiteral("?")).join(QStringLiteral(", "));
    return placeholders;
}

namespace {
std::optional<QDateTime> optionalDate(const SQLiteStatement& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return dateFromStoredSeconds(row.int64(column));
}

std::optional<qint64> optionalInteger(const SQLiteStatement& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return row.int64(column);
}
} // namespace

Card decodeCard(const SQLiteStatement& row) {
    const QString table = QStringLiteral("cards");
    Card card;
    card.id = row.text(0).value_or(QString());

    auto bookmark = row.blob(1);
    if (!bookmark)
        throw RepositoryError::malformedRow(table, card.id, QStringLiteral("bookmark is NULL"));
    card.bookmark = std::move(*bookmark);

    const auto statusText = row.text(4);
    const auto status = statusText ? cardStatusFromStored(*statusText) : std::nullopt;
    if (!status)
        throw RepositoryError::malformedRow(
            table, card.id, QStringLiteral("unknown status '") + statusText.value_or(QStringLiteral("NULL")) + u'\'');
    card.status = *status;

    const auto priorityText = row.text(5);
    const auto priority = priorityText ? priorityFromStored(*priorityText) : std::nullopt;
    if (!priority)
        throw RepositoryError::malformedRow(table, card.id,
                                            QStringLiteral("unknown priority '") +
                                                priorityText.value_or(QStringLiteral("NULL")) + u'\'');
    card.priority = *priority;

    card.archivedAt = optionalDate(row, 16);
    if (card.archivedAt && card.status != CardStatus::complete)
        throw RepositoryError::malformedRow(table, card.id,
                                            QStringLiteral("archived_at is set on a card whose status is '") +
                                                storedValue(card.status) + u'\'');

    card.displayPath = row.text(2).value_or(QString());
    card.displayName = row.text(3).value_or(QString());
    card.projectID = row.text(6);
    card.deadline = optionalDate(row, 7);
    card.sortOrder = row.real(8);
    card.isMissing = row.int64(9) == 1;
    card.createdAt = dateFromStoredSeconds(row.int64(10));
    card.statusChangedAt = dateFromStoredSeconds(row.int64(11));
    card.lastSeenFileCount = optionalInteger(row, 12);
    card.finderTag = row.text(13);
    card.title = row.text(14);
    card.goal = row.text(15);
    return card;
}

} // namespace tolvan
