#include "folders/BookmarkError.h"

namespace tolvan {

BookmarkError::BookmarkError(Kind kind, QString path, QString underlying)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_underlying(std::move(underlying)) {
    m_what = description().toUtf8();
}

BookmarkError BookmarkError::couldNotCreate(QString path, QString underlyingDescription) {
    return BookmarkError(Kind::couldNotCreate, std::move(path), std::move(underlyingDescription));
}

BookmarkError BookmarkError::couldNotResolve(QString underlyingDescription) {
    return BookmarkError(Kind::couldNotResolve, QString(), std::move(underlyingDescription));
}

QString BookmarkError::description() const {
    if (m_kind == Kind::couldNotCreate)
        return QStringLiteral("Could not bookmark ") + m_path + QStringLiteral(": ") + m_underlying;
    return QStringLiteral("Could not resolve a bookmark: ") + m_underlying;
}

} // namespace tolvan
