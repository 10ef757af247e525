#pragma once

#include "store/Project.h"
#include "store/Tag.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tolvan {

class SQLiteConnection;

// The statements on `projects`, `tags` and `card_tags`, run synchronously on a connection. None of them posts
// anything. Failures throw SQLiteError or RepositoryError.
//
// Through Database: the reads go through run(); findOrCreateTag through writeIfChanged() (finding a tag that exists
// writes and posts nothing); every other write through write().
class TaxonomyRepository {
public:
    // Stands for a colour column that reads as NULL (a neutral grey).
    static const QString& fallbackColor();

    // Every project, by name ignoring ASCII case. NULL id and name read as empty, a NULL colour as fallbackColor().
    static QList<Project> projects(SQLiteConnection& connection);
    // As given, unchecked; a name another project has fails (unique constraint, code 19).
    static void insertProject(SQLiteConnection& connection, const Project& project);
    static void updateProject(SQLiteConnection& connection, const Project& project);
    // The project's cards stay, without a project.
    static void deleteProject(SQLiteConnection& connection, const QString& projectID);

    // Every tag, by name ignoring ASCII case, with the NULL rules of projects().
    static QList<Tag> tags(SQLiteConnection& connection);
    // Card id to the ids of its tags; a card without tags has no entry.
    static QHash<QString, QSet<QString>> cardTagIDs(SQLiteConnection& connection);

    struct Found {
        Tag tag;
        // True when the tag was made now.
        bool inserted = false;
        // Database::writeIfChanged posts the change notice only then.
        bool changed() const { return inserted; }
    };
    // The tag whose name matches the trimmed name ignoring ASCII case, or a new one with the palette colour at
    // position (number of tags) of the suggestion order. A blank name throws RepositoryError::malformedRow for
    // "tags" with an empty id and "a tag needs a name", reading and writing nothing.
    static Found findOrCreateTag(SQLiteConnection& connection, const QString& name);
    // Attaching twice changes nothing; an unknown card or tag fails (foreign key, code 19).
    static void attachTag(SQLiteConnection& connection, const QString& tagID, const QString& cardID);
    static void detachTag(SQLiteConnection& connection, const QString& tagID, const QString& cardID);
    // Stored unchanged, unchecked.
    static void setTagColor(SQLiteConnection& connection, const QString& color, const QString& tagID);
    // The tag leaves every card.
    static void deleteTag(SQLiteConnection& connection, const QString& tagID);
};

} // namespace tolvan
