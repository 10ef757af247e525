// Loose files dropped on the board: their folder is picked again, added as a card, and the files become its key
// files.
#include "board/BoardModel.h"

#include "base/DescribedError.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "base/Text.h"
#include "folders/FileUrl.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/KeyFileRepository.h"

#include <QDir>
#include <QFileInfo>

namespace tolvan {

namespace {

// A dropped file's name as one path component: never empty, ".", "..", or holding "/" or NUL.
bool isSingleComponent(const QString& name) {
    // Each refused name would break the join in addKeyFiles: ".." would climb to the folder's
    // parent, and a name like "a/b" would reach past the folder's own entries.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(QChar(u'\0'));
}

// A folder location in one standard form for comparing: its absolute path cleaned of "." and ".." and of
// doubled and trailing "/".
QString standardizedPath(const QUrl& location) {
    // Decoding comes first, so "/a/my%20docs/" and "/a/./my docs" both become "/a/my docs". The
    // comparison is of text alone: links are not followed and letter case counts.
    return QDir::cleanPath(location.path(QUrl::FullyDecoded));
}

// The bottom key of the card's key files and the insert, in one job.
void appendChecklistItem(SQLiteConnection& connection, ChecklistItem item) {
    item.sortOrder = KeyFileRepository::maxChecklistSortOrder(connection, item.cardID);
    KeyFileRepository::insertChecklistItem(connection, item);
}

} // namespace

// The count in the message is of all dropped names. addKeyFiles may skip some of them later, so
// fewer rows can be written than the panel announces.
BoardModel::DropFolderPanel BoardModel::dropFolderPanel(const PendingFileDrop& drop) {
    return DropFolderPanel{QStringLiteral("Add"),
                           QStringLiteral("Add ") + text::quotedName(paths::lastComponent(drop.folder)) +
                               QStringLiteral(" to the board. ") + QString::number(drop.fileNames.size()) +
                               QStringLiteral(" dropped file(s) will be added to its key files."),
                           drop.folder};
}

QCoro::Task<> BoardModel::choosePendingDropFolders() {
    const RequestGuard guard(this);
    // The list is copied and the member emptied before the first wait. A second call while a panel
    // is open therefore does not ask for the same folders again, and drops that arrive meanwhile
    // stay queued for a later call.
    const QList<PendingFileDrop> drops = m_pendingFileDrops;
    setPendingFileDrops({});
    std::optional<QString> lastFailure;
    for (const PendingFileDrop& drop : drops) {
        if (!m_dropFolderPicker)
            continue;
        auto picking = m_dropFolderPicker(dropFolderPanel(drop));
        const std::optional<QUrl> picked = co_await std::move(picking);
        if (!guard)
            co_return;
        // A cancelled panel gives up this drop only; the loop goes on with the next one.
        if (!picked)
            continue;
        auto adding = addDroppedFolder(*picked, drop.fileNames);
        const std::optional<QString> failure = co_await std::move(adding);
        if (!guard)
            co_return;
        // A later failure replaces an earlier one, but a later success does not erase it.
        if (failure)
            lastFailure = failure;
    }
    // One reload serves all drops, and it also runs when no folder was picked.
    auto reloading = reload();
    co_await std::move(reloading);
    if (!guard)
        co_return;
    // The reload clears the banner it finds; a failure of this run is shown again after it.
    restoreFailure(lastFailure);
}

QCoro::Task<std::optional<QString>> BoardModel::addDroppedFolder(QUrl folder, QStringList fileNames) {
    const RequestGuard guard(this);
    std::optional<QString> failure;
    // addFolders returns no result, so its failure is read from the error banner. Counting writes
    // instead of comparing texts also notices the same message written twice, and the second test
    // below leaves out a write that only cleared the banner.
    const qint64 writesBefore = m_errorMessageWrites;
    auto adding = addFolders({folder});
    co_await std::move(adding);
    if (!guard)
        co_return failure;
    if (m_errorMessageWrites != writesBefore && m_errorMessage)
        failure = m_errorMessage;

    // A failure of addFolders does not end the work here: the folder may already have a card, and
    // that card can still take the files.
    const std::optional<QUrl> location = checkedLocation(folder);
    if (!location)
        co_return failure;
    std::optional<Card> card;
    for (const Card& candidate : m_picture.cards()) {
        if (cardHasFolder(candidate, *location)) {
            // The card is copied because the waits below let a reload replace the picture's cards.
            card = candidate;
            break;
        }
    }
    if (!card)
        co_return failure;

    auto keying = addKeyFiles(fileNames, *location, *card);
    const KeyFilesAdded added = co_await std::move(keying);
    if (!guard)
        co_return failure;
    if (added.lastFailure)
        failure = added.lastFailure;
    // With nothing written there is no addition to announce, so the card is not read again.
    if (added.written < 1)
        co_return failure;

    const std::shared_ptr<Database> database = m_services.database;
    // The copy of the card may be out of date by now, so its archived state comes from the store.
    // The result has two levels: a failed read, and a read that found no row, for which no notice
    // is shown.
    auto reading = settle(database->run(&CardRepository::card, card->id));
    const auto reread = co_await std::move(reading);
    if (!guard)
        co_return failure;
    if (!reread) {
        failure = reread.errorText();
        setErrorMessage(failure);
    } else if (*reread && (*reread)->isArchived()) {
        showNotice(QStringLiteral("Added to an archived card. It is under Archived."));
    }
    co_return failure;
}

// Only a folder that was resolved as available can match. A card whose folder is missing, or that
// has no resolution yet, counts as not having it.
bool BoardModel::cardHasFolder(const Card& card, const QUrl& folder) const {
    const auto found = m_picture.resolutions().constFind(card.id);
    if (found == m_picture.resolutions().cend() || found->availability != CardResolution::Availability::available ||
        !found->locationURL)
        return false;
    return standardizedPath(*found->locationURL) == standardizedPath(folder);
}

QCoro::Task<BoardModel::KeyFilesAdded> BoardModel::addKeyFiles(QStringList names, QUrl folder, Card card) {
    const RequestGuard guard(this);
    const std::shared_ptr<Database> database = m_services.database;
    const QString folderPath = paths::withoutTrailingSlashes(folder.path(QUrl::FullyDecoded));
    KeyFilesAdded added;
    for (const QString& name : names) {
        // A name that is not one component names nothing inside the folder.
        if (!isSingleComponent(name))
            continue;
        const QString path = paths::child(folderPath, name);
        // The picked folder may differ from the one the files were dropped from, and a file may be
        // gone by now. Such a name is passed over without counting as a failure.
        if (!QFileInfo::exists(path))
            continue;
        const QUrl location = fileUrl(path);
        std::optional<QString> failure;
        QByteArray bookmark;
        // The scoped access ends with this block, so it covers the making of the bookmark and is
        // not held across the database wait below.
        try {
            const SecurityScopedBookmark::ScopedAccess access(location);
            bookmark = SecurityScopedBookmark::create(location);
        } catch (...) {
            failure = describeError(std::current_exception());
        }
        if (!failure) {
            const ChecklistItem item{text::newIdentifier(), card.id, bookmark, name, false, false, 0};
            auto inserting = settle(database->write(&appendChecklistItem, item));
            const auto inserted = co_await std::move(inserting);
            if (!guard)
                co_return added;
            if (inserted)
                ++added.written;
            else
                failure = inserted.errorText();
        }
        // A failure belongs to one name and the loop goes on. With three names of which the second
        // fails, written ends at 2 and lastFailure names the second.
        if (failure) {
            added.lastFailure = name + QStringLiteral(": ") + *failure;
            setErrorMessage(added.lastFailure);
        }
    }
    co_return added;
}

} // namespace tolvan
