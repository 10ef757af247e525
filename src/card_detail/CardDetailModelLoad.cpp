// Loading a card into the card detail model, and refreshing it.
#include "card_detail/CardDetailModel.h"

#include "base/DescribedError.h"
#include "base/InBackground.h"
#include "base/PostedTask.h"
#include "card_detail/CardDetailModelSteps.h"
#include "folders/FileSystemError.h"
#include "store/CardRepository.h"
#include "store/KeyFileRepository.h"
#include "store/LinkRepository.h"
#include "store/TaskStatusRepository.h"
#include "store/TimeSessionRepository.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cerrno>

namespace tolvan {

namespace {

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
    // With 9 stored and 12 now, 3 are new. With 12 stored and 9 now the result is 0, not -3. A
    // card with no stored count also gives 0, so its first listing does not mark every file as
    // new.
    return lastSeen && *lastSeen < count ? count - *lastSeen : 0;
}

} // namespace

CardDetailModel::CardRows CardDetailModel::readRows(SQLiteConnection& connection, const QString& cardID) {
    // In this order: the first read that fails ends the job.
    CardRows rows;
    rows.items = KeyFileRepository::checklistItems(connection, cardID);
    rows.sessions = TimeSessionRepository::sessions(connection, cardID);
    rows.links = readLinkLists(connection, cardID);
    return rows;
}

// Both lists are read together because attachableLinks subtracts one from the other; lists from
// different moments could offer a link that is already attached.
CardDetailModel::LinkLists CardDetailModel::readLinkLists(SQLiteConnection& connection, const QString& cardID) {
    LinkLists lists;
    lists.card = LinkRepository::cardLinks(connection, cardID);
    lists.all = LinkRepository::allLinks(connection);
    return lists;
}

// Works in stages: the card's row, its folder, the database rows, the folder's contents, then the
// check for missing key files. A card whose folder does not resolve still shows its key files,
// sessions and links.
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
    // A failed read or a missing row falls back to the card passed in, so the load goes on either
    // way.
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

    // No await falls between here and the observation below, so the one guard check above covers
    // all of these setters.
    setDidFindFolderUnreadable(!folder);
    showCard(current);
    setFolderURL(folder);
    // With a folder this clears whatever message was left from before.
    setErrorMessage(folder ? std::nullopt : resolutionFailure);
    setSelectedItemID(std::nullopt);
    holdFolder(folder);
    // Made on the first load that gets this far and kept for later ones, so loading more cards
    // does not add more observers.
    if (!m_observation)
        m_observation = m_services.notifier.observe(this, [this] { changeNoticeArrived(); });

    // From here on the load also ends when the model shows another card.
    const StepGuard shown(guard, cardID);
    auto rowsReading = reread(shown, &CardDetailModel::readRows, &CardDetailModel::setRows);
    const Step rows = co_await std::move(rowsReading);
    // Superseded and failed differ. A superseded load leaves the model alone, since it now belongs
    // to something newer. A failed read empties the lists, so rows of the previous card do not
    // stay under this one.
    if (rows == Step::superseded)
        co_return;
    if (rows == Step::failed)
        setRows({});

    if (!folder) {
        setEntries({});
        setTasks({});
        setNewFileCount(0);
        setIsLoading(false);
        co_return;
    }
    auto folderLoading = loadFolder(shown, *folder, current, false);
    const Settled<void> folderLoaded = co_await std::move(folderLoading);
    if (!shown)
        co_return;
    // Failing to store the file count also ends here, after loadFolder has already set the
    // entries, so they are emptied again along with the tasks.
    if (folderLoaded.failed()) {
        setEntries({});
        setTasks({});
        setNewFileCount(0);
        setDidFindFolderUnreadable(true);
        setErrorMessage(folderAccessText(folderLoaded.error(), *folder));
    }

    auto syncing = syncMissingKeyFiles();
    co_await std::move(syncing);
    // Checked before the loading flag is cleared, because a newer load has set that flag for
    // itself.
    if (!guard)
        co_return;
    setIsLoading(false);
}

void CardDetailModel::holdFolder(const std::optional<QUrl>& folder) {
    // The new access and watch are taken before the old ones are given up.
    m_access = folder ? std::make_unique<SecurityScopedBookmark::ScopedAccess>(*folder) : nullptr;
    if (!folder) {
        m_folderWatch.reset();
        return;
    }
    // The watcher calls from its own thread; the call hops to the main thread and is dropped once the model is gone
    // (the watch, which the model owns, stops before the model goes).
    m_folderWatch = m_closures.watchFolder(*folder, [this] {
        QMetaObject::invokeMethod(
            this, [this] { folderDidChange(); }, Qt::QueuedConnection);
    });
}

// The tasks and the copied mark belong to one card, so they are dropped only when the id changes.
// Showing a newer row of the same card keeps both. The comparison needs the old m_card, so setCard
// comes last.
void CardDetailModel::showCard(const Card& card) {
    if (!m_card || m_card->id != card.id) {
        setTasks({});
        setTaskBriefingCopied(std::nullopt);
    }
    setCard(card);
}

