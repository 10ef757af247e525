/*
 * Lists a folder in one pass over its directory stream, skips hidden names and sorts the rest with
 * folders first. Each entry travels with its sort key until the order is settled; then the entries
 * are moved out and the keys dropped. A failure to open or read the folder is thrown, so the
 * caller never gets a partial list.
 */
#include "folders/FolderEntry.h"

#include "base/DirectoryListing.h"
#include "base/NaturalOrder.h"
#include "folders/FileStatus.h"
#include "folders/FileSystemError.h"
#include "folders/FileSystemFaults.h"
#include "folders/Paths.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace tolvan {

namespace {

// The key is computed once per name, because sorting compares the same name several times.
struct Listed {
    FolderEntry entry;
    NaturalOrder::Key key;
};

} // namespace

QList<FolderEntry> FolderEntry::list(const QUrl& folder) {
    const QString path = folder.toLocalFile();
    const QByteArray native = QFile::encodeName(path);
    const auto fail = [&](int code) { return FileSystemError(code, path, FileSystemError::Subject::folder); };
    if (native.isEmpty())
        throw fail(ENOENT);
    if (const int forced = FileSystemFaults::forcedErrno(native))
        throw fail(forced);
    DirectoryListing dir{FileDescriptor(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
    if (!dir.isOpen())
        throw fail(errno);

    std::vector<Listed> listed;
    while (true) {
        const dirent* child = dir.next();
        if (!child) {
            // A null child stands for both the end of the folder and a failed read; only a
            // non-zero errno marks the failure.
            if (errno != 0)
                throw fail(errno);
            break;
        }
        if (child->d_name[0] == '.') // hidden, and the "." and ".." entries
            continue;
        bool isDirectory = child->d_type == DT_DIR;
        // Some file systems leave d_type unknown, so the item itself is asked. If that fails, it
        // is listed as a non-folder instead of failing the whole listing.
        if (child->d_type == DT_UNKNOWN) {
            FileStatus status;
            isDirectory = FileStatus::readAt(dir.fd(), native, child->d_name, FileStatus::Links::noFollow,
                                             status) == 0 &&
                          status.isDirectory();
        }
        const QString name = QFile::decodeName(child->d_name);
        listed.push_back(
            {FolderEntry{QUrl::fromLocalFile(paths::child(path, name)), name, isDirectory}, NaturalOrder::key(name)});
    }

    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.entry.isDirectory != b.entry.isDirectory)
            return a.entry.isDirectory;
        return NaturalOrder::compareKeys(a.key, b.key) < 0;
    });
    QList<FolderEntry> entries;
    entries.reserve(static_cast<qsizetype>(listed.size()));
    for (Listed& item : listed)
        entries.append(std::move(item.entry));
    return entries;
}

} // namespace tolvan
