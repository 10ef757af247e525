#pragma once

#include "store/CardStatus.h"
#include "store/Priority.h"
#include "store/SQLiteValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class RepeatedTexts;
class SQLiteStatement;
class TextArena;

// One card: one tracked folder, a row of `cards`. A plain value; it changes only by being written back through the
// store. Dates are kept floored to whole seconds.
struct Card {
    QString id;
    QByteArray bookmark;
    QString displayPath;
    QString displayName;
    CardStatus status = CardStatus::notStarted;
    Priority priority = Priority::later;
    std::optional<QString> projectID;
    std::optional<QDateTime> deadline;
    double sortOrder = 0;
    bool isMissing = false;
    QDateTime createdAt;
    QDateTime statusChangedAt;
    std::optional<qint64> lastSeenFileCount;
    std::optional<QString> finderTag;
    std::optional<QString> title;
    std::optional<QString> goal;
    std::optional<QDateTime> archivedAt;

    Card() = default;
    // Every field in column order; the dates are floored to whole seconds.
    Card(QString id, QByteArray bookmark, QString displayPath, QString displayName, CardStatus status,
         Priority priority, std::optional<QString> projectID, std::optional<QDateTime> deadline, double sortOrder,
         bool isMissing, const QDateTime& createdAt, const QDateTime& statusChangedAt,
         std::optional<qint64> lastSeenFileCount = std::nullopt, std::optional<QString> finderTag = std::nullopt,
         std::optional<QString> title = std::nullopt, std::optional<QString> goal = std::nullopt,
         std::optional<QDateTime> archivedAt = std::nullopt);

    // The name shown everywhere: the title as stored when it holds more than horizontal white space, else the
    // folder name.
    QString name() const;
    // The shown name differs from the folder name.
    bool hasCustomTitle() const { return name() != displayName; }
    bool isArchived() const { return archivedAt.has_value(); }

    // The 17 values of the row in column order (see cardColumns()).
    std::vector<SQLiteValue> sqlValues() const;

    bool operator==(const Card&) const = default;
};

// The columns of `cards` in table order, joined with ", " (for SELECT and INSERT statements), and the matching
// seventeen "?" joined the same way.
const QString& cardColumns();
const QString& cardPlaceholders();

// Reads a card from a row whose columns 0 to 16 are cardColumns(). Throws RepositoryError (malformedRow) for a NULL
// bookmark, an unknown status or priority, or an archive date on a card that is not complete, in that order.
Card decodeCard(const SQLiteStatement& row);
// The same into a default-made card (in place in the list of a read of many rows). The rows of one read pass one
// TextArena and one RepeatedTexts, so that their texts share a few blocks and the rows share one copy of each project
// id and Finder tag.
void decodeCard(const SQLiteStatement& row, TextArena& texts, RepeatedTexts& repeated, Card& card);

} // namespace tolvan
