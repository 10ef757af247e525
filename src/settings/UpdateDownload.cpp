#include "settings/UpdateDownload.h"

#include "platform/BundleInfo.h"
#include "platform/XdgDirectories.h"
#include "settings/UpdateChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tolvan::UpdateDownload {

namespace {

constexpr qint64 archiveByteLimit = 209'715'200;
constexpr qint64 reservedBytes = 2'097'152;

std::optional<HttpsFetch::Limits>& limitsOverride() {
    static std::optional<HttpsFetch::Limits> value;
    return value;
}

std::optional<int>& sourcePort() {
    static std::optional<int> value;
    return value;
}

QString archiveName(const QString& version) {
    return QStringLiteral("Tolvan-") + version + BundleInfo::main().updateArchiveSuffix();
}

} // namespace

std::optional<QString> usableVersion(const QString& version) {
    if (version.isEmpty() || version.size() > 32)
        return std::nullopt;
    for (const QChar c : version) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    if (version.startsWith(u'.') || version.endsWith(u'.') || version.contains(QStringLiteral("..")))
        return std::nullopt;
    return version;
}

std::optional<QUrl> sourceURL(const QString& version) {
    const std::optional<QString> usable = usableVersion(version);
    if (!usable)
        return std::nullopt;
    QUrl source = UpdateChecker::feedURL();
    source.setPath(QStringLiteral("/") + archiveName(*usable));
    source.setQuery(QString());
    source.setFragment(QString());
    if (sourcePort())
        source.setPort(*sourcePort());
    if (!source.isValid())
        return std::nullopt;
    return source;
}

std::optional<QString> destinationPath(const QString& version) {
    const std::optional<QString> usable = usableVersion(version);
    const std::optional<QString> dataHome = XdgDirectories::dataHome();
    if (!usable || !dataHome)
        return std::nullopt;
    return QDir(*dataHome).filePath(QStringLiteral("Tolvan/Updates/") + archiveName(*usable));
}

HttpsFetch::Limits limits() {
    if (limitsOverride())
        return *limitsOverride();
    HttpsFetch::Limits bounds;
    bounds.maxBytes = archiveByteLimit;
    bounds.reservedBytes = reservedBytes;
    bounds.transferTimeout = std::chrono::seconds(30);
    bounds.wholeTimeout = std::chrono::seconds(600);
    return bounds;
}

void setLimitsForTesting(std::optional<HttpsFetch::Limits> bounds) {
    limitsOverride() = bounds;
}

void setSourcePortForTesting(std::optional<int> port) {
    sourcePort() = port;
}

QCoro::Task<std::variant<QByteArray, Failure>> download(QUrl source) {
    const QString host = UpdateChecker::feedURL().host();
    if (source.scheme() != u"https" || source.host() != host || host.isEmpty())
        co_return Failure::unusableVersion;
    auto fetching = HttpsFetch::get(source, host, limits());
    HttpsFetch::Result result = co_await std::move(fetching);
    switch (result.outcome) {
    case HttpsFetch::Outcome::received:
        co_return std::move(result.body);
    case HttpsFetch::Outcome::tooLarge:
        co_return Failure::tooLarge;
    case HttpsFetch::Outcome::failed:
        break;
    }
    co_return Failure::couldNotReach;
}

QCoro::Task<std::variant<QString, Failure>> fetch(QString version) {
    const std::optional<QUrl> source = sourceURL(version);
    if (!source)
        co_return Failure::unusableVersion;
    const std::optional<QString> destination = destinationPath(version);
    if (!destination)
        co_return Failure::unusableVersion;
    auto downloading = download(*source);
    std::variant<QByteArray, Failure> downloaded = co_await std::move(downloading);
    if (const Failure* failure = std::get_if<Failure>(&downloaded))
        co_return *failure;
    const QByteArray& bytes = std::get<QByteArray>(downloaded);
    if (bytes.size() > limits().maxBytes)
        co_return Failure::tooLarge;
    // The folder only after a complete download.
    const QString folder = QFileInfo(*destination).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        co_return Failure::couldNotWrite;
    // Written whole into a temporary file beside it that then replaces the destination; the temporary file is
    // removed on every failure, so no partial archive is ever there.
    QSaveFile file(*destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        co_return Failure::couldNotWrite;
    }
    if (!file.commit())
        co_return Failure::couldNotWrite;
    // Never executable, also where an earlier file of that name was (the replacement keeps its permissions).
    QFile::setPermissions(*destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
    co_return *destination;
}

} // namespace tolvan::UpdateDownload
