#include "base/DirectoryListing.h"
#include "base/FileDescriptor.h"
#include "folders/FileSystemFaults.h"
#include "folders/FileUrl.h"
#include "folders/NativePath.h"
#include "folders/PackageExtensions.h"
#include "folders/Paths.h"
#include "platform/Trash.h"
#include "services/RelocationError.h"
#include "services/RelocationFileOperations.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace tolvan {

namespace {

constexpr int kMaximumDepth = 256;
constexpr double kStaleSeconds = 120.0;

[[noreturn]] void throwErrno(int code) {
    throw RelocationError::posix(code);
}

// The seam through which tests make one path fail.
void checkFault(const QByteArray& path) {
    if (FileSystemFaults::isActive()) {
        if (const int forced = FileSystemFaults::forcedErrno(path))
            throwErrno(forced);
    }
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

// The names in the directory, "." and ".." left out, read over a descriptor of the listing's own.
std::vector<QByteArray> listNames(int directoryFd) {
    DirectoryListing directory = DirectoryListing::copyOf(directoryFd);
    if (!directory.isOpen())
        throwErrno(errno);
    std::vector<QByteArray> names;
    while (const dirent* entry = directory.next()) {
        if (!isDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    if (errno != 0)
        throwErrno(errno);
    return names;
}

struct stat lstatAt(int directoryFd, const char* name) {
    struct stat status {};
    if (::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        throwErrno(errno);
    return status;
}

FileDescriptor openDirectoryAt(int directoryFd, const char* name) {
    FileDescriptor fd(::openat(directoryFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen())
        throwErrno(errno);
    return fd;
}

bool sameItem(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The bytes of one open file into another: in the kernel (a clone where the file system can), else by reading. The
// kernel copy stops once the size the file had when it was opened is copied: a file that grew meanwhile is no longer
// the one opened, which the check after the copy finds.
void copyBytes(int from, int to, std::int64_t openedSize) {
    bool anyCopied = false;
    std::int64_t copied = 0;
    while (true) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t(1) << 30, 0);
        if (n > 0) {
            anyCopied = true;
            copied += n;
            if (copied >= openedSize)
                return;
            continue;
        }
        if (n == 0)
            return;
        if (errno == EINTR)
            continue;
        if (!anyCopied && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break; // a file system that cannot copy in the kernel: read and write
        throwErrno(errno);
    }
    std::vector<char> buffer(std::size_t(1) << 20);
    while (true) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno);
        }
        if (n == 0)
            return;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(to, buffer.data() + written, std::size_t(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                throwErrno(errno);
            }
            written += w;
        }
    }
}

// The user's extended attributes ("user.*") of one open item onto another. A target file system without them is
// no failure.
void copyUserAttributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) {
        if (errno == ENOTSUP || errno == ENODATA)
            return;
        throwErrno(errno);
    }
    if (size == 0)
        return;
    std::vector<char> names(std::size_t(size) + 1);
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0)
        throwErrno(errno);
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) {
            if (errno == ENODATA)
                continue;
            throwErrno(errno);
        }
        std::vector<char> value(std::size_t(length) + 1);
        length = ::fgetxattr(from, name, value.data(), value.size());
        if (length < 0)
            throwErrno(errno);
        if (::fsetxattr(to, name, value.data(), std::size_t(length), 0) != 0) {
            if (errno == ENOTSUP)
                return;
            throwErrno(errno);
        }
    }
}

// The process's file mode creation mask, read once without changing it.
mode_t creationMask() {
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        return mode_t(value & 0777);
                }
            }
        }
        return mode_t(0777); // unknown: every bit is set again afterwards
    }();
    return mask;
}

// Permission bits (never set-user-ID, set-group-ID or sticky), times and the user's attributes. `createdMode` is
// the mode the target was created with (before the creation mask), when it was.
void copyMetadata(int from, int to, const struct stat& status, std::optional<mode_t> createdMode = std::nullopt) {
    copyUserAttributes(from, to);
    const mode_t wanted = status.st_mode & 0777;
    if ((!createdMode || *createdMode != wanted || (wanted & creationMask()) != 0) && ::fchmod(to, wanted) != 0)
        throwErrno(errno);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::futimens(to, times) != 0)
        throwErrno(errno);
}

