#pragma once

#include "folders/FileVersion.h"

#include <QByteArray>

#include <optional>

#include <fcntl.h>

namespace tolvan {

// Where relative paths start for the *at() calls of a reader: an open folder and its path, or the working directory
// with absolute paths. Each call asks the FileSystemFaults seam about the full path it touches first.
struct FolderPlace {
    int directory = AT_FDCWD;
    QByteArray path; // empty for the working directory

    // The relative path as the fault seam and the user know it: inside the folder's path.
    QByteArray fullPath(const char* relative) const;
    // Whether the fault seam forces a failure on the item at the relative path: then errno holds it.
    bool isFaulted(const char* relative) const;
    // The status of an item, a final symbolic link not followed, never mounting a volume; nothing for an empty path
    // and when the call fails.
    std::optional<FileVersion> statusOf(const char* relative) const;
};

} // namespace tolvan
