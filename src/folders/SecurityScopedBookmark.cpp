/*
 * Makes, resolves and checks bookmarks by handing the work to BookmarkResolver, choosing between a
 * path's text and its native bytes on the way. Access requests go to one process-wide backend,
 * kept behind a mutex and replaceable at run time. Each start that returned true is to be paired
 * with one stop, which ScopedAccess does by its lifetime.
 */
#include "folders/SecurityScopedBookmark.h"

#include "folders/BookmarkError.h"
#include "folders/BookmarkResolver.h"
#include "folders/NativePath.h"

#include <QDir>
#include <QFile>

#include <mutex>

namespace tolvan {

namespace {

class GrantingBackend final : public SecurityScopedBookmark::AccessBackend {
public:
    bool startAccessing(const QUrl&) override { return true; }
    void stopAccessing(const QUrl&) override {}
};

// Guards the pointer in backendSlot(), which must be reached only with this lock held.
std::mutex g_backendMutex;
std::shared_ptr<SecurityScopedBookmark::AccessBackend>& backendSlot() {
    static std::shared_ptr<SecurityScopedBookmark::AccessBackend> backend = std::make_shared<GrantingBackend>();
    return backend;
}

} // namespace

QString SecurityScopedBookmark::fileInsteadOfFolderReason() {
    return QStringLiteral("A file is at this path, not a folder.");
}

QString SecurityScopedBookmark::folderInsteadOfFileReason() {
    return QStringLiteral("A folder is at this path, not a file.");
}

QString SecurityScopedBookmark::permissionReason() {
    return QStringLiteral("Tolvan does not currently have permission to read this folder.");
}

QByteArray SecurityScopedBookmark::create(const QUrl& url) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        // A URL that is not a local file leaves the path empty, so the error then names the URL
        // itself.
        throw BookmarkError::couldNotCreate(
            path.isEmpty() ? url.toString() : path,
            QStringLiteral("The file couldn’t be opened because the specified URL type isn’t supported."));
    }
    // The bytes of the name, which its text may not hold (a name that is not UTF-8).
    const QByteArray native = NativePath::of(url);
    // Such bytes are passed on as they are, because cleaning works on text and would lose them.
    // Other paths are cleaned first, so "/a/./b/" is bookmarked as "/a/b".
    if (!NativePath::isUtf8(native))
        return BookmarkResolver::makeBookmark(native);
    return BookmarkResolver::makeBookmark(QFile::encodeName(QDir::cleanPath(path)));
}

ResolvedBookmark SecurityScopedBookmark::resolve(const QByteArray& bytes) {
    return BookmarkResolver::resolve(bytes).bookmark;
}

std::optional<SecurityScopedBookmark::AccessProblem> SecurityScopedBookmark::accessProblem(const QUrl& url,
                                                                                           bool expectsFolder) {
    // A name that is not UTF-8 is looked at by its bytes, which its text has lost.
    if (const QByteArray native = NativePath::of(url); !NativePath::isUtf8(native)) {
        FileStatus status;
        // Zero means the status was read, and it is handed over so that the item need not be found
        // again by its text. On failure the check falls through to the text path below.
        if (FileStatus::read(native, FileStatus::Links::follow, status) == 0)
            return BookmarkResolver::accessProblem(url.toLocalFile(), status, expectsFolder);
    }
    return BookmarkResolver::accessProblem(url.toLocalFile(), std::nullopt, expectsFolder);
}

void SecurityScopedBookmark::setAccessBackend(std::shared_ptr<AccessBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    backendSlot() = backend ? std::move(backend) : std::make_shared<GrantingBackend>();
}

std::shared_ptr<SecurityScopedBookmark::AccessBackend> SecurityScopedBookmark::accessBackend() {
    std::lock_guard lock(g_backendMutex);
    // Returns a shared copy, so the backend is called outside the lock and stays alive even if it
    // is replaced meanwhile.
    return backendSlot();
}

bool SecurityScopedBookmark::startAccessing(const QUrl& url) {
    return accessBackend()->startAccessing(url);
}

void SecurityScopedBookmark::stopAccessing(const QUrl& url) {
    accessBackend()->stopAccessing(url);
}

// Keeps the backend that answered the start, so the destructor's stop reaches the same one even
// after setAccessBackend has installed another.
SecurityScopedBookmark::ScopedAccess::ScopedAccess(QUrl url)
    : m_url(std::move(url))
    , m_backend(accessBackend()) {
    m_didStart = m_backend->startAccessing(m_url);
}

SecurityScopedBookmark::ScopedAccess::~ScopedAccess() {
    if (m_didStart)
        m_backend->stopAccessing(m_url);
}

} // namespace tolvan
