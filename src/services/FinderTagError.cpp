/*
 * Builds one error value for each way tag work can fail: the kind, the finished text and, for a
 * failed attribute call, the errno.
 */
#include "services/FinderTagError.h"

#include "folders/SystemError.h"

namespace tolvan {

namespace {

// For "setxattr" and code 13 the text begins "setxattr failed: " and ends " (errno 13)".
QString systemFailure(const char* call, int code) {
    return QStringLiteral("%1 failed: %2 (errno %3)").arg(QLatin1String(call), SystemError::describe(code)).arg(code);
}

} // namespace

QString FinderTagError::quotedLiteral(const QString& text) {
    QString quoted = QStringLiteral("\"");
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        switch (c) {
        case u'"':
            quoted += QStringLiteral("\\\"");
            break;
        case u'\\':
            quoted += QStringLiteral("\\\\");
            break;
        case u'\n':
            quoted += QStringLiteral("\\n");
            break;
        case u'\r':
            quoted += QStringLiteral("\\r");
            break;
        case u'\t':
            quoted += QStringLiteral("\\t");
            break;
        case u'\0':
            quoted += QStringLiteral("\\0");
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                quoted += QStringLiteral("\\u{%1}").arg(static_cast<uint>(c), 0, 16);
            else
                quoted += unit; // surrogates pass through in pairs
        }
    }
    return quoted + u'"';
}

FinderTagError FinderTagError::tagContainsNewline(const QString& tag) {
    return {Kind::tagContainsNewline, QStringLiteral("a file tag may not contain a newline: ") + quotedLiteral(tag)};
}

FinderTagError FinderTagError::pathUnrepresentable(const QUrl& folder) {
    // path() is used rather than a local path, since the URL may not name a local file at all.
    return {Kind::pathUnrepresentable, QStringLiteral("could not form a filesystem path for ") + folder.path()};
}

FinderTagError FinderTagError::writeFailed(int code) {
    return {Kind::writeFailed, systemFailure("setxattr", code), code};
}

FinderTagError FinderTagError::readFailed(int code) {
    return {Kind::readFailed, systemFailure("getxattr", code), code};
}

// The mirror throws this from its read step, before it writes anything, which is what makes "left
// alone" true.
FinderTagError FinderTagError::tagsUnreadable() {
    return {
        Kind::tagsUnreadable,
        QStringLiteral("the folder's file tags could not be read, so they were left alone rather than overwritten")};
}

} // namespace tolvan
