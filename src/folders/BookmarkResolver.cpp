#include "folders/BookmarkResolver.h"

#include "base/DirectoryListing.h"
#include "folders/BookmarkData.h"
#include "folders/BookmarkError.h"
#include "folders/FileSystemError.h"
#include "folders/FileSystemFaults.h"
#include "folders/FileUrl.h"
#include "folders/NativePath.h"
#include "folders/Paths.h"
#include "folders/TrashLocations.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tolvan {

namespace {

// How much of the neighbourhood of a lost item is read before giving up: directories opened and entries read.
constexpr int kSearchDirectoryBudget = 64;
constexpr int kSearchEntryBudget = 16384;

QString malformedDescription() {
    return QStringLiteral("The bookmark data isn’t in the correct format.");
}
QString notMountedDescription() {
    return QStringLiteral("The volume that holds the item is not mounted.");
}
QString replacedDescription() {
    return QStringLiteral("The original folder can no longer be found, and a different folder now has its name.");
}

bool isPermissionError(int code) {
    return code == EACCES || code == EPERM;
}

// The identity a bookmark was made of.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<FileStatus::BirthTime> birthTime;

    // Inode numbers are reused once an item is deleted; the birth time tells a newcomer from the original where
    // both sides have one.
    bool matches(const FileStatus& status) const {
        if (status.device != device || status.inode != inode)
            return false;
        return !(birthTime && status.birthTime && *birthTime != *status.birthTime);
    }
};

// The bounded search for an item that left its path: by inode number among directory entries, confirmed by the
// full identity. Never leaves the item's volume, never follows a symbolic link, never triggers an automount.
class Neighbourhood {
public:
    explicit Neighbourhood(const Identity& identity)
        : m_identity(identity) {}

    // Looks among the direct children of a folder; collects the names of its subfolders on the same volume when
    // asked to.
    std::optional<QByteArray> searchChildren(const QByteArray& folder, QList<QByteArray>* subfolders = nullptr) {
        if (m_directoriesLeft <= 0 || m_entriesLeft <= 0)
            return std::nullopt;
        if (!isFolderOnVolume(folder, FileStatus::Links::follow))
            return std::nullopt;
        --m_directoriesLeft;
        DirectoryListing listing{FileDescriptor(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
        if (!listing.isOpen())
            return std::nullopt;
        std::optional<QByteArray> found;
        while (m_entriesLeft > 0) {
            const dirent* entry = listing.next();
            if (!entry)
                break;
            --m_entriesLeft;
            const char* name = entry->d_name;
            if (isDotOrDotDot(name))
                continue;
            const bool unknownType = entry->d_type == DT_UNKNOWN;
            if (entry->d_ino == m_identity.inode || unknownType) {
                FileStatus status;
                if (FileStatus::readAt(listing.fd(), folder, name, FileStatus::Links::noFollow, status) == 0) {
                    if (m_identity.matches(status)) {
                        found = paths::child(folder, QByteArray(name));
                        break;
                    }
                    if (subfolders && unknownType && status.isDirectory() && status.device == m_identity.device)
                        subfolders->append(paths::child(folder, QByteArray(name)));
                }
                continue;
            }
            if (subfolders && entry->d_type == DT_DIR)
                subfolders->append(paths::child(folder, QByteArray(name)));
        }
        return found;
    }

private:
    // A real folder (not an automount trigger or another volume's mount point) on the item's volume.
    bool isFolderOnVolume(const QByteArray& folder, FileStatus::Links links) const {
        FileStatus status;
        return FileStatus::read(folder, links, status) == 0 && status.isDirectory() &&
               status.device == m_identity.device;
    }

    Identity m_identity;
    int m_directoriesLeft = kSearchDirectoryBudget;
    int m_entriesLeft = kSearchEntryBudget;
};

// Where a renamed or moved item is looked for, nearest first: beside its old place, in the trash, one level up,
// in the folders beside its old parent (which finds it when that parent was renamed), and in the folders beside it.
std::optional<QByteArray> searchNeighbourhood(const BookmarkData& data, const Identity& identity) {
    Neighbourhood search(identity);
    const QByteArray parent = paths::parent(data.path);
    QList<QByteArray> besideItem;
    if (auto found = search.searchChildren(parent, &besideItem))
        return found;
    for (const QByteArray& trash : TrashLocations::current().itemFolders(data.volumeRoot)) {
        if (auto found = search.searchChildren(trash))
            return found;
    }
    if (parent == "/")
        return std::nullopt;
    QList<QByteArray> besideParent;
    if (auto found = search.searchChildren(paths::parent(parent), &besideParent))
        return found;
    for (const QByteArray& folder : std::as_const(besideParent)) {
        if (folder == parent)
            continue;
        if (auto found = search.searchChildren(folder))
            return found;
    }
    for (const QByteArray& folder : std::as_const(besideItem)) {
        if (auto found = search.searchChildren(folder))
            return found;
    }
    return std::nullopt;
}

// Whether the volume root recorded in a bookmark is a mounted volume now; its status is read into `status`.
// Returns nothing when that cannot be told (no permission to look).
std::optional<bool> isVolumeMounted(const QByteArray& root, FileStatus& status) {
    const int error = FileStatus::read(root, FileStatus::Links::noFollow, status);
    if (isPermissionError(error))
        return std::nullopt;
    if (error != 0 || !status.isDirectory())
        return false;
    if (status.isMountRoot)
        return *status.isMountRoot;
    FileStatus parent;
    if (FileStatus::read(paths::parent(root), FileStatus::Links::noFollow, parent) != 0)
        return std::nullopt;
    return parent.device != status.device || parent.inode == status.inode;
}

// Whether no byte has its high bit set, eight bytes at a time.
bool isAscii(QByteArrayView bytes) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    std::uint64_t bits = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        bits |= word;
    }
    for (; i < size; ++i)
        bits |= static_cast<unsigned char>(data[i]);
    return (bits & 0x8080808080808080ULL) == 0;
}

