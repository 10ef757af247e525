// The card detail model's fields, its platform closures and its life; its operations are in the files beside this
// one, by concern (CardDetailModelLoad.cpp, …Folder, …KeyFiles, …Sessions, …Links, …Tasks, …Briefings), each
// made of the steps of CardDetailModelSteps.h.
#include "card_detail/CardDetailModel.h"

#include "base/InBackground.h"
#include "base/Observable.h"
#include "base/PostedTask.h"
#include "card_detail/CardDetailModelSteps.h"
#include "card_detail/CardTasks.h"
#include "folders/FolderContentsNotice.h"
#include "folders/FolderWatcher.h"

namespace tolvan {

namespace {

// Takes its inputs as plain values and never touches the model, so it may run on a pool thread. A
// bookmark that cannot be resolved always comes out as folderUnavailable, whatever the resolver
// threw; failures from the slug and from create pass through unchanged.
NewTaskFolder::Created createTaskFolderOnDisk(const QString& name, const QString& briefing,
                                              const QByteArray& cardBookmark) {
    const QString slug = NewTaskFolder::slug(name); // throws before touching the disk
    QUrl folder;
    try {
        folder = SecurityScopedBookmark::resolve(cardBookmark).url;
    } catch (...) {
        throw NewTaskFolder::Failure::folderUnavailable();
    }
    // When this is false no access was begun, so the matching stop is skipped on both ways out;
    // the creation is tried all the same.
    const bool started = SecurityScopedBookmark::startAccessing(folder);
    try {
        // Held in a local because access has to last until create has returned and has to be ended
        // before this function does.
        NewTaskFolder::Created created =
            NewTaskFolder::create(folder, slug, name, briefing, &NewTaskFolder::writeBriefing);
        if (started)
            SecurityScopedBookmark::stopAccessing(folder);
        return created;
    } catch (...) {
        if (started)
            SecurityScopedBookmark::stopAccessing(folder);
        // Rethrows the very same exception, so the caller still sees the failure create chose.
        throw;
    }
}

} // namespace

CardDetailModel::Closures CardDetailModel::Closures::defaults() {
    Closures closures;
    closures.createTaskFolder = &createTaskFolderOnDisk;
    // The tasks are read from the entries first; the stored rows are then applied to that list.
    closures.readTaskList = [](const QList<FolderEntry>& entries, const QList<TaskStatusRecord>& rows) {
        return CardTaskStatuses::applyStatuses(rows, CardTasks::readTasks(entries));
    };
    closures.gatherStatusFacts = &CardTaskStatuses::gatherFacts;
    // The handle hides the watcher's type, yet a shared_ptr<void> keeps the original deleter, so
    // dropping the last copy still destroys the watcher properly.
    closures.watchFolder = [](const QUrl& folder, std::function<void()> onChange) -> std::shared_ptr<void> {
        return FolderWatcher::create(folder, std::move(onChange));
    };
    // The card is moved into the background job, which therefore works on its own copy even if the
    // model goes on to show another card.
    closures.resolveFolder = [](Card card) { return inBackground(&CardResolution::resolve, std::move(card)); };
    return closures;
}

// The workspace and the clock are kept by reference and must outlive the model. Construction reads
// no card: the fields stay empty until a load.
CardDetailModel::CardDetailModel(TolvanServices services, ReportOnBoard reportOnBoard, Workspace& workspace,
                                 Clock& clock, Closures closures, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_reportOnBoard(std::move(reportOnBoard))
    , m_workspace(workspace)
    , m_clock(clock)
    , m_closures(std::move(closures))
    , m_changeReloads(std::make_unique<ReloadCoalescer>([this] { return reloadSessionsAndLinks(); })) {
    // The slot looks at no argument, so each notice leads to a refresh whichever folder changed.
    // Naming the model as context ends the connection with it.
    connect(&FolderContentsNotice::shared(), &FolderContentsNotice::folderContentsDidChange, this,
            [this] { postTask(this, [this] { return refresh(); }); });
}

CardDetailModel::~CardDetailModel() {
    // The watch goes first: once it is gone its callback is not running and never runs again.
    m_folderWatch.reset();
    // The observation is dropped before the coalescer. Left to member destruction the order would
    // be the reverse, since the coalescer is declared last.
    m_observation.reset();
    m_changeReloads.reset();
}

// Field writers: observers are told only of a different value.

void CardDetailModel::setCard(std::optional<Card> card) {
    updateProperty(this, m_card, std::move(card), &CardDetailModel::cardChanged);
}
void CardDetailModel::setFolderURL(std::optional<QUrl> url) {
    updateProperty(this, m_folderURL, std::move(url), &CardDetailModel::folderURLChanged);
}
void CardDetailModel::setEntries(QList<FolderEntry> entries) {
    updateProperty(this, m_entries, std::move(entries), &CardDetailModel::entriesChanged);
}
void CardDetailModel::setItems(QList<ChecklistItem> items) {
    updateProperty(this, m_items, std::move(items), &CardDetailModel::itemsChanged);
}
void CardDetailModel::setTasks(QList<CardTask> tasks) {
    updateProperty(this, m_tasks, std::move(tasks), &CardDetailModel::tasksChanged);
}
void CardDetailModel::setErrorMessage(std::optional<QString> text) {
    updateProperty(this, m_errorMessage, std::move(text), &CardDetailModel::errorMessageChanged);
}
void CardDetailModel::setIsLoading(bool loading) {
    updateProperty(this, m_isLoading, loading, &CardDetailModel::isLoadingChanged);
}
void CardDetailModel::setNewFileCount(qint64 count) {
    updateProperty(this, m_newFileCount, count, &CardDetailModel::newFileCountChanged);
}
// Does not go through updateProperty, because the total has to be renewed between storing the list
// and telling observers. An equal list leaves the total as it is and sends no signal.
void CardDetailModel::setSessions(QList<TimeSession> sessions) {
    if (!assignIfChanged(m_sessions, std::move(sessions)))
        return;
    // Added up once per change: the Time pane and the card's summary read it often, and a card can hold tens of
    // thousands of sessions.
    double total = 0;
    // The const view keeps the loop from detaching the list, which would copy all the sessions if
    // the data is shared.
    for (const TimeSession& session : std::as_const(m_sessions)) {
        // A session still running has no end and adds nothing. One from 10:00:00.000 to
        // 10:01:30.500 gives 90500 ms, so 90.5 seconds.
        if (session.endedAt)
            total += static_cast<double>(session.startedAt.msecsTo(*session.endedAt)) / 1000.0;
    }
    // Stored before the signal, so a slot that reads trackedSeconds() gets the total of the new
    // list.
    m_trackedSeconds = total;
    emit sessionsChanged();
}
void CardDetailModel::setLinks(QList<Link> links) {
    updateProperty(this, m_links, std::move(links), &CardDetailModel::linksChanged);
}
void CardDetailModel::setAllLinks(QList<Link> links) {
    updateProperty(this, m_allLinks, std::move(links), &CardDetailModel::allLinksChanged);
}
// The id is stored as given, without checking that a key file with it is in the items.
void CardDetailModel::setSelectedItemID(std::optional<QString> id) {
    updateProperty(this, m_selectedItemID, std::move(id), &CardDetailModel::selectedItemIDChanged);
}
void CardDetailModel::setSelectedLinkID(std::optional<QString> id) {
    updateProperty(this, m_selectedLinkID, std::move(id), &CardDetailModel::selectedLinkIDChanged);
}
void CardDetailModel::setPreviewURL(std::optional<QUrl> url) {
    updateProperty(this, m_previewURL, std::move(url), &CardDetailModel::previewURLChanged);
}
void CardDetailModel::setDidFindFolderUnreadable(bool unreadable) {
    updateProperty(this, m_didFindFolderUnreadable, unreadable, &CardDetailModel::didFindFolderUnreadableChanged);
}
void CardDetailModel::setIsAddingTask(bool adding) {
    updateProperty(this, m_isAddingTask, adding, &CardDetailModel::isAddingTaskChanged);
}
void CardDetailModel::setTaskBriefingCopied(std::optional<TaskBriefingCopied> copied) {
    updateProperty(this, m_taskBriefingCopied, std::move(copied), &CardDetailModel::taskBriefingCopiedChanged);
}

// The lists are replaced one after the other, each with its own signal, so a slot run directly by
// linksChanged can still see the previous allLinks.
void CardDetailModel::setLinkLists(LinkLists lists) {
    setLinks(std::move(lists.card));
    setAllLinks(std::move(lists.all));
}
// Items go first, then sessions, then links; observers may run between these steps and find new
// items beside old sessions.
void CardDetailModel::setRows(CardRows rows) {
    setItems(std::move(rows.items));
    setSessions(std::move(rows.sessions));
    setLinkLists(std::move(rows.links));
}

// Clears the banner's text only; a remembered task refusal stays. With no banner showing, nothing
// is signalled.
void CardDetailModel::dismissError() {
    setErrorMessage(std::nullopt);
}

} // namespace tolvan
