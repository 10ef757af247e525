#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tolvan {

// A bookmark turned back into a location.
struct ResolvedBookmark {
    QUrl url;
    // A new bookmark of the same location, present only when the stored one was stale and a new one could be made.
    // A caller that keeps the bookmark stores it in place of the old bytes.
    std::optional<QByteArray> refreshedData;

    bool operator==(const ResolvedBookmark&) const = default;
};

// The one rule by which bookmarks of folders and files are made, resolved, kept fresh and used.
//
// A bookmark holds the item's path and its identity (device, inode and, where the file system keeps one, birth
// time; see BookmarkData). Resolution finds the item by its identity: at its path, or, when it was renamed or
// moved within its volume, near its old place (its old parent folder and that folder's parent, a bounded search)
// and in the trash folders. Such a bookmark is stale and is made again. A different folder that now has the old
// path is never taken for the bookmarked one. Resolution never mounts a volume: a bookmark of an item on a volume
// that is not mounted fails.
class SecurityScopedBookmark {
public:
    SecurityScopedBookmark() = delete;

    // Whether an item can be used (see accessProblem).
    struct AccessProblem {
        enum class Kind { missing, unreachable };
        Kind kind = Kind::missing;
        QString reason; // a full sentence for the user; empty for missing

        static AccessProblem missing() { return {Kind::missing, QString()}; }
        static AccessProblem unreachable(QString reason) { return {Kind::unreachable, std::move(reason)}; }
        bool operator==(const AccessProblem&) const = default;
    };

    static QString fileInsteadOfFolderReason(); // "A file is at this path, not a folder."
    static QString folderInsteadOfFileReason(); // "A folder is at this path, not a file."
    static QString permissionReason();          // "Tolvan does not currently have permission to read this folder."

    // Makes a bookmark of the item at a file URL; throws BookmarkError::couldNotCreate.
    static QByteArray create(const QUrl& url);

    // Resolves bookmark bytes, refreshing a stale bookmark; throws BookmarkError::couldNotResolve.
    static ResolvedBookmark resolve(const QByteArray& bytes);

    // Whether the item at the URL is there, of the expected kind and readable; nothing when it can be used.
    static std::optional<AccessProblem> accessProblem(const QUrl& url, bool expectsFolder);

    // Security-scoped access. This platform has no sandbox, so the standard backend grants every request and
    // has nothing to give back; the calls keep the pairing that every user of a bookmark follows, and tests
    // install a backend that counts or refuses.
    class AccessBackend {
    public:
        virtual ~AccessBackend() = default;
        virtual bool startAccessing(const QUrl& url) = 0;
        virtual void stopAccessing(const QUrl& url) = 0;
    };
    // Replaces the backend for the whole process; nullptr restores the standard one.
    static void setAccessBackend(std::shared_ptr<AccessBackend> backend);
    static std::shared_ptr<AccessBackend> accessBackend();

    // Short, paired uses: start, hold on to the result, stop only when it was true.
    static bool startAccessing(const QUrl& url);
    static void stopAccessing(const QUrl& url);

    // Access held for as long as its owner holds this object. Created with access started; destroying it stops
    // the access exactly once, and only when it was granted. Neither copied nor moved: one owner at a time.
    class ScopedAccess final {
    public:
        explicit ScopedAccess(QUrl url);
        ~ScopedAccess();
        ScopedAccess(const ScopedAccess&) = delete;
        ScopedAccess& operator=(const ScopedAccess&) = delete;

        const QUrl& url() const { return m_url; }
        bool didStart() const { return m_didStart; }

    private:
        QUrl m_url;
        std::shared_ptr<AccessBackend> m_backend;
        bool m_didStart = false;
    };
};

} // namespace tolvan
