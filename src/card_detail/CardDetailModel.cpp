#include "card_detail/CardDetailModel.h"

#include "base/DescribedError.h"
#include "base/InBackground.h"
#include "base/Observable.h"
#include "base/PostedTask.h"
#include "base/Settled.h"
#include "base/Text.h"
#include "card_detail/CardTasks.h"
#include "card_detail/TaskBriefing.h"
#include "folders/FileSystemError.h"
#include "folders/FolderContentsNotice.h"
#include "folders/FolderWatcher.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "store/CardRepository.h"
#include "store/KeyFileRepository.h"
#include "store/LinkRepository.h"
#include "store/LinkURL.h"
#include "store/RepositoryError.h"
#include "store/TaskStatusRepository.h"
#include "store/TimeSessionRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace tolvan {

namespace {

QString quoted(const QString& name) {
    return u'\u201C' + name + u'\u201D';
}

const QString& statusesUnreadableText() {
    static const QString text = QStringLiteral(
        "Tolvan could not read the statuses set on this card's tasks, so some may show as Not Started. Nothing was "
        "changed. Select another card and come back to try again.");
    return text;
}

// The files among a folder's entries (sub-folders never count).
qint64 fileCount(const QList<FolderEntry>& entries) {
    return std::count_if(entries.cbegin(), entries.cend(), [](const FolderEntry& entry) { return !entry.isDirectory; });
}

// The files that arrived since the count stored the previous time.
qint64 arrivedSince(const std::optional<qint64>& lastSeen, qint64 count) {
    return lastSeen && *lastSeen < count ? count - *lastSeen : 0;
}

// Whether each key file is missing from the disk, by id. Runs on a pool thread. A key file is missing only when its
// bookmark does not resolve or nothing is at its path; the wrong kind of item or no permission count as present.
QHash<QString, bool> checkKeyFiles(const QList<ChecklistItem>& items) {
    QHash<QString, bool> missing;
    for (const ChecklistItem& item : items) {
        bool isMissing = true;
        try {
            // A stale bookmark is made again by the resolution; the new bytes are only for this check.
            const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(item.bookmark);
            const bool started = SecurityScopedBookmark::startAccessing(resolved.url);
            const auto problem = SecurityScopedBookmark::accessProblem(resolved.url, false);
            if (started)
                SecurityScopedBookmark::stopAccessing(resolved.url);
            isMissing = problem && problem->kind == SecurityScopedBookmark::AccessProblem::Kind::missing;
        } catch (...) {
            isMissing = true;
        }
        missing.insert(item.id, isMissing);
    }
    return missing;
}

// Resolves a key file's bookmark; nothing when it does not resolve.
std::optional<QUrl> resolveKeyFile(const ChecklistItem& item) {
    try {
        return SecurityScopedBookmark::resolve(item.bookmark).url;
    } catch (...) {
        return std::nullopt;
    }
}

NewTaskFolder::Created createTaskFolderOnDisk(const QString& name, const QString& briefing,
                                              const QByteArray& cardBookmark) {
    const QString slug = NewTaskFolder::slug(name); // throws before touching the disk
    QUrl folder;
    try {
        folder = SecurityScopedBookmark::resolve(cardBookmark).url;
    } catch (...) {
        throw NewTaskFolder::Failure::folderUnavailable();
    }
    const bool started = SecurityScopedBookmark::startAccessing(folder);
    try {
        NewTaskFolder::Created created =
            NewTaskFolder::create(folder, slug, name, briefing, &NewTaskFolder::writeBriefing);
        if (started)
            SecurityScopedBookmark::stopAccessing(folder);
        return created;
    } catch (...) {
        if (started)
            SecurityScopedBookmark::stopAccessing(folder);
        throw;
    }
}

// When no edit check refuses the times: nothing; else the sentence. Compared as given, before the cut to seconds.
std::optional<QString> sessionTimesProblem(const QDateTime& start, const QDateTime& end, const QDateTime& now) {
    if (end <= start)
        return QStringLiteral("A session has to end after it starts.");
    if (end > now)
        return QStringLiteral("A session cannot end later than now.");
    return std::nullopt;
}

} // namespace

CardDetailModel::Closures CardDetailModel::Closures::defaults() {
    Closures closures;
    closures.createTaskFolder = &createTaskFolderOnDisk;
    closures.readTaskList = [](const QList<FolderEntry>& entries, const QList<TaskStatusRecord>& rows) {
        return CardTaskStatuses::applyStatuses(rows, CardTasks::readTasks(entries));
    };
    closures.gatherStatusFacts = &CardTaskStatuses::gatherFacts;
    closures.watchFolder = [](const QUrl& folder, std::function<void()> onChange) -> std::shared_ptr<void> {
        return FolderWatcher::create(folder, std::move(onChange));
    };
    closures.resolveFolder = [](Card card) { return inBackground(&CardResolution::resolve, std::move(card)); };
    return closures;
}

