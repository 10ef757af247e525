/*
 * Turns command-line arguments into clean file URLs, and packs a verb, a startup id and such URLs
 * into one line that parse takes apart again. Each item passes through checked or asItem, and a
 * single refused item empties the whole list, so a caller does not act on part of a selection.
 * parse only decodes: the items it returns have not had the path test until checkedSelection has
 * run on them.
 */
#include "services/ServicesRequest.h"

#include "folders/NativePath.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

// The path cleaned byte by byte: "/" and "." are single bytes in any name, so the Latin-1 view of the bytes cleans
// them without reading them as text.
QByteArray cleaned(const QByteArray& path) {
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

std::optional<QUrl> asItem(const QByteArray& path) {
    if (path.isEmpty() || path.contains('\0') || !path.startsWith('/'))
        return std::nullopt;
    return NativePath::fileUrl(cleaned(path));
}

std::optional<QUrl> checked(const QUrl& url) {
    if (!url.isValid() || url.scheme() != u"file"_qs || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QByteArray path = NativePath::of(url);
    // Only a path that cleaning leaves as it is passes: "/a/../b" cleans to "/b", differs, and is
    // refused here, while asItem would clean and accept it.
    if (path.isEmpty() || path.contains('\0') || !path.startsWith('/') || cleaned(path) != path)
        return std::nullopt;
    return url;
}

} // namespace

QByteArray ServicesRequest::line() const {
    QByteArrayList fields{verb.toPercentEncoding(),
                          (startupId.isEmpty() ? QByteArray("-") : startupId).toPercentEncoding()};
    // The encoded URL is encoded once more: a blank in a name is "%20" in the URL and "%2520" in
    // the field. parse removes the outer layer and leaves the inner one to QUrl.
    for (const QUrl& item : items)
        fields.append(item.toEncoded(QUrl::FullyEncoded).toPercentEncoding());
    return fields.join(' ');
}

std::optional<ServicesRequest> ServicesRequest::parse(const QByteArray& line) {
    const QByteArrayList fields = line.trimmed().split(' ');
    if (fields[0].isEmpty())
        return std::nullopt;
    ServicesRequest request;
    request.verb = QByteArray::fromPercentEncoding(fields[0]);
    // An earlier version's launch sends the verb alone.
    if (fields.size() > 1)
        request.startupId = QByteArray::fromPercentEncoding(fields[1]);
    // Strict mode turns a malformed URL into an invalid one that stays in the list, so that
    // checkedSelection refuses the whole request instead of losing one item unnoticed.
    for (qsizetype i = 2; i < fields.size(); ++i) {
        if (fields[i].isEmpty())
            continue;
        request.items.append(QUrl::fromEncoded(QByteArray::fromPercentEncoding(fields[i]), QUrl::StrictMode));
    }
    return request;
}

QList<QUrl> readSelection(const QByteArrayList& arguments, const QByteArray& workingFolder) {
    QList<QUrl> items;
    for (const QByteArray& argument : arguments) {
        std::optional<QUrl> item;
        if (argument.isEmpty() || argument.contains('\0')) {
            return {};
        } else if (argument.startsWith("file:")) {
            const QUrl url = QUrl::fromEncoded(argument, QUrl::StrictMode);
            item = checked(url);
            // A URL with "." or ".." components names a clean path all the same.
            if (!item && url.isValid() && url.scheme() == u"file"_qs && url.host().isEmpty() && !url.hasQuery() &&
                !url.hasFragment())
                item = asItem(NativePath::of(url));
        } else if (!argument.contains(':') || argument.startsWith('/') || argument.startsWith('.')) {
            // Cleaning works on the text and follows no links: "../b" in "/x/a" becomes
            // "/x/a/../b", then "/x/b". A relative name with a colon, such as "a:b", gets here
            // only when written "./a:b".
            item = asItem(argument.startsWith('/') ? argument : workingFolder + '/' + argument);
        }
        if (!item)
            return {};
        items.append(*item);
    }
    return items;
}

QByteArray currentFolder() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? QByteArray(path) : QByteArray();
}

QList<QUrl> readSelection(const QStringList& arguments, const QString& workingFolder) {
    QByteArrayList bytes;
    bytes.reserve(arguments.size());
    for (const QString& argument : arguments)
        bytes.append(argument.toUtf8());
    return readSelection(bytes, workingFolder.toUtf8());
}

QList<QUrl> checkedSelection(const QList<QUrl>& items) {
    QList<QUrl> result;
    for (const QUrl& item : items) {
        const std::optional<QUrl> url = checked(item);
        if (!url)
            return {};
        result.append(*url);
    }
    return result;
}

bool isExistingFolder(const QUrl& url) {
    struct stat status {};
    const QByteArray path = NativePath::of(url);
    // Every failure of stat, such as a missing path or a denied parent folder, counts as no
    // folder.
    return !path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace tolvan