SourceIdentity identityOf(const struct stat& status) {
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
            status.st_mtim.tv_sec,        status.st_mtim.tv_nsec,       status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

// Fails with SourceChanged unless the open source is still what its status said before its bytes were read. The
// seam is asked about the source's path first, as before every call that reads it.
void checkUnchanged(int fd, const QByteArray& path, const struct stat& before) {
    checkFault(path);
    struct stat after {};
    if (::fstat(fd, &after) != 0)
        throwErrno(errno);
    if (identityOf(after) != identityOf(before))
        throw SourceChanged();
}

// Opens entry `name` of an open folder (or a path with AT_FDCWD) for reading without following a link, and without
// waiting: an item swapped for a pipe since it was planned is never waited on.
FileDescriptor openSource(int directory, const char* name, struct stat& status) {
    FileDescriptor in(::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.isOpen())
        throwErrno(errno);
    if (::fstat(in.get(), &status) != 0)
        throwErrno(errno);
    return in;
}

// One open regular file to a new entry of a folder; fails with SourceChanged when the file changed while it was
// read.
void copyOpenFile(const FileDescriptor& in, const struct stat& status, const QByteArray& fromPath, int toDirectory,
                  const QByteArray& toPath, const char* toName) {
    if (!S_ISREG(status.st_mode))
        throwErrno(EINVAL);
    // Created with its final permission bits (owner-writable while it is written), so that most copies need no
    // change of mode afterwards.
    const mode_t mode = (status.st_mode & 0777) | S_IWUSR | S_IRUSR;
    FileDescriptor out(::openat(toDirectory, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.isOpen())
        throwCreateError(errno, toPath);
    copyBytes(in.get(), out.get(), std::int64_t(status.st_size));
    checkUnchanged(in.get(), fromPath, status);
    copyMetadata(in.get(), out.get(), status, mode);
    if (::close(out.release()) != 0)
        throwErrno(errno);
}

void copyLinkAt(int fromDirectory, const char* name, const struct stat& status, int toDirectory,
                const QByteArray& toPath) {
    std::vector<char> target(std::size_t(status.st_size > 0 ? status.st_size : 255) + 1);
    while (true) {
        const ssize_t n = ::readlinkat(fromDirectory, name, target.data(), target.size());
        if (n < 0)
            throwErrno(errno);
        if (std::size_t(n) < target.size()) {
            target[std::size_t(n)] = '\0';
            break;
        }
        target.resize(target.size() * 2);
    }
    if (::symlinkat(target.data(), toDirectory, name) != 0)
        throwCreateError(errno, toPath);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(toDirectory, name, times, AT_SYMLINK_NOFOLLOW); // a file system without link times is no failure
}

// The contents of an open folder into an open, empty one: files, folders and links as links; anything else fails.
void copyTree(int from, const QByteArray& fromPath, int to, const QByteArray& toPath, int depth) {
    if (depth > kMaximumDepth)
        throwErrno(ELOOP);
    for (const QByteArray& name : listNames(from)) {
        const QByteArray fromChild = paths::child(fromPath, name);
        const QByteArray toChild = paths::child(toPath, name);
        checkFault(fromChild);
        checkFault(toChild);
        const struct stat status = lstatAt(from, name.constData());
        if (S_ISREG(status.st_mode)) {
            struct stat opened {};
            const FileDescriptor in = openSource(from, name.constData(), opened);
            if (!sameItem(opened, status))
                throwErrno(EINVAL);
            copyOpenFile(in, opened, fromChild, to, toChild, name.constData());
        } else if (S_ISLNK(status.st_mode)) {
            copyLinkAt(from, name.constData(), status, to, toChild);
        } else if (S_ISDIR(status.st_mode)) {
            FileDescriptor sourceFolder = openDirectoryAt(from, name.constData());
            struct stat opened {};
            if (::fstat(sourceFolder.get(), &opened) != 0)
                throwErrno(errno);
            if (!sameItem(opened, status))
                throwErrno(EINVAL);
            if (::mkdirat(to, name.constData(), 0700) != 0)
                throwCreateError(errno, toChild);
            FileDescriptor targetFolder = openDirectoryAt(to, name.constData());
            copyTree(sourceFolder.get(), fromChild, targetFolder.get(), toChild, depth + 1);
            copyMetadata(sourceFolder.get(), targetFolder.get(), opened);
        } else {
            throwErrno(EINVAL);
        }
    }
}

std::int64_t regularBytesBelow(int folder, int depth) {
    if (depth > kMaximumDepth)
        return 0;
    std::vector<QByteArray> names;
    try {
        names = listNames(folder);
    } catch (const RelocationError&) {
        return 0;
    }
    std::int64_t total = 0;
    for (const QByteArray& name : names) {
        struct stat status {};
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode)) {
            total += status.st_size;
        } else if (S_ISDIR(status.st_mode)) {
            FileDescriptor child(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.isOpen())
                total += regularBytesBelow(child.get(), depth + 1);
        }
    }
    return total;
}