// Success is also returned when the card or folder changed during a wait, so a caller has to check
// its own guard before going on. Only a failed listing or a failed store of the count comes back
// as failure.
QCoro::Task<Settled<void>> CardDetailModel::loadFolder(StepGuard guard, QUrl folder, Card card, bool isRefresh) {
    const auto onFolder = [&] { return guard && m_folderURL == folder; };
    auto listing = settle(listFolder(folder, card.id));
    auto listed = co_await std::move(listing);
    if (!onFolder())
        co_return Settled<void>::success();
    if (!listed)
        co_return Settled<void>::failure(listed.error());
    const QList<FolderEntry> entries = *listed;
    setEntries(entries);
    const qint64 count = fileCount(entries);
    // Compared with the count in the row the caller passed, before the new count is stored. If 9
    // was stored and 12 are found, 3 show as new; the store then makes 12 the base for the next
    // comparison.
    setNewFileCount(arrivedSince(card.lastSeenFileCount, count));

    auto storing = settle(database().run(&CardRepository::setLastSeenFileCount, card.id, count));
    auto stored = co_await std::move(storing);
    if (!onFolder())
        co_return Settled<void>::success();
    if (!stored)
        co_return stored;
    // A refresh shows the new row only once the listing and the store have worked. A load has
    // already shown its card by now.
    if (isRefresh)
        showCard(card);
    auto tasksLoading = loadTasks(entries, card.id, !isRefresh);
    co_await std::move(tasksLoading);
    co_return Settled<void>::success();
}

QCoro::Task<QList<FolderEntry>> CardDetailModel::listFolder(QUrl folder, QString cardID) {
    const QPointer<CardDetailModel> self(this);
    auto listing = settle(inBackground(&FolderEntry::list, folder));
    auto listed = co_await std::move(listing);
    // The flag describes the folder on show, so a listing that finishes after the card or folder
    // changed must not set it.
    if (self && shows(cardID) && m_folderURL == folder)
        setDidFindFolderUnreadable(listed.failed());
    // A failed listing is thrown again here, which is why the callers wrap this in settle.
    co_return std::move(listed).value();
}

QCoro::Task<> CardDetailModel::loadTasks(QList<FolderEntry> entries, QString cardID, bool reportFailure) {
    const QPointer<CardDetailModel> self(this);
    for (;;) {
        // Taken before the rows are read. If it is 4 here and 5 once the list is built, the rows
        // may be older than that write, and showing them could undo a status just set.
        const qint64 revision = m_statusRevision;
        auto rowsReading = settle(database().run(&TaskStatusRepository::taskStatuses, cardID));
        auto rows = co_await std::move(rowsReading);
        if (!self)
            co_return;
        const bool rowsRead = rows.succeeded();
        // Without the rows the tasks are still built from the entries, with no stored statuses.
        auto building = inBackground(m_closures.readTaskList, entries, rowsRead ? *rows : QList<TaskStatusRecord>());
        QList<CardTask> fresh = co_await std::move(building);
        if (!self || !shows(cardID))
            co_return;
        if (m_statusRevision != revision)
            continue; // a status write committed meanwhile: read the rows again
        if (rowsRead) {
            setTasks(std::move(fresh));
        } else {
            // An earlier message is kept, since it may explain more. A refresh passes false and
            // stays quiet.
            if (reportFailure && !m_errorMessage)
                setErrorMessage(statusesUnreadableText());
            // The fresh tasks lack their stored statuses here, so those already on show are
            // carried over instead of being lost.
            setTasks(CardTaskStatuses::keepingShownStatuses(m_tasks, std::move(fresh)));
        }
        m_shownStatusesWereRead = rowsRead;
        co_return;
    }
}

QString CardDetailModel::folderAccessText(const std::exception_ptr& failure, const QUrl& folder) {
    // Cleaning the path drops a trailing slash, without which the file name would be empty:
    // "/a/Reports/" gives "Reports".
    const QString name = card_detail::quoted(QFileInfo(QDir::cleanPath(folder.toLocalFile())).fileName());
    if (const auto error = exceptionAs<FileSystemError>(failure)) {
        switch (error->code()) {
        case ENOENT:
        // ENOTDIR means that part of the path is no longer a folder, so it gets the same sentence
        // as a folder that is gone.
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

void CardDetailModel::applicationDidBecomeActive() {
    postTask(this, [this] { return refresh(); });
}

// Reads the card and folder again without the loading flag, an error message or a new folder
// watch. It needs a folder already resolved by load, and ends if the card or folder changes
// meanwhile.
QCoro::Task<> CardDetailModel::refresh() {
    if (!m_card || !m_folderURL)
        co_return;
    const StepGuard guard(this);
    const QUrl folder = *m_folderURL;
    const auto onFolder = [&] { return guard && m_folderURL == folder; };
    Card current = *m_card;

    auto reading = settle(database().run(&CardRepository::card, current.id));
    auto row = co_await std::move(reading);
    if (!onFolder())
        co_return;
    if (row && row->has_value())
        current = **row;

    auto folderLoading = loadFolder(guard, folder, current, true);
    const Settled<void> folderLoaded = co_await std::move(folderLoading);
    if (folderLoaded.failed() || !onFolder())
        co_return;
    auto syncing = syncMissingKeyFiles();
    co_await std::move(syncing);
}

} // namespace tolvan
