/*
 * Identifies a folder by inode and device, read through FileStatus with links followed, so a link
 * and its target get the same identity. A URL that isn't local gives nothing.
 */
#include "folders/FolderIdentity.h"

#include "folders/FileStatus.h"
#include "folders/NativePath.h"

#include <QFile>

namespace tolvan {

std::optional<FolderIdentity> FolderIdentity::of(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    FileStatus status;
    if (FileStatus::read(NativePath::of(url), FileStatus::Links::follow, status) != 0)
        return std::nullopt;
    return FolderIdentity{status.inode, status.device};
}

bool FolderIdentity::sameFolder(const FolderIdentity& a, const FolderIdentity& b) {
    return a.file == b.file && a.volume == b.volume;
}

} // namespace tolvan