// Removes entry `name` of an open folder, depth-first, never following a link: a link goes itself.
void removeAt(int folder, const QByteArray& path, const char* name, int depth) {
    checkFault(path);
    if (depth > kMaximumDepth)
        throwErrno(ELOOP);
    const struct stat status = lstatAt(folder, name);
    if (S_ISDIR(status.st_mode)) {
        FileDescriptor inside = openDirectoryAt(folder, name);
        // A staged folder copied without write permission still has to be emptied.
        if ((status.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(inside.get(), (status.st_mode & 0777) | S_IRWXU);
        for (const QByteArray& child : listNames(inside.get()))
            removeAt(inside.get(), paths::child(path, child), child.constData(), depth + 1);
        if (::unlinkat(folder, name, AT_REMOVEDIR) != 0)
            throwErrno(errno);
    } else if (::unlinkat(folder, name, 0) != 0) {
        throwErrno(errno);
    }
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
    checkFault(path);
    struct statx status {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE, &status) !=
        0)
        throwErrno(errno);
    if (!S_ISDIR(status.stx_mode))
        return std::int64_t(status.stx_size);
    FileDescriptor folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder.isOpen() ? regularBytesBelow(folder.get(), 0) : 0;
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
    checkFault(fromPath);
    checkFault(toPath);
    struct stat status {};
    const FileDescriptor source = openSource(AT_FDCWD, fromPath.constData(), status);
    if (S_ISREG(status.st_mode)) {
        copyOpenFile(source, status, fromPath, AT_FDCWD, toPath, toPath.constData());
        return identityOf(status);
    }
    if (!S_ISDIR(status.st_mode))
        throwErrno(EINVAL);
    // A folder is copied only as the package it was planned as.
    if (!PackageExtensions::packageExtension(nameOf(fromPath)))
        throwErrno(EISDIR);
    if (::mkdir(toPath.constData(), 0700) != 0)
        throwCreateError(errno, toPath);
    FileDescriptor target = openDirectoryAt(AT_FDCWD, toPath.constData());
    copyTree(source.get(), fromPath, target.get(), toPath, 0);
    checkUnchanged(source.get(), fromPath, status);
    copyMetadata(source.get(), target.get(), status);
    return identityOf(status);
}

void SystemRelocationFileOperations::moveItem(const QUrl& from, const QUrl& to) {
    const QByteArray fromPath = nativePath(from);
    const QByteArray toPath = nativePath(to);
    checkFault(fromPath);
    checkFault(toPath);
    if (::renameat2(AT_FDCWD, fromPath.constData(), AT_FDCWD, toPath.constData(), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        throwCreateError(error, toPath);
    // A file system without the no-replace rename: a file is linked under the new name (which never replaces)
    // and its old name removed; a package cannot be renamed safely there.
    const struct stat status = lstatAt(AT_FDCWD, fromPath.constData());
    if (!S_ISREG(status.st_mode))
        throwErrno(error);
    if (::link(fromPath.constData(), toPath.constData()) != 0)
        throwCreateError(errno, toPath);
    if (::unlink(fromPath.constData()) != 0)
        throwErrno(errno);
}

std::optional<QUrl> SystemRelocationFileOperations::trashItem(const QUrl& item, const SourceIdentity& copied) {
    const QByteArray path = nativePath(item);
    checkFault(path);
    // Only the very file that was copied, unchanged since: a file saved over it (a new one renamed into its
    // place) or written to after the copy stays where it is.
    if (identityOf(lstatAt(AT_FDCWD, path.constData())) != copied)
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
    checkFault(path);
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
    removeAt(folder.get(), path, entry.constData(), 0);
}

QList<QUrl> SystemRelocationFileOperations::staleStagingEntries(const QUrl& folderUrl) {
    const QByteArray path = nativePath(folderUrl);
    checkFault(path);
    FileDescriptor folder = openDirectoryAt(AT_FDCWD, path.constData());
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    QList<QUrl> stale;
    for (const QByteArray& name : listNames(folder.get())) {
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
