// Drops on the board's columns: cards moved to a slot (and the lane's project), folders added as cards, loose files
// held until their folder is picked again.
#include "board/BoardModel.h"

#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "folders/FileUrl.h"
#include "folders/NativePath.h"
#include "folders/Paths.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "timing/TimerModel.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace tolvan {

// Gives back a plain local file URL, or nothing for another scheme, a host, a query or a fragment.
// A path that would need tidying, beyond its trailing slashes, is refused and not corrected.
std::optional<QUrl> BoardModel::checkedLocation(const QUrl& location) {
    if (!location.isValid() || location.scheme() != QLatin1String("file") || !location.host().isEmpty() ||
        location.hasQuery() || location.hasFragment())
        return std::nullopt;
    // Decoded fully, so the tests below see an escaped NUL as the character it stands for.
    QString path = location.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/') || path.contains(QChar(u'\0')))
        return std::nullopt;
    // Has to come before the comparison, since cleanPath drops a trailing slash too: /a/b/ becomes
    // /a/b and passes, while /a//b and /a/../b differ from their clean forms and are refused.
    path = paths::withoutTrailingSlashes(path);
    if (QDir::cleanPath(path) != path)
        return std::nullopt;
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    if (std::any_of(components.cbegin(), components.cend(),
                    [](const QString& c) { return c == QLatin1String(".") || c == QLatin1String(".."); }))
        return std::nullopt;
    // A name that is not UTF-8 keeps its bytes, which the decoded text has lost.
    if (const QByteArray native = NativePath::of(location); !NativePath::isUtf8(native))
        return NativePath::fileUrl(paths::withoutTrailingSlashes(native));
    return fileUrl(path);
}

// Puts back a failure from earlier in the drop, but a newer message already in the banner wins.
void BoardModel::restoreFailure(const std::optional<QString>& lastFailure) {
    if (lastFailure && !m_errorMessage)
        setErrorMessage(lastFailure);
}

// Takes the cards one after another, moving each and then giving it the lane's project, and hands
// the locations to acceptDroppedURLs at the end. A card that fails is noted in lastFailure and the
// rest still go on. Items that cannot be loaded end the drop without a message.
QCoro::Task<> BoardModel::handleDrop(QCoro::Task<DroppedItems> loading, CardStatus status, qint64 slot,
                                     ProjectFilter lane) {
    const RequestGuard guard(this);
    auto loadingItems = settle(std::move(loading));
    const auto loaded = co_await std::move(loadingItems);
    if (!guard || !loaded)
        co_return;
    const DroppedItems& items = *loaded;
    if (items.cardIDs.isEmpty() && items.locations.isEmpty())
        co_return;

    // One index for every card of the drop, from the board as it was when the drop arrived.
    const qint64 index = columnIndex(slot, status, lane);
    const std::shared_ptr<Database> database = m_services.database;
    std::optional<QString> lastFailure;
    for (const QString& cardID : items.cardIDs) {
        auto moving = settle(database->write(&CardRepository::moveCard, cardID, status, index, m_timer.now()));
        const auto moved = co_await std::move(moving);
        if (!guard)
            co_return;
        if (!moved) {
            // The card did not move: it takes no project from the lane either.
            lastFailure = moved.errorText();
            setErrorMessage(lastFailure);
            continue;
        }
        auto reloading = reload();
        co_await std::move(reloading);
        if (!guard)
            co_return;
        // A lane for any project says nothing about the card's project, so it stays as it was.
        if (lane.kind() == ProjectFilter::Kind::any)
            continue;
        // A lane that is neither any nor one project gives an empty optional, so the card is
        // written with no project.
        const std::optional<QString> projectID =
            lane.kind() == ProjectFilter::Kind::project ? std::optional(lane.projectID()) : std::nullopt;
        auto assigning = settle(database->write(&CardRepository::setProject, cardID, projectID));
        const auto assigned = co_await std::move(assigning);
        if (!guard)
            co_return;
        if (!assigned) {
            lastFailure = assigned.errorText();
            setErrorMessage(lastFailure);
            continue;
        }
        auto reloadingProject = reload();
        co_await std::move(reloadingProject);
        if (!guard)
            co_return;
    }
    // A later card's reload has cleared the banner: the failure is shown again once the drop's loads are done.
    restoreFailure(lastFailure);
    if (!items.locations.isEmpty()) {
        auto accepting = acceptDroppedURLs(items.locations);
        co_await std::move(accepting);
        if (!guard)
            co_return;
        restoreFailure(lastFailure);
    }
}

// Splits the dropped items: folders are added to the board first, loose files are grouped by
// parent folder and held as pending drops. Locations that checkedLocation refuses or that do not
// exist are passed over.
QCoro::Task<> BoardModel::acceptDroppedURLs(QList<QUrl> locations) {
    const RequestGuard guard(this);
    QList<QUrl> folders;
    QMap<QString, QStringList> filesByParent;
    for (const QUrl& dropped : locations) {
        const std::optional<QUrl> location = checkedLocation(dropped);
        if (!location)
            continue;
        const QString path = location->toLocalFile();
        const QFileInfo item(path);
        if (!item.exists())
            continue;
        if (item.isDir()) {
            folders.append(*location);
            continue;
        }
        filesByParent[paths::parent(path)].append(paths::lastComponent(path));
    }
    if (!folders.isEmpty()) {
        auto adding = addFolders(folders);
        co_await std::move(adding);
        if (!guard)
            co_return;
    }
    // A drop without loose files leaves earlier pending drops as they are.
    if (filesByParent.isEmpty())
        co_return;
    QList<PendingFileDrop> drops;
    for (auto it = filesByParent.begin(); it != filesByParent.end(); ++it) {
        QStringList names = it.value();
        // Compared in composed form, so an é stored as one character or as e plus an accent sorts
        // in the same place; otherwise one would land after z and the other before f. The names
        // themselves are not changed.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.normalized(QString::NormalizationForm_C) < b.normalized(QString::NormalizationForm_C);
        });
        drops.append(PendingFileDrop{fileUrl(it.key()), names});
    }
    setPendingFileDrops(std::move(drops));
}

// True means the project was written, even if the load after it failed, as that result is not
// read. A guard that fails during the write gives false whatever the write did.
QCoro::Task<bool> BoardModel::setProject(std::optional<QString> projectID, QString cardID) {
    const RequestGuard guard(this);
    const std::shared_ptr<Database> database = m_services.database;
    auto writing = settle(database->write(&CardRepository::setProject, cardID, projectID));
    const auto written = co_await std::move(writing);
    if (!guard)
        co_return false;
    if (!written) {
        setErrorMessage(written.errorText());
        co_return false;
    }
    auto reloading = reload();
    co_await std::move(reloading);
    co_return true;
}

} // namespace tolvan
