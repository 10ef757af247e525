#pragma once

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

} // namespace tolvan
