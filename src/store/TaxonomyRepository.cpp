/*
 * Runs the SQL behind projects, tags and the links between tags and cards. Both lists go through
 * one reader, so they share its column order and NULL handling, and the writes go through one
 * helper that steps a statement once and reports no count of rows. findOrCreateTag combines a read
 * with a write: it looks the name up, and only on a miss picks a colour and inserts.
 */
#include "store/TaxonomyRepository.h"

#include "store/ProjectPalette.h"
#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"

#include "base/Text.h"

namespace tolvan {

namespace {

// Row is filled by position, so sql has to select id, name and colour in that order, and Row has
// to take them in that order as well.
template <typename Row> QList<Row> readNamedRows(SQLiteConnection& connection, const QString& sql) {
    SQLiteStatement statement = connection.prepare(sql);
    QList<Row> rows;
    while (statement.step()) {
        rows.append(Row{statement.text(0).value_or(QString()), statement.text(1).value_or(QString()),
                        statement.text(2).value_or(TaxonomyRepository::fallbackColor())});
    }
    return rows;
}

// One step runs a statement that returns no rows to its end. The number of changed rows is not
// looked at, so an update or delete for an id that is not there passes without an error.
void runStatement(SQLiteConnection& connection, const QString& sql, const std::vector<SQLiteValue>& arguments) {
    connection.prepare(sql, arguments).step();
}

} // namespace

const QString& TaxonomyRepository::fallbackColor() {
    static const QString color = QStringLiteral("#8E8E93");
    return color;
}

// Projects.

QList<Project> TaxonomyRepository::projects(SQLiteConnection& connection) {
    return readNamedRows<Project>(connection,
                                  QStringLiteral("SELECT id, name, color FROM projects ORDER BY name COLLATE NOCASE"));
}

void TaxonomyRepository::insertProject(SQLiteConnection& connection, const Project& project) {
    runStatement(connection, QStringLiteral("INSERT INTO projects (id, name, color) VALUES (?, ?, ?)"),
                 {SQLiteValue::text(project.id), SQLiteValue::text(project.name), SQLiteValue::text(project.color)});
}

void TaxonomyRepository::updateProject(SQLiteConnection& connection, const Project& project) {
    // Arguments bind by position: the id comes last here, though it is first in the INSERT.
    runStatement(connection, QStringLiteral("UPDATE projects SET name = ?, color = ? WHERE id = ?"),
                 {SQLiteValue::text(project.name), SQLiteValue::text(project.color), SQLiteValue::text(project.id)});
}

void TaxonomyRepository::deleteProject(SQLiteConnection& connection, const QString& projectID) {
    runStatement(connection, QStringLiteral("DELETE FROM projects WHERE id = ?"), {SQLiteValue::text(projectID)});
}

// Tags.

QList<Tag> TaxonomyRepository::tags(SQLiteConnection& connection) {
    return readNamedRows<Tag>(connection,
                              QStringLiteral("SELECT id, name, color FROM tags ORDER BY name COLLATE NOCASE"));
}

QHash<QString, QSet<QString>> TaxonomyRepository::cardTagIDs(SQLiteConnection& connection) {
    SQLiteStatement statement = connection.prepare(QStringLiteral("SELECT card_id, tag_id FROM card_tags"));
    QHash<QString, QSet<QString>> byCard;
    while (statement.step()) {
        const std::optional<QString> cardID = statement.text(0);
        const std::optional<QString> tagID = statement.text(1);
        // Indexing makes the card's set on its first tag; a row with a NULL on either side makes
        // no entry.
        if (cardID && tagID)
            byCard[*cardID].insert(*tagID);
    }
    return byCard;
}

TaxonomyRepository::Found TaxonomyRepository::findOrCreateTag(SQLiteConnection& connection, const QString& name) {
    const QString trimmed = text::trimmedWhitespaceAndNewlines(name);
    if (trimmed.isEmpty())
        throw RepositoryError::malformedRow(QStringLiteral("tags"), QString(), QStringLiteral("a tag needs a name"));

    {
        SQLiteStatement existing =
            connection.prepare(QStringLiteral("SELECT id, name, color FROM tags WHERE name = ? COLLATE NOCASE"),
                               {SQLiteValue::text(trimmed)});
        if (existing.step()) {
            // The tag comes back with its stored spelling: with "Work" in the table, " work "
            // finds and returns "Work".
            return Found{Tag{existing.text(0).value_or(QString()), existing.text(1).value_or(trimmed),
                             existing.text(2).value_or(fallbackColor())},
                         false};
        }
    }

    // Counted before the insert, so the first tag takes position 0 and a fourth takes position 3.
    // Deleting a tag lowers the count, and the next new one can then get a position already used.
    const qint64 count = connection.scalarInt(QStringLiteral("SELECT count(*) FROM tags")).value_or(0);
    const Tag tag{text::newIdentifier(), trimmed, ProjectPalette::suggestedColor(count)};
    runStatement(connection, QStringLiteral("INSERT INTO tags (id, name, color) VALUES (?, ?, ?)"),
                 {SQLiteValue::text(tag.id), SQLiteValue::text(tag.name), SQLiteValue::text(tag.color)});
    return Found{tag, true};
}

void TaxonomyRepository::attachTag(SQLiteConnection& connection, const QString& tagID, const QString& cardID) {
    // OR IGNORE skips a pair that breaks a uniqueness rule; SQLite does not apply it to foreign
    // keys, which is why an unknown id still fails.
    runStatement(connection, QStringLiteral("INSERT OR IGNORE INTO card_tags (card_id, tag_id) VALUES (?, ?)"),
                 {SQLiteValue::text(cardID), SQLiteValue::text(tagID)});
}

void TaxonomyRepository::detachTag(SQLiteConnection& connection, const QString& tagID, const QString& cardID) {
    runStatement(connection, QStringLiteral("DELETE FROM card_tags WHERE card_id = ? AND tag_id = ?"),
                 {SQLiteValue::text(cardID), SQLiteValue::text(tagID)});
}

void TaxonomyRepository::setTagColor(SQLiteConnection& connection, const QString& color, const QString& tagID) {
    runStatement(connection, QStringLiteral("UPDATE tags SET color = ? WHERE id = ?"),
                 {SQLiteValue::text(color), SQLiteValue::text(tagID)});
}

void TaxonomyRepository::deleteTag(SQLiteConnection& connection, const QString& tagID) {
    runStatement(connection, QStringLiteral("DELETE FROM tags WHERE id = ?"), {SQLiteValue::text(tagID)});
}

} // namespace tolvan
