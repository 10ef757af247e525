#include "folders/NativePath.h"

#include "folders/FileUrl.h"

#include <QFile>

#include <climits>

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

bool appendName(QStringView name, QByteArray& out) {
    // A name of more units than the longest name has more bytes than that, too.
    if (name.isEmpty() || name.size() > NAME_MAX)
        return false;
    char16_t any = 0;
    for (const QChar c : name)
        any |= c.unicode();
    if (any < 0x80) {
        // The common case: an ASCII name is its own native form.
        if (name.contains(QChar(u'\0')))
            return false;
        const qsizetype start = out.size();
        out.resize(start + name.size() + 1);
        char* bytes = out.data() + start;
        for (qsizetype i = 0; i < name.size(); ++i)
            bytes[i] = static_cast<char>(name[i].unicode());
        bytes[name.size()] = '\0';
        return true;
    }
    const QByteArray encoded = QFile::encodeName(name.toString());
    if (encoded.size() > NAME_MAX || encoded.contains('\0'))
        return false;
    out.append(encoded);
    out.append('\0');
    return true;
}

} // namespace tolvan::NativePath