CardDetailModel::CardDetailModel(TolvanServices services, ReportOnBoard reportOnBoard, Workspace& workspace,
                                 Clock& clock, Closures closures, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_reportOnBoard(std::move(reportOnBoard))
    , m_workspace(workspace)
    , m_clock(clock)
    , m_closures(std::move(closures))
    , m_changeReloads(std::make_unique<ReloadCoalescer>([this] { return reloadSessionsAndLinks(); })) {
    connect(&FolderContentsNotice::shared(), &FolderContentsNotice::folderContentsDidChange, this,
            [this] { postTask(this, [this] { return refresh(); }); });
}

CardDetailModel::~CardDetailModel() {
    // The watch goes first: once it is gone its callback is not running and never runs again.
    m_folderWatch.reset();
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
void CardDetailModel::setSessions(QList<TimeSession> sessions) {
    updateProperty(this, m_sessions, std::move(sessions), &CardDetailModel::sessionsChanged);
}
void CardDetailModel::setLinks(QList<Link> links) {
    updateProperty(this, m_links, std::move(links), &CardDetailModel::linksChanged);
}
void CardDetailModel::setAllLinks(QList<Link> links) {
    updateProperty(this, m_allLinks, std::move(links), &CardDetailModel::allLinksChanged);
}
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

// Loading

QCoro::Task<> CardDetailModel::load(Card given) {
    // Every await below is followed by this check: a load that a newer load superseded, or that outlived the model,
    // stores nothing, and what it took (nothing is taken before the folder is stored) is released with its frame.
    const RequestGuard guard(this, m_loads);
    const QString cardID = given.id;
    setIsLoading(true);

    auto reading = settle(database().run(&CardRepository::card, cardID));
    auto row = co_await std::move(reading);
    if (!guard)
        co_return;
    const Card current = row && row->has_value() ? **row : given;

    auto resolving = settle(m_closures.resolveFolder(current));
    auto resolved = co_await std::move(resolving);
    if (!guard)
        co_return;
    std::optional<QUrl> folder;
    std::optional<QString> resolutionFailure;
    if (resolved) {
        if (resolved->availability == CardResolution::Availability::available && resolved->locationURL)
            folder = *resolved->locationURL;
        else
            resolutionFailure = resolved->failure.value_or(CardResolution::noLongerThereFailure());
    } else {
        resolutionFailure = resolved.errorText();
    }

    setDidFindFolderUnreadable(!folder);
    showCard(current);
    setFolderURL(folder);
    setErrorMessage(folder ? std::nullopt : resolutionFailure);
    setSelectedItemID(std::nullopt);
    // The new access and watch are taken before the old ones are given up.
    m_access = folder ? std::make_unique<SecurityScopedBookmark::ScopedAccess>(*folder) : nullptr;
    if (folder) {
        // The watcher calls from its own thread; the call hops to the main thread and is dropped once the model
        // is gone (the watch, which the model owns, stops before the model goes).
        m_folderWatch = m_closures.watchFolder(*folder, [this] {
            QMetaObject::invokeMethod(
                this, [this] { folderDidChange(); }, Qt::QueuedConnection);
        });
    } else {
        m_folderWatch.reset();
    }
    if (!m_observation)
        m_observation = m_services.notifier.observe(this, [this] { changeNoticeArrived(); });

    const auto stillCurrent = [&] { return guard && shows(cardID); };

    // The card's rows, read one after the other; the first read that fails shows its error and ends the reading.
    bool readFailed = false;
    const auto apply = [&](auto& read, auto set) {
        if (read)
            (this->*set)(std::move(*read));
        else {
            readFailed = true;
            setErrorMessage(read.errorText());
        }
    };
    {
        auto itemsReading = settle(database().run(&KeyFileRepository::checklistItems, cardID));
        auto items = co_await std::move(itemsReading);
        if (!stillCurrent())
            co_return;
        apply(items, &CardDetailModel::setItems);
    }
    if (!readFailed) {
        auto sessionsReading = settle(database().run(&TimeSessionRepository::sessions, cardID));
        auto sessions = co_await std::move(sessionsReading);
        if (!stillCurrent())
            co_return;
        apply(sessions, &CardDetailModel::setSessions);
    }
    if (!readFailed) {
        auto linksReading = settle(database().run(&LinkRepository::cardLinks, cardID));
        auto links = co_await std::move(linksReading);
        if (!stillCurrent())
            co_return;
        apply(links, &CardDetailModel::setLinks);
    }
    if (!readFailed) {
        auto allReading = settle(database().run(&LinkRepository::allLinks));
        auto all = co_await std::move(allReading);
        if (!stillCurrent())
            co_return;
        apply(all, &CardDetailModel::setAllLinks);
    }
    if (readFailed) {
        setItems({});
        setSessions({});
        setLinks({});
        setAllLinks({});
    }

    if (!folder) {
        setEntries({});
        setTasks({});
        setNewFileCount(0);
        setIsLoading(false);
        co_return;
    }

    std::exception_ptr folderFailure;
    auto listing = settle(listFolder(*folder, cardID));
    auto listed = co_await std::move(listing);
    if (!stillCurrent())
        co_return;
    if (listed) {
        const QList<FolderEntry> entries = *listed;
        setEntries(entries);
        const qint64 count = fileCount(entries);
        setNewFileCount(arrivedSince(current.lastSeenFileCount, count));
        auto storing = settle(database().run(&CardRepository::setLastSeenFileCount, cardID, count));
        auto stored = co_await std::move(storing);
        if (!stillCurrent())
            co_return;
        if (stored) {
            auto tasksLoading = loadTasks(entries, cardID, true);
            co_await std::move(tasksLoading);
            if (!stillCurrent())
                co_return;
        } else {
            folderFailure = stored.error();
        }
    } else {
        folderFailure = listed.error();
    }
    if (folderFailure) {
        setEntries({});
        setTasks({});
        setNewFileCount(0);
        setDidFindFolderUnreadable(true);
        setErrorMessage(folderAccessText(folderFailure, *folder));
    }

    auto syncing = syncMissingKeyFiles();
    co_await std::move(syncing);
    if (!guard)
        co_return;
    setIsLoading(false);
}

void CardDetailModel::showCard(const Card& card) {
    if (!m_card || m_card->id != card.id) {
        setTasks({});
        setTaskBriefingCopied(std::nullopt);
    }
    setCard(card);
}

QCoro::Task<QList<FolderEntry>> CardDetailModel::listFolder(QUrl folder, QString cardID) {
    const QPointer<CardDetailModel> self(this);
    auto listing = settle(inBackground(&FolderEntry::list, folder));
    auto listed = co_await std::move(listing);
    if (self && shows(cardID) && m_folderURL == folder)
        setDidFindFolderUnreadable(listed.failed());
    co_return std::move(listed).value();
}

QCoro::Task<> CardDetailModel::loadTasks(QList<FolderEntry> entries, QString cardID, bool reportFailure) {
    const QPointer<CardDetailModel> self(this);
    for (;;) {
        const qint64 revision = m_statusRevision;
        auto rowsReading = settle(database().run(&TaskStatusRepository::taskStatuses, cardID));
        auto rows = co_await std::move(rowsReading);
        if (!self)
            co_return;
        const bool rowsRead = rows.succeeded();
        auto building = inBackground(m_closures.readTaskList, entries, rowsRead ? *rows : QList<TaskStatusRecord>());
        QList<CardTask> fresh = co_await std::move(building);
        if (!self || !shows(cardID))
            co_return;
        if (m_statusRevision != revision)
            continue; // a status write committed meanwhile: read the rows again
        if (rowsRead) {
            setTasks(std::move(fresh));
        } else {
            if (reportFailure && !m_errorMessage)
                setErrorMessage(statusesUnreadableText());
            setTasks(CardTaskStatuses::keepingShownStatuses(m_tasks, std::move(fresh)));
        }
        m_shownStatusesWereRead = rowsRead;
        co_return;
    }
}

QCoro::Task<> CardDetailModel::syncMissingKeyFiles() {
    if (m_items.isEmpty() || !m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    const QList<ChecklistItem> checked = m_items;
    auto checking = inBackground(&checkKeyFiles, checked);
    const QHash<QString, bool> missing = co_await std::move(checking);
    if (!self)
        co_return;
    for (const ChecklistItem& item : checked) {
        const bool found = missing.value(item.id, item.isMissing);
        if (found == item.isMissing)
            continue;
        // Bookkeeping without a change notice; a failed write is not reported and the flag found still shows.
        auto writing = settle(database().run(&KeyFileRepository::setChecklistItemMissing, found, item.id));
        co_await std::move(writing);
        if (!self)
            co_return;
    }
    // The flags go into the current list by id, and only while the card checked is still shown.
    if (!shows(cardID))
        co_return;
    QList<ChecklistItem> merged = m_items;
    for (ChecklistItem& item : merged) {
        if (const auto it = missing.constFind(item.id); it != missing.cend())
            item.isMissing = *it;
    }
    setItems(std::move(merged));
}

QString CardDetailModel::folderAccessText(const std::exception_ptr& failure, const QUrl& folder) {
    const QString name = quoted(QFileInfo(QDir::cleanPath(folder.toLocalFile())).fileName());
    if (const auto error = exceptionAs<FileSystemError>(failure)) {
        switch (error->code()) {
        case ENOENT:
        case ENOTDIR:
            return name + QStringLiteral(" is no longer at this location. Use Locate\u2026 to point at where it is now "
                                         "\u2014 the card keeps its history, key files and tracked time.");
        case EACCES:
        case EPERM:
            return QStringLiteral("Tolvan does not currently have permission to read ") + name +
                   QStringLiteral(". Use Locate\u2026 to choose it again and restore access.");
        default:
            break;
        }
    }
    return name + QStringLiteral(" could not be read: ") + describeError(failure);
}

// Change following and refresh

void CardDetailModel::applicationDidBecomeActive() {
    postTask(this, [this] { return refresh(); });
}

QCoro::Task<> CardDetailModel::refresh() {
    if (!m_card || !m_folderURL)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    const QUrl folder = *m_folderURL;
    const auto stillShown = [&] { return self && shows(cardID) && m_folderURL == folder; };
    Card current = *m_card;

    auto reading = settle(database().run(&CardRepository::card, cardID));
    auto row = co_await std::move(reading);
    if (!stillShown())
        co_return;
    if (row && row->has_value())
        current = **row;

    auto listing = settle(listFolder(folder, cardID));
    auto listed = co_await std::move(listing);
    if (!stillShown() || listed.failed())
        co_return;
    const QList<FolderEntry> entries = *listed;
    const qint64 count = fileCount(entries);
    setEntries(entries);
    setNewFileCount(arrivedSince(current.lastSeenFileCount, count));

    auto storing = settle(database().run(&CardRepository::setLastSeenFileCount, cardID, count));
    auto stored = co_await std::move(storing);
    if (!stillShown() || stored.failed())
        co_return;
    showCard(current);

    auto tasksLoading = loadTasks(entries, cardID, false);
    co_await std::move(tasksLoading);
    if (!stillShown())
        co_return;
    auto syncing = syncMissingKeyFiles();
    co_await std::move(syncing);
}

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
    if (!m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    auto reading = settle(database().run(&TimeSessionRepository::sessions, cardID));
    auto sessions = co_await std::move(reading);
    if (self && shows(cardID) && sessions)
        setSessions(*sessions);
}

QCoro::Task<> CardDetailModel::reloadLinks() {
    if (!m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    auto reading = settle(database().run(&LinkRepository::cardLinks, cardID));
    auto links = co_await std::move(reading);
    if (!self || !shows(cardID))
        co_return;
    if (!links) {
        setErrorMessage(links.errorText());
        co_return;
    }
    setLinks(*links);
    auto allReading = settle(database().run(&LinkRepository::allLinks));
    auto all = co_await std::move(allReading);
    if (!self || !shows(cardID))
        co_return;
    if (!all) {
        setErrorMessage(all.errorText());
        co_return;
    }
    setAllLinks(*all);
}

// Folder entries and key files

CardDetailModel::FolderListing CardDetailModel::folderListing() const {
    if (!m_folderURL || m_didFindFolderUnreadable)
        return {FolderListing::State::unreadable, {}};
    if (m_entries.isEmpty())
        return {FolderListing::State::empty, {}};
    return {FolderListing::State::entries, m_entries};
}

bool CardDetailModel::isKeyFile(const FolderEntry& entry) const {
    const QString name = entry.name.normalized(QString::NormalizationForm_C);
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](const ChecklistItem& item) {
        return item.displayName.normalized(QString::NormalizationForm_C) == name;
    });
}

QCoro::Task<> CardDetailModel::addKeyFile(FolderEntry entry) {
    if (entry.isDirectory || !m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    QByteArray bookmark;
    try {
        bookmark = SecurityScopedBookmark::create(entry.url);
    } catch (...) {
        setErrorMessage(describeError(std::current_exception()));
        co_return;
    }
    auto ordering = settle(database().run(&KeyFileRepository::maxChecklistSortOrder, cardID));
    auto order = co_await std::move(ordering);
    if (!self || !shows(cardID))
        co_return;
    if (!order) {
        setErrorMessage(order.errorText());
        co_return;
    }
    ChecklistItem item;
    item.id = text::newIdentifier();
    item.cardID = cardID;
    item.bookmark = bookmark;
    item.displayName = entry.name;
    item.sortOrder = *order;
    auto inserting = settle(database().write(&KeyFileRepository::insertChecklistItem, item));
    auto inserted = co_await std::move(inserting);
    if (!self || !shows(cardID))
        co_return;
    if (!inserted) {
        setErrorMessage(inserted.errorText());
        co_return;
    }
    auto reading = settle(database().run(&KeyFileRepository::checklistItems, cardID));
    auto items = co_await std::move(reading);
    if (!self || !shows(cardID))
        co_return;
    if (!items) {
        setErrorMessage(items.errorText());
        co_return;
    }
    setItems(*items);
}

QCoro::Task<> CardDetailModel::toggleKeyFile(ChecklistItem item) {
    const QPointer<CardDetailModel> self(this);
    const std::optional<QString> began = m_card ? std::optional(m_card->id) : std::nullopt;
    auto writing = settle(database().write(&KeyFileRepository::setChecklistItemDone, !item.isDone, item.id));
    auto written = co_await std::move(writing);
    if (!self || !began || !shows(*began))
        co_return;
    if (!written) {
        setErrorMessage(written.errorText());
        co_return;
    }
    auto reading = settle(database().run(&KeyFileRepository::checklistItems, *began));
    auto items = co_await std::move(reading);
    if (!self || !shows(*began))
        co_return;
    if (!items) {
        setErrorMessage(items.errorText());
        co_return;
    }
    setItems(*items);
}

QCoro::Task<> CardDetailModel::removeKeyFile(ChecklistItem item) {
    const QPointer<CardDetailModel> self(this);
    const std::optional<QString> began = m_card ? std::optional(m_card->id) : std::nullopt;
    auto writing = settle(database().write(&KeyFileRepository::deleteChecklistItem, item.id));
    auto written = co_await std::move(writing);
    if (!self || !began || !shows(*began))
        co_return;
    if (!written) {
        setErrorMessage(written.errorText());
        co_return;
    }
    auto reading = settle(database().run(&KeyFileRepository::checklistItems, *began));
    auto items = co_await std::move(reading);
    if (!self || !shows(*began))
        co_return;
    if (!items) {
        setErrorMessage(items.errorText());
        co_return;
    }
    setItems(*items);
}

void CardDetailModel::previewSelectedKeyFile() {
    if (!m_selectedItemID)
        return;
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ChecklistItem& item) { return item.id == *m_selectedItemID; });
    if (it == m_items.cend())
        return;
    setPreviewURL(resolveKeyFile(*it));
}

void CardDetailModel::openKeyFile(const ChecklistItem& item) {
    if (const auto url = resolveKeyFile(item))
        m_workspace.open(*url);
}

QCoro::Task<> CardDetailModel::revealKeyFile(ChecklistItem item) {
    if (const auto url = resolveKeyFile(item)) {
        auto revealing = m_workspace.reveal({*url});
        co_await std::move(revealing);
    }
}

// Time sessions

double CardDetailModel::trackedSeconds() const {
    double total = 0;
    for (const TimeSession& session : m_sessions) {
        if (session.endedAt)
            total += static_cast<double>(session.startedAt.msecsTo(*session.endedAt)) / 1000.0;
    }
    return total;
}

QCoro::Task<> CardDetailModel::addSession(QDateTime start, QDateTime end, std::optional<Mood> mood) {
    const std::optional<QString> problem = sessionTimesProblem(start, end, m_clock.now());
    if (!m_card || problem) {
        if (problem)
            setErrorMessage(problem);
        co_return;
    }
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    const TimeSession session(text::newIdentifier(), cardID, start, end, TimeSession::Source::manual, 1.0, std::nullopt,
                              std::nullopt, mood);
    auto inserting = settle(database().write(&TimeSessionRepository::insertSession, session));
    auto inserted = co_await std::move(inserting);
    if (!self || !shows(cardID))
        co_return;
    if (!inserted) {
        setErrorMessage(inserted.errorText());
        co_return;
    }
    auto reading = settle(database().run(&TimeSessionRepository::sessions, cardID));
    auto sessions = co_await std::move(reading);
    if (!self || !shows(cardID))
        co_return;
    if (sessions)
        setSessions(*sessions);
    else
        setErrorMessage(sessions.errorText());
}

QCoro::Task<> CardDetailModel::updateSession(TimeSession session) {
    if (!m_card)
        co_return;
    if (!session.endedAt) {
        setErrorMessage(QStringLiteral("A session has to end after it starts."));
        co_return;
    }
    if (const auto problem = sessionTimesProblem(session.startedAt, *session.endedAt, m_clock.now())) {
        setErrorMessage(problem);
        co_return;
    }
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    auto writing = settle(database().write(&TimeSessionRepository::updateSession, session, true));
    auto written = co_await std::move(writing);
    if (!self || !shows(cardID))
        co_return;
    if (!written) {
        const auto repository = written.errorAs<RepositoryError>();
        setErrorMessage(repository && repository->kind() == RepositoryError::Kind::notFound
                            ? QStringLiteral("That session has already been deleted.")
                            : written.errorText());
    }
    auto reading = settle(database().run(&TimeSessionRepository::sessions, cardID));
    auto sessions = co_await std::move(reading);
    if (!self || !shows(cardID))
        co_return;
    if (sessions)
        setSessions(*sessions);
    else if (!m_errorMessage)
        setErrorMessage(sessions.errorText());
}

QCoro::Task<> CardDetailModel::deleteSession(TimeSession session) {
    if (!m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    auto deleting = settle(database().write(&TimeSessionRepository::deleteSession, session.id));
    auto deleted = co_await std::move(deleting);
    if (!self || !shows(cardID))
        co_return;
    if (!deleted) {
        setErrorMessage(deleted.errorText());
        co_return;
    }
    auto reading = settle(database().run(&TimeSessionRepository::sessions, cardID));
    auto sessions = co_await std::move(reading);
    if (!self || !shows(cardID))
        co_return;
    if (sessions)
        setSessions(*sessions);
    else
        setErrorMessage(sessions.errorText());
}

// Tasks

CardDetailModel::TaskListing CardDetailModel::taskListing(const QString& cardID) const {
    if (!shows(cardID))
        return {TaskListing::State::nothingToShow, {}};
    if (!m_folderURL)
        return {TaskListing::State::unreadable, {}};
    if (m_tasks.isEmpty())
        return {TaskListing::State::empty, {}};
    return {TaskListing::State::tasks, m_tasks};
}

void CardDetailModel::openTaskFolder(const CardTask& task) {
    if (CardTasks::isPlainFolder(task.url)) {
        m_workspace.open(task.url);
        return;
    }
    setErrorMessage(quoted(task.name) + QStringLiteral(" is no longer a plain folder on this Mac, so Tolvan did not "
                                                       "open it."));
}

void CardDetailModel::openTaskBriefing(const CardTask& task) {
    const QString path = task.url.toLocalFile() + u'/' + QString::fromLatin1(CardTasks::briefingFileName);
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & S_IFMT) == S_IFREG) {
        m_workspace.open(QUrl::fromLocalFile(path));
        return;
    }
    setErrorMessage(quoted(task.name) + QStringLiteral(" no longer has a briefing Tolvan can open."));
}

