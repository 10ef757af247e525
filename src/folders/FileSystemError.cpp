/*
 * Turns an errno and a path into a sentence for the user, and keeps both for callers that need to
 * tell failures apart.
 */
#include "folders/FileSystemError.h"

#include "base/Text.h"
#include "folders/Paths.h"

#include <cerrno>
#include <cstring>

namespace tolvan {

// The base class is initialised first, so describe still sees the whole path before it is moved
// into m_path.
FileSystemError::FileSystemError(int code, QString path, Subject subject)
    : DescribedError(describe(code, path, subject))
    , m_code(code)
    , m_path(std::move(path))
    , m_subject(subject) {}

bool FileSystemError::isPermissionDenied() const {
    return m_code == EACCES || m_code == EPERM;
}

QString FileSystemError::describe(int code, const QString& path, Subject subject) {
    const QString quoted = text::quotedName(paths::lastComponent(path));
    const bool folder = subject == Subject::folder;
    const QString noun = folder ? QStringLiteral("folder") : QStringLiteral("file");
    switch (code) {
    case ENOENT:
        return folder ? QStringLiteral("The folder %1 doesn’t exist.").arg(quoted)
                      : QStringLiteral("The file %1 couldn’t be opened because there is no such file.").arg(quoted);
    case EACCES:
    case EPERM:
        return QStringLiteral("The %1 %2 couldn’t be opened because you don’t have permission to view it.")
            .arg(noun, quoted);
    // This sentence says "item" whatever the subject: calling it a folder while saying that it
    // isn't one would contradict itself.
    case ENOTDIR:
        return QStringLiteral("The item %1 couldn’t be opened because it isn’t a folder.").arg(quoted);
    default:
        return QStringLiteral("The %1 %2 couldn’t be opened. (%3)")
            .arg(noun, quoted, QString::fromLocal8Bit(std::strerror(code)));
    }
}

} // namespace tolvan
