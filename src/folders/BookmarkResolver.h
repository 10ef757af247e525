#pragma once

#include "folders/FileStatus.h"
#include "folders/SecurityScopedBookmark.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvan {

// The file-system work behind SecurityScopedBookmark, for callers inside this layer that want what resolution
// already read of the location (card resolution answers the access question from it instead of asking twice).
class BookmarkResolver {
public:
    struct Located {
        QString path;
        bool stale = false;
        // The status of `path` (symbolic links followed) when resolution read it successfully.
        std::optional<FileStatus> status;
        // The path's bytes when its text may not hold them (a name that is not UTF-8); empty otherwise.
        QByteArray nativePath;
    };

    // Throws BookmarkError::couldNotResolve. `knownPath` is a path the caller already holds for the item (a card's
    // stored path, say): when the item is still at the bookmark's path and that path reads as exactly this text,
    // the result shares the caller's string instead of decoding a copy of its own.
    static Located locate(const QByteArray& bytes, const QString& knownPath = QString());

    // The bookmark bytes of the item at a native path; throws BookmarkError::couldNotCreate.
    static QByteArray makeBookmark(const QByteArray& path);

    // Resolution as SecurityScopedBookmark::resolve does it, keeping the located status.
    struct Resolved {
        ResolvedBookmark bookmark;
        Located location;
    };
    static Resolved resolve(const QByteArray& bytes, const QString& knownPath = QString());

    // The access question for an item whose status (links followed) was read as `status`, or whose read failed.
    // Reads the file system again only when the status is absent.
    static std::optional<SecurityScopedBookmark::AccessProblem>
    accessProblem(const QString& path, const std::optional<FileStatus>& status, bool expectsFolder);
};

} // namespace tolvan
