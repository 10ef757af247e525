#pragma once

#include <QByteArray>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>

namespace tolvan::test {

// While it lives, SQLite's own open(2) of one file for writing fails with EACCES, as the kernel answers a user who
// may read the file but not write it; opening it for reading still works. This holds when the tests run as root
// too, where a file's permissions stop no write. SQLite's read-write open then falls back to reading only, exactly
// as for a read-only file (or a file on a read-only mount).
class WriteRefusingOpen {
public:
    explicit WriteRefusingOpen(QByteArray path)
        : m_vfs(sqlite3_vfs_find("unix")) {
        target() = std::move(path);
        original() = m_vfs->xGetSystemCall(m_vfs, "open");
        m_vfs->xSetSystemCall(m_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&refusingOpen));
    }
    ~WriteRefusingOpen() {
        m_vfs->xSetSystemCall(m_vfs, "open", nullptr); // back to the system's open
        target().clear();
    }
    WriteRefusingOpen(const WriteRefusingOpen&) = delete;
    WriteRefusingOpen& operator=(const WriteRefusingOpen&) = delete;

    // How many opens for writing were refused.
    static int& refusals() {
        static int count = 0;
        return count;
    }

private:
    using Open = int (*)(const char*, int, int);

    static QByteArray& target() {
        static QByteArray path;
        return path;
    }
    static sqlite3_syscall_ptr& original() {
        static sqlite3_syscall_ptr call = nullptr;
        return call;
    }
    static int refusingOpen(const char* path, int flags, int mode) {
        if (target() == path && (flags & O_ACCMODE) != O_RDONLY) {
            ++refusals();
            errno = EACCES;
            return -1;
        }
        return reinterpret_cast<Open>(original())(path, flags, mode);
    }

    sqlite3_vfs* m_vfs;
};

} // namespace tolvan::test
