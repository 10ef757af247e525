#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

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

// Whether the local path of a file URL names the bytes the URL holds. A URL keeps a name that is not valid UTF-8 as
// its bytes ("bad%FF.txt"), while its local path as text replaces them ("bad\uFFFD.txt", the name of another
// file): such a URL names an item that no text path reaches, and must not be used through one.
inline bool localPathKeepsItsBytes(const QUrl& url) {
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (!encoded.contains(u'%') || !url.host().isEmpty())
        return true; // plain ASCII, or a path that the host form decides
    return QByteArray::fromPercentEncoding(encoded.toLatin1()) == QFile::encodeName(url.toLocalFile());
}

} // namespace tolvan
