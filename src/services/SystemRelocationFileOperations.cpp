#include "folders/DescriptorTree.h"
#include "folders/FileUrl.h"
#include "folders/NativePath.h"
#include "folders/PackageExtensions.h"
#include "folders/Paths.h"
#include "platform/Trash.h"
#include "services/RelocationError.h"
#include "services/RelocationFileOperations.h"

#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tolvan {

namespace {

namespace Tree = DescriptorTree;

constexpr double kStaleSeconds = 120.0;

[[noreturn]] void throwErrno(int code) {
    throw RelocationError::posix(code);
}

QByteArray nativePath(const QUrl& url) {
    return NativePath::of(url);
}

QString nameOf(const QByteArray& path) {
    return QFile::decodeName(paths::lastComponent(path));
}

// An item (a staging entry or a destination name) already at a target is the named "file exists" error.
[[noreturn]] void throwCreateError(int code, const QByteArray& target) {
    if (code == EEXIST)
        throw RelocationError::cocoa(RelocationError::fileWriteFileExists, nameOf(target));
    throwErrno(code);
}

// Runs file work on the descriptor tree and throws its failures as the runner's errors: a failing call's errno, an
// item already at a target by its name, a source that changed while it was copied.
template <typename Work> decltype(auto) asRelocationWork(Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const TargetExistsError& error) {
        throw RelocationError::cocoa(RelocationError::fileWriteFileExists, nameOf(error.target()));
    } catch (const SourceChangedError&) {
        throw SourceChanged();
    } catch (const SystemError& error) {
        throwErrno(error.code());
    }
}

SourceIdentity identityOf(const struct stat& status) {
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
            status.st_mtim.tv_sec,        status.st_mtim.tv_nsec,       status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

} // namespace