std::optional<std::int64_t> CardDetailModel::nextTaskNumber() const {
    QSet<std::int64_t> taken;
    for (const FolderEntry& entry : m_entries) {
        if (!entry.isDirectory)
            continue;
        if (const auto number = CardTasks::leadingNumber(entry.name))
            taken.insert(*number);
    }
    std::int64_t highest = 0;
    for (const CardTask& task : m_tasks)
        highest = std::max(highest, task.number);
    return NewTaskFolder::nextFreeNumber(highest, taken);
}

QCoro::Task<CardDetailModel::AddTaskOutcome> CardDetailModel::addTask(QString name, QString briefing, QString cardID) {
    if (m_isAddingTask)
        co_return std::nullopt;
    if (!shows(cardID))
        co_return std::optional<QString>(QStringLiteral(
            "The pane moved to another card while this sheet was open. Cancel, then add the task from the card "
            "you mean."));
    const QPointer<CardDetailModel> self(this);
    setIsAddingTask(true);
    const Card kept = *m_card;

    auto reading = settle(database().run(&CardRepository::card, cardID));
    auto row = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    const Card card = row && row->has_value() ? **row : kept;
    if (card.isArchived()) {
        setIsAddingTask(false);
        co_return std::optional<QString>(
            QStringLiteral("This card is archived, so no task was added. Unarchive it, then add the task."));
    }

    auto creating = settle(inBackground(m_closures.createTaskFolder, name, briefing, card.bookmark));
    auto created = co_await std::move(creating);
    if (!self)
        co_return std::nullopt;
    if (created) {
        if (shows(kept.id)) {
            auto loading = load(kept);
            co_await std::move(loading);
            if (!self)
                co_return std::nullopt;
        }
        setIsAddingTask(false);
        co_return std::optional<QString>();
    }

    auto refreshing = refresh();
    co_await std::move(refreshing);
    if (!self)
        co_return std::nullopt;
    const NewTaskFolder::Failure failure =
        created.errorAs<NewTaskFolder::Failure>().value_or(NewTaskFolder::Failure::couldNotCreate(created.errorText()));
    const QString sentence = failure.message();
    if (failure.kind() == NewTaskFolder::Failure::Kind::couldNotWriteBriefing && m_reportOnBoard)
        m_reportOnBoard(quoted(kept.displayName) + QStringLiteral(": ") + sentence);
    setIsAddingTask(false);
    co_return std::optional<QString>(sentence);
}

