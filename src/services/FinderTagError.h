#pragma once

#include "base/DescribedError.h"

#include <QString>
#include <QUrl>

namespace tolvan {

// Why a folder's file tags could not be replaced; each describes itself with the text the settings window shows.
class FinderTagError : public DescribedError {
public:
    enum class Kind { tagContainsNewline, pathUnrepresentable, writeFailed, readFailed, tagsUnreadable };

    // "a Finder tag may not contain a newline: " and the tag as a quoted, escaped literal.
    static FinderTagError tagContainsNewline(const QString& tag);
    // "could not form a filesystem path for " and the URL's path.
    static FinderTagError pathUnrepresentable(const QUrl& folder);
    // "setxattr failed: " / "getxattr failed: ", the system's text for the errno and " (errno <n>)".
    static FinderTagError writeFailed(int code);
    static FinderTagError readFailed(int code);
    static FinderTagError tagsUnreadable();

    Kind kind() const { return m_kind; }
    // The errno of a failed read or write; 0 otherwise.
    int code() const { return m_code; }

    // A text as a quoted literal: in double quotation marks, with backslash escapes for quotation marks,
    // backslashes, line feeds, carriage returns, tabs and other control characters.
    static QString quotedLiteral(const QString& text);

private:
    FinderTagError(Kind kind, QString description, int code = 0)
        : DescribedError(std::move(description))
        , m_kind(kind)
        , m_code(code) {}

    Kind m_kind;
    int m_code;
};

} // namespace tolvan
