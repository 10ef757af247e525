#pragma once

#include <cstddef>

namespace tolvan {

// Owns an open file descriptor and closes it when it goes (or is reset). Move-only; -1 means none.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes the descriptor held and takes fd.
    void reset(int fd = -1);
    // Hands the descriptor over without closing it (to fdopendir, or to a close whose result is checked).
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// Writes all `size` bytes to fd, going on after an interrupted write; false with errno set when a write fails.
bool writeAll(int fd, const char* data, std::size_t size);

} // namespace tolvan