void CardDetailModel::dismissError() {
    setErrorMessage(std::nullopt);
}

QCoro::Task<CardDetailModel::TaskStatusChange> CardDetailModel::setTaskStatus(CardStatus status, CardTask task,
                                                                              QString cardID) {
    if (!shows(cardID))
        co_return refuseTaskChange(QStringLiteral("The pane moved to another card before this status was set, so "
                                                  "nothing was changed. Set it again on the card you mean."));
    const qint64 startingSerial = m_taskRefusalSerial;
    std::optional<Completion<TaskStatusChange>> previous = m_lastStatusSet;
    Completion<TaskStatusChange> answer(this);
    m_lastStatusSet = answer;
    auto request =
        runStatusRequest(std::move(previous), status, std::move(task), std::move(cardID), startingSerial, answer);
    TaskStatusChange change = co_await std::move(request);
    co_return change;
}

QCoro::Task<CardDetailModel::TaskStatusChange>
CardDetailModel::runStatusRequest(std::optional<Completion<TaskStatusChange>> previous, CardStatus status,
                                  CardTask task, QString cardID, qint64 startingSerial,
                                  Completion<TaskStatusChange> answer) {
    const QPointer<CardDetailModel> self(this);
    if (previous) {
        try {
            co_await *previous;
        } catch (...) {
            // Only the order matters here, not the earlier answer.
        }
    }
    TaskStatusChange change = TaskStatusChange::unchanged();
    if (self) {
        if (!taskAlreadyShows(status, task, cardID)) {
            auto writing = writeTaskStatus(status, task, cardID, startingSerial);
            change = co_await std::move(writing);
        }
    }
    answer.finish(change);
    co_return change;
}