// Whether native (UTF-8) bytes read as exactly the text. ASCII, the usual case, is compared in place; anything
// else is decoded first, as a resolved path is.
bool readsAs(QByteArrayView bytes, const QString& text) {
    if (isAscii(bytes))
        return QLatin1StringView(bytes.data(), bytes.size()) == text;
    return QString::fromUtf8(bytes) == text;
}

QByteArray volumeRootOf(const QByteArray& path, std::uint64_t device) {
    QByteArray real = path;
    if (char* resolved = ::realpath(path.constData(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    QByteArray root = real;
    QByteArray current = real;
    while (true) {
        FileStatus status;
        if (FileStatus::read(current, FileStatus::Links::noFollow, status) != 0 || status.device != device)
            break;
        root = current;
        if (status.isMountRoot.value_or(false) || current == "/")
            break;
        const QByteArray up = paths::parent(current);
        if (up == current)
            break;
        current = up;
    }
    return root;
}

} // namespace

namespace {

// The bytes of a path whose text lost some of them (each byte that is no UTF-8 became U+FFFD); empty when the text
// holds the path.
QByteArray bytesIfLost(const QString& text, QByteArrayView bytes) {
    return text.contains(QChar::ReplacementCharacter) && !NativePath::isUtf8(bytes.toByteArray()) ? bytes.toByteArray()
                                                                                                  : QByteArray();
}

// The item left its path, or something else is there now: look for it by identity (see locate).
BookmarkResolver::Located locateElsewhere(const BookmarkData& data, Identity identity, int atPathError,
                                          const FileStatus& atPath) {
    using Located = BookmarkResolver::Located;
    const auto at = [&](const QByteArray& path, bool stale, std::optional<FileStatus> status) {
        const QString text = QFile::decodeName(path);
        return Located{text, stale, status, bytesIfLost(text, path)};
    };
    // Something is in the way of looking: the access checks that follow report it.
    if (isPermissionError(atPathError))
        return at(data.path, false, std::nullopt);

    if (data.volumeRoot != "/") {
        FileStatus volume;
        const std::optional<bool> mounted = isVolumeMounted(data.volumeRoot, volume);
        if (mounted == false)
            throw BookmarkError::couldNotResolve(notMountedDescription());
        // A volume mounted again can come back under another device number.
        if (mounted && volume.device != identity.device) {
            identity.device = volume.device;
            if (atPathError == 0 && identity.matches(atPath))
                return at(data.path, true, atPath);
        }
    }

    if (data.isFolder) {
        if (auto found = searchNeighbourhood(data, identity))
            return at(*found, true, std::nullopt);
        if (atPathError == 0) {
            if (atPath.isDirectory())
                throw BookmarkError::couldNotResolve(replacedDescription());
            // A file took the folder's place: the location stays, and the access checks say what is there.
            return at(data.path, false, atPath);
        }
        return at(data.path, false, std::nullopt);
    }

    // A file replaced at its path (as editors save) is the bookmarked file; it takes on the new identity.
    if (atPathError == 0)
        return at(data.path, !atPath.isDirectory(), atPath);
    if (auto found = searchNeighbourhood(data, identity))
        return at(*found, true, std::nullopt);
    return at(data.path, false, std::nullopt);
}

} // namespace

BookmarkResolver::Located BookmarkResolver::locate(const QByteArray& bytes, const QString& knownPath) {
    const std::optional<BookmarkData::View> view = BookmarkData::parse(bytes);
    if (!view)
        throw BookmarkError::couldNotResolve(malformedDescription());
    const Identity identity{view->device, view->inode, view->birthTime};

    // The usual case, read without copying the bookmark: the item is where it was.
    char path[BookmarkData::maximumPathLength + 1];
    std::memcpy(path, view->path.data(), static_cast<size_t>(view->path.size()));
    path[view->path.size()] = '\0';
    FileStatus atPath;
    const int atPathError = FileStatus::read(path, FileStatus::Links::follow, atPath);
    if (atPathError == 0 && identity.matches(atPath)) {
        const bool stale = view->version < BookmarkData::currentVersion;
        if (!knownPath.isEmpty() && readsAs(view->path, knownPath))
            return {knownPath, stale, atPath, bytesIfLost(knownPath, view->path)};
        QString text = QString::fromUtf8(view->path);
        QByteArray native = bytesIfLost(text, view->path);
        return {std::move(text), stale, atPath, std::move(native)};
    }

    return locateElsewhere(*BookmarkData::decode(bytes), identity, atPathError, atPath);
}

QByteArray BookmarkResolver::makeBookmark(const QByteArray& path) {
    FileStatus status;
    if (const int error = FileStatus::read(path, FileStatus::Links::follow, status); error != 0)
        throw BookmarkError::couldNotCreate(QFile::decodeName(path),
                                            FileSystemError(error, QFile::decodeName(path)).description());
    BookmarkData data;
    data.path = path;
    data.device = status.device;
    data.inode = status.inode;
    data.birthTime = status.birthTime;
    data.isFolder = status.isDirectory();
    data.volumeRoot = volumeRootOf(path, status.device);
    return data.encode();
}

BookmarkResolver::Resolved BookmarkResolver::resolve(const QByteArray& bytes, const QString& knownPath) {
    Resolved result;
    result.location = locate(bytes, knownPath);
    const QByteArray& native = result.location.nativePath;
    result.bookmark.url = native.isEmpty() ? fileUrl(result.location.path) : NativePath::fileUrl(native);
    if (result.location.stale) {
        const auto backend = SecurityScopedBookmark::accessBackend();
        const bool granted = backend->startAccessing(result.bookmark.url);
        try {
            result.bookmark.refreshedData =
                makeBookmark(native.isEmpty() ? QFile::encodeName(result.location.path) : native);
        } catch (const BookmarkError&) {
            // The stale bookmark stays stored until a later resolution refreshes it.
        }
        if (granted)
            backend->stopAccessing(result.bookmark.url);
    }
    return result;
}

std::optional<SecurityScopedBookmark::AccessProblem>
BookmarkResolver::accessProblem(const QString& location, const std::optional<FileStatus>& status, bool expectsFolder) {
    using Problem = SecurityScopedBookmark::AccessProblem;
    FileStatus followed;
    bool exists = status.has_value();
    QByteArray path;
    if (exists) {
        followed = *status;
    } else {
        path = QFile::encodeName(location);
        exists = FileStatus::read(path, FileStatus::Links::follow, followed) == 0;
    }
    if (exists) {
        if (expectsFolder == followed.isDirectory())
            return std::nullopt;
        return Problem::unreachable(expectsFolder ? SecurityScopedBookmark::fileInsteadOfFolderReason()
                                                  : SecurityScopedBookmark::folderInsteadOfFileReason());
    }
    FileStatus item;
    const int error = FileStatus::read(path, FileStatus::Links::noFollow, item);
    if (error == 0)
        return std::nullopt; // for example a symbolic link whose target is gone
    if (isPermissionError(error))
        return Problem::unreachable(SecurityScopedBookmark::permissionReason());
    return Problem::missing();
}

} // namespace tolvan
