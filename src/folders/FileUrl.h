#pragma once

#include "folders/NativePath.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <algorithm>

namespace tolvan {

// QUrl::fromLocalFile for an absolute, normalised path, at half its cost where the path holds no "%": the tolerant
// parser then builds the very same URL (it differs only in reading "%" followed by hex digits as an escape).
inline QUrl fileUrl(const QString& absolutePath) {
    const bool twoSlashes = absolutePath.size() > 1 && absolutePath.at(0) == u'/' && absolutePath.at(1) == u'/';
    if (twoSlashes || absolutePath.contains(u'%'))
        return QUrl::fromLocalFile(absolutePath);
    // Setting the scheme costs about half of what the path does: every URL starts as a copy of one that has it.
    static const QUrl withFileScheme = [] {
        QUrl url;
        url.setScheme(QStringLiteral("file"));
        return url;
    }();
    QUrl url = withFileScheme;
    url.setPath(absolutePath, QUrl::TolerantMode);
    return url;
}

// Whether the local path of a file URL (localPath, its toLocalFile()) names the bytes the URL holds. A URL keeps a
// name that is not valid UTF-8 as its bytes ("bad%FF.txt"), while its local path as text replaces them
// ("bad\uFFFD.txt", the name of another file): such a URL names an item that no text path reaches, and must not be
// used through one. Only a path holding a replacement character or a surrogate can differ.
inline bool localPathKeepsItsBytes(const QUrl& url, const QString& localPath) {
    const bool suspect = std::any_of(localPath.cbegin(), localPath.cend(), [](QChar c) {
        return c == QChar::ReplacementCharacter || c.isSurrogate();
    });
    if (!suspect || !url.host().isEmpty())
        return true;
    return NativePath::isUtf8(NativePath::of(url));
}

} // namespace tolvan