bool CardDetailModel::taskAlreadyShows(CardStatus status, const CardTask& task, const QString& cardID) const {
    if (!shows(cardID) || !m_shownStatusesWereRead)
        return false;
    const auto it =
        std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const CardTask& shown) { return shown.id() == task.id(); });
    return it != m_tasks.cend() && it->status == status;
}

QCoro::Task<CardDetailModel::TaskStatusChange> CardDetailModel::writeTaskStatus(CardStatus status, CardTask task,
                                                                                QString cardID, qint64 startingSerial) {
    static const QString couldNotSave = QStringLiteral("Tolvan could not save that status. Nothing was changed.");
    static const QString removed =
        QStringLiteral("This card has been removed from the board, so the status was not changed.");
    static const QString archived =
        QStringLiteral("This card is archived, so the status was not changed. Unarchive it, then set the status.");
    const QPointer<CardDetailModel> self(this);

    auto reading = settle(database().run(&CardRepository::card, cardID));
    auto row = co_await std::move(reading);
    if (!self)
        co_return TaskStatusChange::unchanged();
    if (!row)
        co_return refuseTaskChange(couldNotSave);
    if (!row->has_value())
        co_return refuseTaskChange(removed);
    if ((*row)->isArchived())
        co_return refuseTaskChange(archived);
    const QByteArray cardBookmark = (*row)->bookmark;

    auto rowsReading = settle(database().run(&TaskStatusRepository::taskStatuses, cardID));
    auto rows = co_await std::move(rowsReading);
    if (!self)
        co_return TaskStatusChange::unchanged();
    if (!rows)
        co_return refuseTaskChange(couldNotSave);

    auto gathering = inBackground(m_closures.gatherStatusFacts, task, cardBookmark, *rows);
    const CardTaskStatuses::Facts facts = co_await std::move(gathering);
    if (!self)
        co_return TaskStatusChange::unchanged();
    const CardTaskStatuses::Verdict verdict = CardTaskStatuses::verdict(facts);
    if (verdict.refusal)
        co_return refuseTaskChange(taskStatusRefusalText(*verdict.refusal));

    auto saving = settle(database().transaction(
        [](SQLiteConnection& connection, QString id, QByteArray bookmark, std::optional<QString> speakingRow,
           QByteArray taskBookmark, CardStatus newStatus) {
            TaskStatusRepository::saveTaskStatus(connection, id, bookmark, speakingRow, taskBookmark, newStatus);
        },
        cardID, cardBookmark, verdict.speakingRow, verdict.bookmark, status));
    auto saved = co_await std::move(saving);
    if (!self)
        co_return TaskStatusChange::unchanged();
    if (!saved) {
        const auto repository = saved.errorAs<RepositoryError>();
        if (repository && repository->kind() == RepositoryError::Kind::cardArchived)
            co_return refuseTaskChange(archived);
        if (repository && repository->kind() == RepositoryError::Kind::notFound &&
            repository->table() == QStringLiteral("cards"))
            co_return refuseTaskChange(removed);
        co_return refuseTaskChange(couldNotSave);
    }

    ++m_statusRevision;
    if (shows(cardID)) {
        QList<CardTask> tasks = m_tasks;
        const auto it =
            std::find_if(tasks.begin(), tasks.end(), [&](const CardTask& shown) { return shown.id() == task.id(); });
        if (it != tasks.end()) {
            it->status = status;
            setTasks(std::move(tasks));
        }
    }
    clearTaskRefusal(startingSerial);
    co_return TaskStatusChange::set();
}

