/*
 * Asks the fault seam about a path before a reader touches it, and reads an item's status relative
 * to the open directory. The seam is given the full path, while statx gets the directory
 * descriptor and the relative one.
 */
#include "folders/FolderPlace.h"

#include "folders/FileSystemFaults.h"
#include "folders/Paths.h"

#include <cerrno>

#include <sys/stat.h>

namespace tolvan {

QByteArray FolderPlace::fullPath(const char* relative) const {
    if (path.isEmpty())
        return QByteArray(relative);
    return paths::child(path, QByteArray(relative));
}

bool FolderPlace::isFaulted(const char* relative) const {
    if (!FileSystemFaults::isActive())
        return false;
    if (const int code = FileSystemFaults::forcedErrno(fullPath(relative))) {
        // errno is set as a real failed call would set it, so a caller can handle both alike.
        errno = code;
        return true;
    }
    return false;
}

std::optional<FileVersion> FolderPlace::statusOf(const char* relative) const {
    if (!*relative || isFaulted(relative))
        return std::nullopt;
    struct statx sx; // filled by a successful call
    if (::statx(directory, relative, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &sx) != 0)
        return std::nullopt;
    return FileVersion::of(sx);
}

} // namespace tolvan
