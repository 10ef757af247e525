#pragma once

#include <QByteArray>
#include <QStringView>
#include <QUrl>

namespace tolvan::NativePath {

// A file name on Linux is bytes, and not every name is UTF-8: QFile::decodeName turns each byte that is not into
// U+FFFD, and encodeName cannot bring it back. A file URL keeps the bytes instead, as percent escapes, so these
// two carry a path to a URL and back unchanged.

// Whether the bytes are UTF-8 that QString holds without loss.
bool isUtf8(const QByteArray& path);
// The file URL of an absolute path: the one fileUrl() makes for a UTF-8 path, else one whose escapes are the bytes.
QUrl fileUrl(const QByteArray& absolutePath);
// The path a file URL names, as the file system takes it (empty for a URL that is no local file's).
QByteArray of(const QUrl& url);
// Appends the native form of an entry's name to out, with a closing NUL. A name longer than any the file system
// keeps, or holding a NUL, names nothing: false, and nothing appended.
bool appendName(QStringView name, QByteArray& out);

} // namespace tolvan::NativePath