CardDetailModel::TaskStatusChange CardDetailModel::refuseTaskChange(const QString& sentence) {
    ++m_taskRefusalSerial;
    setErrorMessage(sentence);
    m_taskRefusalShown = TaskRefusalShown{sentence, m_taskRefusalSerial};
    return TaskStatusChange::refused(sentence);
}

CardDetailModel::BriefingCopy CardDetailModel::refuseBriefingCopy(const QString& sentence) {
    ++m_taskRefusalSerial;
    setErrorMessage(sentence);
    m_taskRefusalShown = TaskRefusalShown{sentence, m_taskRefusalSerial};
    return BriefingCopy{false, sentence};
}

void CardDetailModel::clearTaskRefusal(qint64 startingSerial) {
    if (!m_taskRefusalShown || m_taskRefusalShown->serial > startingSerial)
        return;
    if (m_errorMessage == m_taskRefusalShown->sentence)
        setErrorMessage(std::nullopt);
    m_taskRefusalShown.reset();
}

QCoro::Task<CardDetailModel::BriefingCopy> CardDetailModel::copyTaskBriefing(CardTask task, QString cardID,
                                                                             Pasteboard& pasteboard) {
    const QPointer<CardDetailModel> self(this);
    const qint64 startingSerial = m_taskRefusalSerial;
    auto preparing = prepareTaskBriefing(task, cardID);
    BriefingCopy outcome = co_await std::move(preparing);
    if (!self || !outcome.copied)
        co_return outcome;
    pasteboard.setText(outcome.text);
    const QDateTime at = m_clock.now();
    setTaskBriefingCopied(TaskBriefingCopied{cardID, task.id(), at});
    if (shows(cardID))
        clearTaskRefusal(startingSerial);
    clearCopiedMarkLater(at);
    co_return outcome;
}

