#pragma once

#include <QByteArray>

#include <compare>
#include <cstdint>
#include <optional>

namespace tolvan {

// What the folder layer reads of one file-system item: statx without ever triggering an automount (reading a
// path never mounts a volume). Every read goes through the FileSystemFaults seam.
struct FileStatus {
    struct BirthTime {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
        bool operator==(const BirthTime&) const = default;
    };

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;
    std::optional<BirthTime> birthTime; // absent where the file system does not keep one
    std::optional<bool> isMountRoot;    // absent where the kernel cannot tell

    bool isDirectory() const;
    bool isSymbolicLink() const;

    enum class Links { follow, noFollow };

    // Reads the item at the path; returns 0 or the errno of the failure.
    static int read(const QByteArray& path, Links links, FileStatus& out);
    static int read(const char* path, Links links, FileStatus& out);
    // Reads the entry `name` of the open directory `directoryFd`; `directoryPath` names that directory for the
    // fault seam.
    static int readAt(int directoryFd, const QByteArray& directoryPath, const char* name, Links links, FileStatus& out);
};

} // namespace tolvan
