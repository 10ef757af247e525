#pragma once

#include "base/DescribedError.h"

#include <QString>

namespace tolvan {

// The failure of making or resolving a bookmark. The underlying error is the platform's sentence for what went
// wrong (a file-system error, a malformed bookmark, a volume that is not mounted).
class BookmarkError : public DescribedError {
public:
    enum class Kind { couldNotCreate, couldNotResolve };

    static BookmarkError couldNotCreate(QString path, QString underlyingDescription);
    static BookmarkError couldNotResolve(QString underlyingDescription);

    Kind kind() const { return m_kind; }
    // The path of couldNotCreate (file-system path, not percent-encoded); empty for couldNotResolve.
    const QString& path() const { return m_path; }
    const QString& underlyingDescription() const { return m_underlying; }

    // description(): "Could not bookmark <path>: <underlying>" or "Could not resolve a bookmark: <underlying>".

private:
    BookmarkError(Kind kind, QString path, QString underlying);
    static QString describe(Kind kind, const QString& path, const QString& underlying);

    Kind m_kind;
    QString m_path;
    QString m_underlying;
};

} // namespace tolvan
