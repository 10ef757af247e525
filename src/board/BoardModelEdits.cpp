// Card field edits and the projects and tags of the board: each writes through the store, then loads the board
// again; a failure becomes the error banner and no load follows.
#include "board/BoardModel.h"

#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "base/Text.h"
#include "store/CardRepository.h"
#include "store/TaxonomyRepository.h"

namespace tolvan {

// Shared path of the edits below: waits for the write, then either shows its error or loads the
// board. The answer tells whether the write went through; a failed load does not turn it to false.
QCoro::Task<bool> BoardModel::writeAndReload(QCoro::Task<> writing) {
    const RequestGuard guard(this);
    auto settling = settle(std::move(writing));
    const Settled<void> written = co_await std::move(settling);
    // The result is local to this coroutine, so it can still be given without touching the board.
    if (!guard)
        co_return written.succeeded();
    if (written.failed()) {
        setErrorMessage(written.errorText());
        co_return false;
    }
    auto reloading = reload();
    co_await std::move(reloading);
    co_return true;
}

// Drops the answer, as writeAndReload has already put a failure in the banner; setTitle passes it
// on for callers that need to know.
QCoro::Task<> BoardModel::setPriority(Priority priority, Card card) {
    auto editing = writeAndReload(m_services.database->write(&CardRepository::setPriority, card.id, priority));
    co_await std::move(editing);
}

QCoro::Task<bool> BoardModel::setTitle(std::optional<QString> title, Card card) {
    auto editing = writeAndReload(
        m_services.database->write(&CardRepository::setCardText, card.id, CardTextField::title, std::move(title)));
    co_return co_await std::move(editing);
}

QCoro::Task<> BoardModel::setGoal(std::optional<QString> goal, Card card) {
    auto editing = writeAndReload(
        m_services.database->write(&CardRepository::setCardText, card.id, CardTextField::goal, std::move(goal)));
    co_await std::move(editing);
}

QCoro::Task<> BoardModel::setDeadline(std::optional<QDateTime> deadline, Card card) {
    auto editing =
        writeAndReload(m_services.database->write(&CardRepository::setDeadline, card.id, std::move(deadline)));
    co_await std::move(editing);
}

// The id is made here, before the write, so it does not have to be read back from the store.
QCoro::Task<> BoardModel::createProject(QString name, QString color) {
    const Project project{text::newIdentifier(), std::move(name), std::move(color)};
    auto creating = writeAndReload(m_services.database->write(&TaxonomyRepository::insertProject, project));
    co_await std::move(creating);
}

QCoro::Task<bool> BoardModel::updateProject(Project project) {
    auto updating = writeAndReload(m_services.database->write(&TaxonomyRepository::updateProject, std::move(project)));
    co_return co_await std::move(updating);
}

QCoro::Task<> BoardModel::deleteProject(QString projectID) {
    const RequestGuard guard(this);
    auto deleting = writeAndReload(m_services.database->write(&TaxonomyRepository::deleteProject, projectID));
    co_await std::move(deleting);
    if (!guard)
        co_return;
    // Whether or not the delete went through, a filter on that project shows every project again.
    if (m_filter.project == ProjectFilter::project(projectID)) {
        // Edited as a copy and set whole, so the other parts of the filter survive and setFilter
        // runs once.
        BoardFilter filter = m_filter;
        filter.project = ProjectFilter::any();
        setFilter(std::move(filter));
    }
}

// Two separate writes: find or create the tag, then attach it. When attaching fails, a tag created
// by the first step is not taken back, and no load follows to show it on the board.
QCoro::Task<> BoardModel::addTag(QString name, Card card) {
    const RequestGuard guard(this);
    auto finding = settle(m_services.database->writeIfChanged(&TaxonomyRepository::findOrCreateTag, std::move(name)));
    const Settled<TaxonomyRepository::Found> found = co_await std::move(finding);
    if (!guard)
        co_return;
    if (found.failed()) {
        setErrorMessage(found.errorText());
        co_return;
    }
    auto attaching = writeAndReload(m_services.database->write(&TaxonomyRepository::attachTag, found->tag.id, card.id));
    co_await std::move(attaching);
}

// The tag's id goes before the card's, as in attachTag; both are plain strings, so the compiler
// would not notice a swap.
QCoro::Task<> BoardModel::removeTag(QString tagID, Card card) {
    auto removing =
        writeAndReload(m_services.database->write(&TaxonomyRepository::detachTag, std::move(tagID), card.id));
    co_await std::move(removing);
}

// Color first, tag id second, here and in the repository call; these two strings could be swapped
// unnoticed as well.
QCoro::Task<> BoardModel::setTagColor(QString color, QString tagID) {
    auto colouring = writeAndReload(
        m_services.database->write(&TaxonomyRepository::setTagColor, std::move(color), std::move(tagID)));
    co_await std::move(colouring);
}

// Passes the id as a copy, not moved as in removeTag, because the filter step after the wait still
// needs it.
QCoro::Task<> BoardModel::deleteTag(QString tagID) {
    const RequestGuard guard(this);
    auto deleting = writeAndReload(m_services.database->write(&TaxonomyRepository::deleteTag, tagID));
    co_await std::move(deleting);
    if (!guard)
        co_return;
    // Every time, also when the tag was not in the filter: one assignment of the filter.
    BoardFilter filter = m_filter;
    filter.tagIDs.remove(tagID);
    setFilter(std::move(filter));
}

} // namespace tolvan
