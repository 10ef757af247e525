#include "folders/FolderIdentity.h"

#include "folders/FileStatus.h"

#include <QFile>

namespace tolvan {

std::optional<FolderIdentity> FolderIdentity::of(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    FileStatus status;
    if (FileStatus::read(QFile::encodeName(url.toLocalFile()), FileStatus::Links::follow, status) != 0)
        return std::nullopt;
    return FolderIdentity{status.inode, status.device};
}

bool FolderIdentity::sameFolder(const FolderIdentity& a, const FolderIdentity& b) {
    return a.file == b.file && a.volume == b.volume;
}

} // namespace tolvan
