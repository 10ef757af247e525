/*
 * Ties a DIR stream to one owner, whichever way it was opened; closedir also closes the descriptor
 * beneath it.
 */
#include "base/DirectoryListing.h"

#include <fcntl.h>

namespace tolvan {

DirectoryListing::DirectoryListing(FileDescriptor fd) {
    if (!fd.isOpen())
        return;
    m_dir = ::fdopendir(fd.get());
    if (m_dir) {
        // The stream owns the descriptor from here on; without the release it would be closed
        // twice.
        fd.release();
        return;
    }
    // Closing may overwrite errno, which has to keep the reason fdopendir failed.
    const int error = errno;
    fd.reset();
    errno = error;
}

DirectoryListing DirectoryListing::open(const char* path) {
    DirectoryListing listing;
    listing.m_dir = ::opendir(path);
    return listing;
}

DirectoryListing DirectoryListing::copyOf(int fd) {
    DirectoryListing listing{FileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0))};
    if (listing.isOpen())
        ::rewinddir(listing.m_dir); // the copy shares the original's offset
    return listing;
}

DirectoryListing::~DirectoryListing() {
    if (m_dir)
        ::closedir(m_dir);
}

DirectoryListing& DirectoryListing::operator=(DirectoryListing&& other) noexcept {
    if (this != &other) {
        if (m_dir)
            ::closedir(m_dir);
        m_dir = other.m_dir;
        other.m_dir = nullptr;
    }
    return *this;
}

} // namespace tolvan
