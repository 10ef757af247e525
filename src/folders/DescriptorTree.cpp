/*
 * Copies, measures and removes folder trees by working from one open folder descriptor to the
 * next. copyTree lists a folder, takes each entry's status, opens files and folders and confirms
 * they are the items it saw, then copies or recurses. Contents go in before metadata, because
 * writing would change the times again. Paths are carried along only for FileSystemFaults and for
 * naming a target in an error. A throw midway leaves what was already created or removed as it is.
 */
#include "folders/DescriptorTree.h"

#include "base/DirectoryListing.h"
#include "folders/FileSystemFaults.h"
#include "folders/Paths.h"

#include <QFile>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tolvan::DescriptorTree {

namespace {

[[noreturn]] void throwSystemError(int code) {
    throw SystemError(code);
}

// An item already at a target that is being created is the named error.
[[noreturn]] void throwCreateError(int code, const QByteArray& target) {
    if (code == EEXIST)
        throw TargetExistsError(target);
    throwSystemError(code);
}

// The same item, in the same state: what tells that a source was not changed while it was read.
bool sameState(const struct stat& a, const struct stat& b) {
    // The change time is compared because setting a file's modification time back does not restore
    // it. The access time is left out, since reading the source may move it.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

void checkFault(const QByteArray& path) {
    if (FileSystemFaults::isActive()) {
        if (const int forced = FileSystemFaults::forcedErrno(path))
            throwSystemError(forced);
    }
}

std::vector<QByteArray> listNames(int directoryFd) {
    DirectoryListing directory = DirectoryListing::copyOf(directoryFd);
    if (!directory.isOpen())
        throwSystemError(errno);
    std::vector<QByteArray> names;
    while (const dirent* entry = directory.next()) {
        if (!isDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    // next() returns null both at the end and on failure; errno tells them apart, so nothing that
    // could set it may come between the loop and this test.
    if (errno != 0)
        throwSystemError(errno);
    return names;
}

struct stat lstatAt(int directoryFd, const char* name) {
    struct stat status {};
    if (::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        throwSystemError(errno);
    return status;
}

FileDescriptor openDirectoryAt(int directoryFd, const char* name) {
    FileDescriptor fd(::openat(directoryFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen())
        throwSystemError(errno);
    return fd;
}

namespace {

// Compares identity only: a file that grew between lstat and open still passes, as the status read
// from the descriptor is then the one the copy is held to.
bool sameItem(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

namespace {

// The bytes of one open file into another: in the kernel (a clone where the file system can), else by reading. The
// kernel copy stops once the size the file had when it was opened is copied: a file that grew meanwhile is no longer
// the one opened, which the check after the copy finds.
void copyBytes(int from, int to, std::int64_t openedSize) {
    // With null offsets each call advances the files' own positions, so the next round carries on
    // where the last stopped. Each asks for 1 GiB at most: a 2.5 GiB file needs at least three
    // rounds. Falling back to read and write is possible only before the first byte is copied.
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
        throwSystemError(errno);
    }
    std::vector<char> buffer(std::size_t(1) << 20);
    while (true) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwSystemError(errno);
        }
        if (n == 0)
            return;
        // A write may take less than asked: of 1000 bytes read, a first write of 600 leaves 400
        // for the next round.
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(to, buffer.data() + written, std::size_t(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                throwSystemError(errno);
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
        throwSystemError(errno);
    }
    if (size == 0)
        return;
    std::vector<char> names(std::size_t(size) + 1);
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0)
        throwSystemError(errno);
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) {
            if (errno == ENODATA)
                continue;
            throwSystemError(errno);
        }
        // The extra byte matters for an empty value: a buffer size of 0 would turn the next call
        // into another question about the length.
        std::vector<char> value(std::size_t(length) + 1);
        length = ::fgetxattr(from, name, value.data(), value.size());
        if (length < 0)
            throwSystemError(errno);
        if (::fsetxattr(to, name, value.data(), std::size_t(length), 0) != 0) {
            if (errno == ENOTSUP)
                return;
            throwSystemError(errno);
        }
    }
}

// The process's file mode creation mask, read once without changing it.
mode_t creationMask() {
    // umask() can only report the mask by setting a new one for the whole process, so it is read
    // from /proc. A line "Umask: 0022" gives octal 022. The value is kept from the first call on,
    // so the mask is expected to stay as it is.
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

} // namespace

void copyMetadata(int from, int to, const struct stat& status, std::optional<mode_t> createdMode) {
    // Attributes go before the mode, because setting them needs write permission that the final
    // bits may take away.
    copyUserAttributes(from, to);
    const mode_t wanted = status.st_mode & 0777;
    // For a file created with 0644 under mask 022, a wanted 0644 needs no call. A wanted 0664
    // does, since the mask took away group write (0664 & 022 = 020), and so does 0444, which was
    // created as 0644. Without createdMode, as for folders, the mode is set every time.
    if ((!createdMode || *createdMode != wanted || (wanted & creationMask()) != 0) && ::fchmod(to, wanted) != 0)
        throwSystemError(errno);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::futimens(to, times) != 0)
        throwSystemError(errno);
}

void checkUnchanged(int fd, const QByteArray& path, const struct stat& before) {
    checkFault(path);
    struct stat after {};
    if (::fstat(fd, &after) != 0)
        throwSystemError(errno);
    if (!sameState(after, before))
        throw SourceChangedError();
}

FileDescriptor openSource(int directory, const char* name, struct stat& status) {
    // O_NONBLOCK lets the open of a pipe without a writer return at once. The type is not judged
    // here: copyOpenFile refuses what is not a regular file. The status comes from the descriptor,
    // so it describes the opened item even if the name now leads elsewhere.
    FileDescriptor in(::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.isOpen())
        throwSystemError(errno);
    if (::fstat(in.get(), &status) != 0)
        throwSystemError(errno);
    return in;
}

void copyOpenFile(const FileDescriptor& in, const struct stat& status, const QByteArray& fromPath, int toDirectory,
                  const QByteArray& toPath, const char* toName) {
    if (!S_ISREG(status.st_mode))
        throwSystemError(EINVAL);
    // Created with its final permission bits (owner-writable while it is written), so that most copies need no
    // change of mode afterwards.
    const mode_t mode = (status.st_mode & 0777) | S_IWUSR | S_IRUSR;
    // O_EXCL refuses an item already there, even a dangling link, instead of writing into it.
    FileDescriptor out(::openat(toDirectory, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.isOpen())
        throwCreateError(errno, toPath);
    copyBytes(in.get(), out.get(), std::int64_t(status.st_size));
    checkUnchanged(in.get(), fromPath, status);
    copyMetadata(in.get(), out.get(), status, mode);
    // Some file systems report a failed write only on close, so the result is checked. release()
    // gives up ownership first, so that the descriptor is not closed a second time.
    if (::close(out.release()) != 0)
        throwSystemError(errno);
}

namespace {

void copyLinkAt(int fromDirectory, const char* name, const struct stat& status, int toDirectory,
                const QByteArray& toPath) {
    // readlinkat cuts a long target without an error and adds no terminator, so a completely
    // filled buffer counts as cut. For a recorded length of 3 the buffer is 4 bytes: reading 3
    // ends the loop, reading 4 doubles it to 8. A recorded size of 0 starts with 256.
    std::vector<char> target(std::size_t(status.st_size > 0 ? status.st_size : 255) + 1);
    while (true) {
        const ssize_t n = ::readlinkat(fromDirectory, name, target.data(), target.size());
        if (n < 0)
            throwSystemError(errno);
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

} // namespace

void copyTree(int from, const QByteArray& fromPath, int to, const QByteArray& toPath, int depth) {
    // depth starts at 0, so folders down to level 256 are copied. The limit also bounds the open
    // descriptors, as each level holds its source and target folder open during the recursion.
    if (depth > maximumDepth)
        throwSystemError(ELOOP);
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
                throwSystemError(EINVAL);
            copyOpenFile(in, opened, fromChild, to, toChild, name.constData());
        } else if (S_ISLNK(status.st_mode)) {
            copyLinkAt(from, name.constData(), status, to, toChild);
        } else if (S_ISDIR(status.st_mode)) {
            FileDescriptor sourceFolder = openDirectoryAt(from, name.constData());
            struct stat opened {};
            if (::fstat(sourceFolder.get(), &opened) != 0)
                throwSystemError(errno);
            if (!sameItem(opened, status))
                throwSystemError(EINVAL);
            // Writable for its owner while it is filled, whatever the source's bits are.
            // copyMetadata sets those afterwards, when a read-only mode can no longer block new
            // entries and new entries no longer change the times.
            if (::mkdirat(to, name.constData(), 0700) != 0)
                throwCreateError(errno, toChild);
            FileDescriptor targetFolder = openDirectoryAt(to, name.constData());
            copyTree(sourceFolder.get(), fromChild, targetFolder.get(), toChild, depth + 1);
            copyMetadata(sourceFolder.get(), targetFolder.get(), opened);
        } else {
            throwSystemError(EINVAL);
        }
    }
}

std::int64_t regularBytesBelow(int folder, int depth) {
    if (depth > maximumDepth)
        return 0;
    std::vector<QByteArray> names;
    try {
        names = listNames(folder);
    } catch (const SystemError&) {
        return 0;
    }
    std::int64_t total = 0;
    for (const QByteArray& name : names) {
        struct stat status {};
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode)) {
            // Lengths are added by name: a 10 MB file with two hard links below the folder counts
            // 20 MB, and a sparse file counts in full.
            total += status.st_size;
        } else if (S_ISDIR(status.st_mode)) {
            FileDescriptor child(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.isOpen())
                total += regularBytesBelow(child.get(), depth + 1);
        }
    }
    return total;
}

void removeAt(int folder, const QByteArray& path, const char* name, int depth) {
    checkFault(path);
    if (depth > maximumDepth)
        throwSystemError(ELOOP);
    const struct stat status = lstatAt(folder, name);
    if (S_ISDIR(status.st_mode)) {
        FileDescriptor inside = openDirectoryAt(folder, name);
        // A staged folder copied without write permission still has to be emptied.
        if ((status.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(inside.get(), (status.st_mode & 0777) | S_IRWXU);
        // The names are all read before the first removal, so deleting does not disturb the
        // listing. The folder itself goes last, as AT_REMOVEDIR takes only an empty one; an entry
        // added meanwhile makes that call fail.
        for (const QByteArray& child : listNames(inside.get()))
            removeAt(inside.get(), paths::child(path, child), child.constData(), depth + 1);
        if (::unlinkat(folder, name, AT_REMOVEDIR) != 0)
            throwSystemError(errno);
    } else if (::unlinkat(folder, name, 0) != 0) {
        throwSystemError(errno);
    }
}

} // namespace tolvan::DescriptorTree
