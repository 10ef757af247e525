#include "services/ServicesRequest.h"

#include <QFile>

#include <sys/stat.h>

namespace tolvan {

namespace {

std::optional<QUrl> asItem(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0)) || !path.startsWith(u'/'))
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

std::optional<QUrl> checked(const QUrl& url) {
    if (!url.isValid() || url.scheme() != u"file"_qs || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || path.contains(QChar(0)) || !path.startsWith(u'/') || QDir::cleanPath(path) != path)
        return std::nullopt;
    return url;
}

} // namespace

QByteArray ServicesRequest::line() const {
    QByteArrayList fields{verb.toPercentEncoding(),
                          (startupId.isEmpty() ? QByteArray("-") : startupId).toPercentEncoding()};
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
    for (qsizetype i = 2; i < fields.size(); ++i) {
        if (fields[i].isEmpty())
            continue;
        request.items.append(QUrl::fromEncoded(QByteArray::fromPercentEncoding(fields[i]), QUrl::StrictMode));
    }
    return request;
}

QList<QUrl> readSelection(const QStringList& arguments, const QString& workingFolder) {
    QList<QUrl> items;
    for (const QString& argument : arguments) {
        std::optional<QUrl> item;
        if (argument.isEmpty() || argument.contains(QChar(0))) {
            return {};
        } else if (argument.startsWith(u"file:"_qs)) {
            item = checked(QUrl(argument, QUrl::StrictMode));
            if (!item) {
                // A URL with "." or ".." components names a clean path all the same.
                const QUrl url(argument, QUrl::StrictMode);
                if (url.isValid() && url.scheme() == u"file"_qs && url.host().isEmpty() && !url.hasQuery() &&
                    !url.hasFragment())
                    item = asItem(url.toLocalFile());
            }
        } else if (!argument.contains(u':') || argument.startsWith(u'/') || argument.startsWith(u'.')) {
            const QString path = argument.startsWith(u'/') ? argument : workingFolder + u'/' + argument;
            item = asItem(path);
        }
        if (!item)
            return {};
        items.append(*item);
    }
    return items;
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
    return ::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace tolvan
