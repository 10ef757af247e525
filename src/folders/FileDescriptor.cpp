/*
 * Closes the owned descriptor on destruction, move assignment and reset, all through reset, which
 * leaves it open when handed the same number again.
 */
#include "folders/FileDescriptor.h"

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
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd);
    m_fd = fd;
}

} // namespace tolvan
