#pragma once

#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvan {

// What a reader of folders learns of one file-system item: identity, type, size and times.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;
    std::int64_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    static FileVersion of(const struct stat& status);
    static FileVersion of(const struct statx& status);

    bool isDirectory() const { return S_ISDIR(mode); }
    bool isRegularFile() const { return S_ISREG(mode); }
    // A regular file of no more than limit bytes.
    bool isRegularFileOfAtMost(std::int64_t limit) const { return isRegularFile() && size >= 0 && size <= limit; }
    bool sameItem(const FileVersion& other) const { return device == other.device && inode == other.inode; }
    // The same item, unchanged: identity, type, size and both times equal.
    bool operator==(const FileVersion& other) const {
        return sameItem(other) && ((mode ^ other.mode) & S_IFMT) == 0 && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

} // namespace tolvan