bool isRelocationStagingName(QStringView name) {
    const QStringView prefix(relocationStagingPrefix);
    if (name.size() != prefix.size() + 36 || !name.startsWith(prefix))
        return false;
    const QStringView uuid = name.sliced(prefix.size());
    for (qsizetype i = 0; i < uuid.size(); ++i) {
        const char16_t c = uuid[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

SystemRelocationFileOperations::SystemRelocationFileOperations()
    : m_trash(Trash::system()) {}

SystemRelocationFileOperations::SystemRelocationFileOperations(Trash& trash)
    : m_trash(trash) {}

void SystemRelocationFileOperations::downloadIfNeeded(const QUrl&) {
    // No cloud items on this system: every item is current.
}

std::int64_t SystemRelocationFileOperations::byteSize(const QUrl& item) {
    const QByteArray path = nativePath(item);
    asRelocationWork([&] { Tree::checkFault(path); });
    struct statx status {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE, &status) !=
        0)
        throwErrno(errno);
    if (!S_ISDIR(status.stx_mode))
        return std::int64_t(status.stx_size);
    FileDescriptor folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder.isOpen() ? Tree::regularBytesBelow(folder.get()) : 0;
}

void SystemRelocationFileOperations::coordinatedRead(const QUrl& item, const Action& action) {
    action(item);
}

void SystemRelocationFileOperations::coordinatedDeletion(const QUrl& item, const Action& action) {
    action(item);
}

SourceIdentity SystemRelocationFileOperations::copyItem(const QUrl& from, const QUrl& to) {
    const QByteArray fromPath = nativePath(from);
    const QByteArray toPath = nativePath(to);
    return asRelocationWork([&] {
        Tree::checkFault(fromPath);
        Tree::checkFault(toPath);
        struct stat status {};
        const FileDescriptor source = Tree::openSource(AT_FDCWD, fromPath.constData(), status);
        if (S_ISREG(status.st_mode)) {
            Tree::copyOpenFile(source, status, fromPath, AT_FDCWD, toPath, toPath.constData());
            return identityOf(status);
        }
        if (!S_ISDIR(status.st_mode))
            throwErrno(EINVAL);
        // A folder is copied only as the package it was planned as.
        if (!PackageExtensions::packageExtension(nameOf(fromPath)))
            throwErrno(EISDIR);
        if (::mkdir(toPath.constData(), 0700) != 0)
            throwCreateError(errno, toPath);
        FileDescriptor target = Tree::openDirectoryAt(AT_FDCWD, toPath.constData());
        Tree::copyTree(source.get(), fromPath, target.get(), toPath);
        Tree::checkUnchanged(source.get(), fromPath, status);
        Tree::copyMetadata(source.get(), target.get(), status);
        return identityOf(status);
    });
}

void SystemRelocationFileOperations::moveItem(const QUrl& from, const QUrl& to) {
    const QByteArray fromPath = nativePath(from);
    const QByteArray toPath = nativePath(to);
    asRelocationWork([&] {
        Tree::checkFault(fromPath);
        Tree::checkFault(toPath);
    });
    if (::renameat2(AT_FDCWD, fromPath.constData(), AT_FDCWD, toPath.constData(), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        throwCreateError(error, toPath);
    // A file system without the no-replace rename: a file is linked under the new name (which never replaces)
    // and its old name removed; a package cannot be renamed safely there.
    const struct stat status = asRelocationWork([&] { return Tree::lstatAt(AT_FDCWD, fromPath.constData()); });
    if (!S_ISREG(status.st_mode))
        throwErrno(error);
    if (::link(fromPath.constData(), toPath.constData()) != 0)
        throwCreateError(errno, toPath);
    if (::unlink(fromPath.constData()) != 0)
        throwErrno(errno);
}

std::optional<QUrl> SystemRelocationFileOperations::trashItem(const QUrl& item, const SourceIdentity& copied) {
    const QByteArray path = nativePath(item);
    const struct stat status = asRelocationWork([&] {
        Tree::checkFault(path);
        return Tree::lstatAt(AT_FDCWD, path.constData());
    });
    // Only the very file that was copied, unchanged since: a file saved over it (a new one renamed into its
    // place) or written to after the copy stays where it is.
    if (identityOf(status) != copied)
        throw SourceReplaced();
    std::optional<QString> trashed;
    try {
        trashed = m_trash.moveToTrash(item.toLocalFile());
    } catch (const TrashError& error) {
        throw RelocationError(RelocationError::fileDomain(), RelocationError::fileWriteNoPermission,
                              error.description());
    }
    if (!trashed)
        return std::nullopt;
    return fileUrl(*trashed);
}

void SystemRelocationFileOperations::removeStagingEntry(const QUrl& item) {
    const QByteArray path = nativePath(item);
    const QString name = nameOf(path);
    if (!isRelocationStagingName(name))
        throw RelocationError::cocoa(RelocationError::fileWriteNoPermission, name);
    asRelocationWork([&] { Tree::checkFault(path); });
    FileDescriptor folder(::open(paths::parent(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return; // the destination itself is gone: nothing was staged in it, nothing remains
        throwErrno(errno);
    }
    struct stat status {};
    const QByteArray entry = paths::lastComponent(path);
    if (::fstatat(folder.get(), entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return; // nothing was staged (the copy failed before it made anything)
        throwErrno(errno);
    }
    asRelocationWork([&] { Tree::removeAt(folder.get(), path, entry.constData()); });
}

QList<QUrl> SystemRelocationFileOperations::staleStagingEntries(const QUrl& folderUrl) {
    const QByteArray path = nativePath(folderUrl);
    FileDescriptor folder;
    const std::vector<QByteArray> names = asRelocationWork([&] {
        Tree::checkFault(path);
        folder = Tree::openDirectoryAt(AT_FDCWD, path.constData());
        return Tree::listNames(folder.get());
    });
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    QList<QUrl> stale;
    for (const QByteArray& name : names) {
        if (!isRelocationStagingName(QFile::decodeName(name)))
            continue;
        struct stat status {};
        bool old = true; // a date that cannot be read counts as older than any
        if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            const double age =
                double(now.tv_sec - status.st_mtim.tv_sec) + double(now.tv_nsec - status.st_mtim.tv_nsec) / 1e9;
            old = age > kStaleSeconds;
        }
        if (old)
            stale.append(fileUrl(QFile::decodeName(paths::child(path, name))));
    }
    return stale;
}

} // namespace tolvan
