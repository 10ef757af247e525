// The project and tag operations of Database: each runs as one job on the executor and posts the change notice
// after its statement; finding a tag that exists writes nothing and posts nothing.
#include "store/Database.h"
#include "store/TaxonomyRepository.h"

namespace tolvan {

QCoro::Task<QList<Project>> Database::projects() {
    return run([](SQLiteConnection& c) { return TaxonomyRepository::projects(c); });
}

// The project is moved into the job, which owns it until the statement has run; write() then posts
// the notice.
QCoro::Task<> Database::insertProject(Project project) {
    return write(
        [project = std::move(project)](SQLiteConnection& c) { TaxonomyRepository::insertProject(c, project); });
}

QCoro::Task<> Database::updateProject(Project project) {
    return write(
        [project = std::move(project)](SQLiteConnection& c) { TaxonomyRepository::updateProject(c, project); });
}

QCoro::Task<> Database::deleteProject(QString projectID) {
    return write(
        [projectID = std::move(projectID)](SQLiteConnection& c) { TaxonomyRepository::deleteProject(c, projectID); });
}

QCoro::Task<QList<Tag>> Database::tags() {
    return run([](SQLiteConnection& c) { return TaxonomyRepository::tags(c); });
}

QCoro::Task<QHash<QString, QSet<QString>>> Database::cardTagIDs() {
    return run([](SQLiteConnection& c) { return TaxonomyRepository::cardTagIDs(c); });
}

// Uses run() because the outcome decides about the notice: write() would post one even when the
// tag was already there.
QCoro::Task<Tag> Database::findOrCreateTag(QString name) {
    return run([this, name = std::move(name)](SQLiteConnection& c) {
        TaxonomyRepository::Found found = TaxonomyRepository::findOrCreateTag(c, name);
        // Only a newly stored tag changes the database, so a tag that was merely found wakes no
        // listener.
        if (found.inserted)
            postChange();
        // A member of a local is not moved implicitly on return, so without std::move the tag
        // would be copied.
        return std::move(found.tag);
    });
}

// Both ids are QStrings and the tag comes first, here and in the repository; swapped ids would
// compile and pair the wrong values.
QCoro::Task<> Database::attachTag(QString tagID, QString cardID) {
    return write([tagID = std::move(tagID), cardID = std::move(cardID)](SQLiteConnection& c) {
        TaxonomyRepository::attachTag(c, tagID, cardID);
    });
}

QCoro::Task<> Database::detachTag(QString tagID, QString cardID) {
    return write([tagID = std::move(tagID), cardID = std::move(cardID)](SQLiteConnection& c) {
        TaxonomyRepository::detachTag(c, tagID, cardID);
    });
}

// The colour comes before the id, the reverse of what the other tag calls might suggest, and both
// are QStrings, so the compiler cannot catch a swap.
QCoro::Task<> Database::setTagColor(QString color, QString tagID) {
    return write([color = std::move(color), tagID = std::move(tagID)](SQLiteConnection& c) {
        TaxonomyRepository::setTagColor(c, color, tagID);
    });
}

QCoro::Task<> Database::deleteTag(QString tagID) {
    return write([tagID = std::move(tagID)](SQLiteConnection& c) { TaxonomyRepository::deleteTag(c, tagID); });
}

} // namespace tolvan