QCoro::Task<> CardDetailModel::clearCopiedMarkLater(QDateTime at) {
    const QPointer<CardDetailModel> self(this);
    auto sleeping = m_clock.sleep(copiedMarkDuration);
    try {
        co_await std::move(sleeping);
    } catch (...) {
        // A cancelled sleep still ends the mark.
    }
    if (self && m_taskBriefingCopied && m_taskBriefingCopied->at == at)
        setTaskBriefingCopied(std::nullopt);
}

QCoro::Task<CardDetailModel::BriefingCopy> CardDetailModel::prepareTaskBriefing(CardTask task, QString cardID) {
    if (!shows(cardID))
        co_return refuseBriefingCopy(QStringLiteral("The pane moved to another card before this briefing was copied, "
                                                    "so nothing was copied. Copy it again on the card you mean."));
    const QPointer<CardDetailModel> self(this);
    auto reading = settle(database().run(&CardRepository::card, cardID));
    auto row = co_await std::move(reading);
    if (!self)
        co_return BriefingCopy{};
    if (!row)
        co_return refuseBriefingCopy(QStringLiteral("Tolvan could not read this card, so no briefing was copied."));
    if (!row->has_value())
        co_return refuseBriefingCopy(
            QStringLiteral("This card has been removed from the board, so no briefing was copied."));
    const Card card = **row;

    struct Gathered {
        CardTaskStatuses::Facts facts;
        std::optional<QString> folderPath;
    };
    auto gathering = inBackground(
        [gather = m_closures.gatherStatusFacts](const CardTask& forTask, const Card& ofCard) {
            Gathered gathered{gather(forTask, ofCard.bookmark, {}), std::nullopt};
            const CardResolution resolution = CardResolution::resolve(ofCard);
            if (resolution.locationURL)
                gathered.folderPath = resolution.locationURL->toLocalFile();
            return gathered;
        },
        task, card);
    const Gathered gathered = co_await std::move(gathering);
    if (!self)
        co_return BriefingCopy{};
    const CardTaskStatuses::Verdict verdict = CardTaskStatuses::verdict(gathered.facts);
    if (verdict.refusal)
        co_return refuseBriefingCopy(briefingRefusalText(*verdict.refusal));
    if (!gathered.folderPath)
        co_return refuseBriefingCopy(QStringLiteral(
            "Tolvan cannot reach this card's folder, so no briefing was copied. Its disk may not be connected, or the "
            "folder may have been deleted."));
    const auto markdown = CardBriefing::taskMarkdown(CardBriefing::TaskInput{card, *gathered.folderPath, task.name});
    if (const auto* unsafe = std::get_if<CardBriefing::UnsafeField>(&markdown))
        co_return refuseBriefingCopy(briefingHazardText(*unsafe));
    co_return BriefingCopy{true, std::get<QString>(markdown)};
}

