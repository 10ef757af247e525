#include "store/DatabaseFile.h"

#include "store/DatabaseFileError.h"
#include "store/SQLiteConnection.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

void DatabaseFile::createPrivate(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateMode);
    if (fd < 0)
        return;
    // Exactly 0600 whatever the umask: a narrower mode could leave the owner unable to write.
    ::fchmod(fd, privateMode);
    ::close(fd);
}

void DatabaseFile::requireWritable(const SQLiteConnection& connection) {
    if (sqlite3_db_readonly(connection.handle(), "main") == 1)
        throw DatabaseFileError::notWritable(connection.path());
}

} // namespace tolvan
