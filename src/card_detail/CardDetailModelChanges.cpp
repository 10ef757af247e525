// Following changes: the folder watch re-reads the folder, the database's change notice the sessions and links.
#include "card_detail/CardDetailModel.h"

#include "base/PostedTask.h"
#include "card_detail/CardDetailModelSteps.h"
#include "store/TimeSessionRepository.h"

#include <QPointer>

namespace tolvan {

void CardDetailModel::folderDidChange() {
    // Each batch starts its own re-read; the re-read folds the ones that arrive while it runs.
    postTask(this, [this] { return rereadFolder(); });
}

QCoro::Task<> CardDetailModel::rereadFolder() {
    m_folderChangedSinceReread = true;
    if (m_isRereadingFolder)
        co_return;
    const QPointer<CardDetailModel> self(this);
    m_isRereadingFolder = true;
    while (m_folderChangedSinceReread) {
        m_folderChangedSinceReread = false;
        if (!m_card || !m_folderURL)
            continue;
        const QString cardID = m_card->id;
        const QUrl folder = *m_folderURL;
        auto listing = settle(listFolder(folder, cardID));
        auto listed = co_await std::move(listing);
        if (!self)
            co_return;
        if (listed.failed() || !shows(cardID) || m_folderURL != folder)
            continue;
        const QList<FolderEntry> entries = *listed;
        setEntries(entries);
        auto tasksLoading = loadTasks(entries, cardID, false);
        co_await std::move(tasksLoading);
        if (!self)
            co_return;
    }
    m_isRereadingFolder = false;
}

Completion<> CardDetailModel::changeNoticeArrived() {
    return m_changeReloads->request();
}

QCoro::Task<> CardDetailModel::reloadSessionsAndLinks() {
    ++m_changeReloadsBegun;
    const QPointer<CardDetailModel> self(this);
    auto sessions = reloadSessions();
    co_await std::move(sessions);
    if (!self)
        co_return;
    auto links = reloadLinks();
    co_await std::move(links);
}

QCoro::Task<> CardDetailModel::reloadSessions() {
    // Quiet: a notice that cannot be followed leaves the sessions as they were.
    auto rereading = reread(StepGuard(this), &TimeSessionRepository::sessions, &CardDetailModel::setSessions, true);
    co_await std::move(rereading);
}

QCoro::Task<> CardDetailModel::reloadLinks() {
    auto rereading = reread(StepGuard(this), &CardDetailModel::readLinkLists, &CardDetailModel::setLinkLists);
    co_await std::move(rereading);
}

} // namespace tolvan
