/*
 * Closes descriptors through reset, shared by the destructor and move assignment, and writes whole
 * buffers.
 */
#include "base/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace tolvan {

FileDescriptor::~FileDescriptor() {
    reset();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

void FileDescriptor::reset(int fd) {
    // Resetting to the descriptor already held keeps it open.
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd);
    m_fd = fd;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take only part, so the next one starts after the bytes accepted.
        written += std::size_t(n);
    }
    return true;
}

} // namespace tolvan
