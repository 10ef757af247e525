#include "folders/NativePath.h"

#include "folders/FileUrl.h"

namespace tolvan::NativePath {

bool isUtf8(const QByteArray& path) {
    return QString::fromUtf8(path).toUtf8() == path;
}

QUrl fileUrl(const QByteArray& absolutePath) {
    if (isUtf8(absolutePath))
        return tolvan::fileUrl(QString::fromUtf8(absolutePath));
    return QUrl::fromEncoded("file://" + absolutePath.toPercentEncoding("/"), QUrl::StrictMode);
}

QByteArray of(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    // Fully encoded, the path is ASCII whose escapes are its bytes, whatever they are.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

} // namespace tolvan::NativePath
