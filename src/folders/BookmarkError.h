#pragma once

#include <QString>

#include <exception>

namespace tolvan {

// The failure of making or resolving a bookmark. The underlying error is the platform's sentence for what went
// wrong (a file-system error, a malformed bookmark, a volume that is not mounted).
class BookmarkError : public std::exception {
public:
    enum class Kind { couldNotCreate, couldNotResolve };

    static BookmarkError couldNotCreate(QString path, QString underlyingDescription);
    static BookmarkError couldNotResolve(QString underlyingDescription);

    Kind kind() const { return m_kind; }
    // The path of couldNotCreate (file-system path, not percent-encoded); empty for couldNotResolve.
    const QString& path() const { return m_path; }
    const QString& underlyingDescription() const { return m_underlying; }

    // "Could not bookmark <path>: <underlying>" or "Could not resolve a bookmark: <underlying>".
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    BookmarkError(Kind kind, QString path, QString underlying);

    Kind m_kind;
    QString m_path;
    QString m_underlying;
    QByteArray m_what;
};

} // namespace tolvan
