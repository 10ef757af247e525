/*
 * Reads an item's type, identity, birth time and mount-root flag through statx. Every public read
 * first asks the fault seam about the path and goes on to statxInto only when nothing is forced. A
 * failure comes back as an errno, and out then keeps what it held before.
 */
#include "folders/FileStatus.h"

#include "folders/FileSystemFaults.h"
#include "folders/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tolvan {

namespace {

constexpr unsigned kMask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_BTIME;

int statxInto(int dirFd, const char* path, FileStatus::Links links, FileStatus& out) {
    struct statx sx {};
    const int flags = AT_NO_AUTOMOUNT | (links == FileStatus::Links::noFollow ? AT_SYMLINK_NOFOLLOW : 0);
    if (::statx(dirFd, path, flags, kMask, &sx) != 0)
        return errno;
    out.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.inode = sx.stx_ino;
    out.mode = sx.stx_mode;
    // The kernel reports in stx_mask which fields it really filled, so a requested birth time can
    // still be missing. The reset clears a value left over in a reused out.
    if (sx.stx_mask & STATX_BTIME)
        out.birthTime = FileStatus::BirthTime{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
    else
        out.birthTime.reset();
    if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        out.isMountRoot = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    else
        out.isMountRoot.reset();
    return 0;
}

} // namespace

bool FileStatus::isDirectory() const {
    return S_ISDIR(mode);
}

bool FileStatus::isSymbolicLink() const {
    return S_ISLNK(mode);
}

int FileStatus::read(const QByteArray& path, Links links, FileStatus& out) {
    return read(path.constData(), links, out);
}

int FileStatus::read(const char* path, Links links, FileStatus& out) {
    if (!path || !*path)
        return ENOENT;
    if (FileSystemFaults::isActive()) {
        if (const int forced = FileSystemFaults::forcedErrno(QByteArray(path)))
            return forced;
    }
    return statxInto(AT_FDCWD, path, links, out);
}

int FileStatus::readAt(int directoryFd, const QByteArray& directoryPath, const char* name, Links links,
                       FileStatus& out) {
    // The full path is built only while a fault function is installed; statx itself resolves the
    // name against the descriptor.
    if (FileSystemFaults::isActive()) {
        if (const int forced = FileSystemFaults::forcedErrno(paths::child(directoryPath, QByteArray(name))))
            return forced;
    }
    return statxInto(directoryFd, name, links, out);
}

} // namespace tolvan
