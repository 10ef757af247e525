#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

// A folder of this user's, private to them (it is made so when missing); a link or someone else's folder is
// refused.
bool isPrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

int openLockFile() {
    const QString file = FinderSyncLock::path();
    if (file.isEmpty())
        return -1;
    return ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

QString RuntimeFolder::path() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir::isAbsolutePath(runtime)
                               ? QDir(runtime).filePath(QStringLiteral("tolvan"))
                               : QStringLiteral("/tmp/tolvan-%1").arg(::getuid());
    return isPrivateFolder(folder) ? folder : QString();
}

FinderSyncLock::~FinderSyncLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FinderSyncLock::path() {
    const QString folder = RuntimeFolder::path();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/finder-sync.lock");
}

bool FinderSyncLock::take() {
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile();
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool FinderSyncLock::isHeld() {
    // flock locks belong to open files, so a fresh open meets the lock also when this process holds it.
    const int fd = openLockFile();
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // releases the probe's own lock when it got one
    return held;
}

} // namespace tolvan
