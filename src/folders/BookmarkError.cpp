/*
 * Builds the errors for bookmarks that cannot be made or resolved, composing the full sentence
 * once, at construction.
 */
#include "folders/BookmarkError.h"

namespace tolvan {

// The base class is initialised first, so describe still reads path and underlying intact before
// the members below take them over by move.
BookmarkError::BookmarkError(Kind kind, QString path, QString underlying)
    : DescribedError(describe(kind, path, underlying))
    , m_kind(kind)
    , m_path(std::move(path))
    , m_underlying(std::move(underlying)) {}

BookmarkError BookmarkError::couldNotCreate(QString path, QString underlyingDescription) {
    return BookmarkError(Kind::couldNotCreate, std::move(path), std::move(underlyingDescription));
}

BookmarkError BookmarkError::couldNotResolve(QString underlyingDescription) {
    return BookmarkError(Kind::couldNotResolve, QString(), std::move(underlyingDescription));
}

QString BookmarkError::describe(Kind kind, const QString& path, const QString& underlying) {
    if (kind == Kind::couldNotCreate)
        return QStringLiteral("Could not bookmark ") + path + QStringLiteral(": ") + underlying;
    return QStringLiteral("Could not resolve a bookmark: ") + underlying;
}

} // namespace tolvan
