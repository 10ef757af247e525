#pragma once

#include <QUrl>

#include <cstdint>
#include <optional>

namespace tolvan {

// The file-system identity of a folder, which tells whether two locations are the same folder: the inode number
// as the file identifier and the device number as the volume identifier (symbolic links followed).
struct FolderIdentity {
    std::uint64_t file = 0;
    std::optional<std::uint64_t> volume;

    // The identity of the item at a file URL, or nothing when it cannot be read.
    static std::optional<FolderIdentity> of(const QUrl& url);

    // The same folder: equal file identifiers, and volume identifiers both absent or both present and equal.
    // (There is deliberately no operator==: this is the one comparison rule.)
    static bool sameFolder(const FolderIdentity& a, const FolderIdentity& b);
};

} // namespace tolvan