// Links

QList<Link> CardDetailModel::attachableLinks() const {
    QSet<QString> attached;
    for (const Link& link : m_links)
        attached.insert(link.id);
    QList<Link> attachable;
    for (const Link& link : m_allLinks) {
        if (!attached.contains(link.id))
            attachable.append(link);
    }
    return attachable;
}

QCoro::Task<bool> CardDetailModel::finishLinkWrite(std::exception_ptr failure) {
    if (failure) {
        setErrorMessage(describeError(failure));
        co_return false;
    }
    const QPointer<CardDetailModel> self(this);
    auto reloading = reloadLinks();
    co_await std::move(reloading);
    if (!self)
        co_return true;
    setErrorMessage(std::nullopt);
    co_return true;
}

QCoro::Task<> CardDetailModel::attachLink(Link link) {
    if (!m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    auto writing = settle(database().write(&LinkRepository::attachLink, link.id, cardID));
    auto written = co_await std::move(writing);
    if (!self || !shows(cardID))
        co_return;
    auto finishing = finishLinkWrite(written.error());
    co_await std::move(finishing);
}

QCoro::Task<> CardDetailModel::detachLink(Link link) {
    if (!m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    auto writing = settle(database().write(&LinkRepository::detachLink, link.id, cardID));
    auto written = co_await std::move(writing);
    if (!self || !shows(cardID))
        co_return;
    auto finishing = finishLinkWrite(written.error());
    co_await std::move(finishing);
}

QCoro::Task<bool> CardDetailModel::addLink(QString label, QString address, std::optional<QString> notes) {
    if (!m_card)
        co_return false;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    auto adding = settle(database().writeIfChanged(&LinkRepository::addLink, label, address, notes));
    auto added = co_await std::move(adding);
    if (!self || !shows(cardID))
        co_return false;
    if (!added) {
        setErrorMessage(added.errorText());
        co_return false;
    }
    auto attaching = settle(database().write(&LinkRepository::attachLink, added->link.id, cardID));
    auto attached = co_await std::move(attaching);
    if (!self || !shows(cardID))
        co_return false;
    auto finishing = finishLinkWrite(attached.error());
    co_return co_await std::move(finishing);
}

QCoro::Task<bool> CardDetailModel::updateLink(Link link) {
    const QPointer<CardDetailModel> self(this);
    const std::optional<QString> began = m_card ? std::optional(m_card->id) : std::nullopt;
    auto writing = settle(database().write(&LinkRepository::updateLink, link));
    auto written = co_await std::move(writing);
    if (!self || (m_card ? std::optional(m_card->id) : std::nullopt) != began)
        co_return written.succeeded();
    auto finishing = finishLinkWrite(written.error());
    co_return co_await std::move(finishing);
}

QCoro::Task<> CardDetailModel::deleteLink(Link link) {
    const QPointer<CardDetailModel> self(this);
    const std::optional<QString> began = m_card ? std::optional(m_card->id) : std::nullopt;
    auto writing = settle(database().write(&LinkRepository::deleteLink, link.id));
    auto written = co_await std::move(writing);
    if (!self || (m_card ? std::optional(m_card->id) : std::nullopt) != began)
        co_return;
    auto finishing = finishLinkWrite(written.error());
    co_await std::move(finishing);
}

QCoro::Task<qint64> CardDetailModel::linkUsageCount(Link link) {
    auto counting = settle(database().run(&LinkRepository::linkUsageCount, link.id));
    auto counted = co_await std::move(counting);
    co_return counted ? *counted : 0;
}

bool CardDetailModel::moveLinkSelection(int offset) {
    if (m_links.isEmpty())
        return false;
    const auto it = m_selectedLinkID ? std::find_if(m_links.cbegin(), m_links.cend(),
                                                    [&](const Link& link) { return link.id == *m_selectedLinkID; })
                                     : m_links.cend();
    if (it == m_links.cend()) {
        setSelectedLinkID(offset < 1 ? m_links.last().id : m_links.first().id);
        return true;
    }
    const qsizetype target = (it - m_links.cbegin()) + offset;
    if (target < 0 || target >= m_links.size())
        return false;
    setSelectedLinkID(m_links.at(target).id);
    return true;
}

void CardDetailModel::openLink(const Link& link) {
    try {
        const LinkURL parsed = LinkURL::parse(link.url);
        m_workspace.open(parsed.url);
    } catch (...) {
        setErrorMessage(QStringLiteral("That link cannot be opened."));
    }
}

} // namespace tolvan
