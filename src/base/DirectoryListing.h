#pragma once

#include "base/FileDescriptor.h"

#include <dirent.h>

#include <cerrno>

namespace tolvan {

// An open directory's listing, closed when it goes, so every way out of a readdir loop closes it. Move-only; a
// listing that failed to open is not open, with errno saying why.
class DirectoryListing {
public:
    DirectoryListing() = default;
    // Lists the directory fd refers to and takes the descriptor; when that fails the descriptor is closed.
    explicit DirectoryListing(FileDescriptor fd);
    // Lists the directory at the path.
    static DirectoryListing open(const char* path);
    // Lists the directory fd refers to, from its start, over a descriptor of its own: fd stays the caller's.
    static DirectoryListing copyOf(int fd);
    ~DirectoryListing();
    DirectoryListing(DirectoryListing&& other) noexcept
        : m_dir(other.m_dir) {
        other.m_dir = nullptr;
    }
    DirectoryListing& operator=(DirectoryListing&& other) noexcept;
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    // The listing's descriptor, for the *at() calls on its entries.
    int fd() const { return ::dirfd(m_dir); }
    // The next entry, "." and ".." among them; nullptr at the end (errno 0) or when reading fails (errno set).
    const dirent* next() {
        errno = 0;
        return ::readdir(m_dir);
    }

private:
    DIR* m_dir = nullptr;
};

// True for the "." and ".." entries.
inline bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace tolvan
