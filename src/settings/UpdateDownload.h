#pragma once

#include "settings/HttpsFetch.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace tolvan {

// The update archive of a newer version: fetched from the feed's host over https next to the feed, and saved as
// "<data home>/Tolvan/Updates/Tolvan-<version><suffix>" (the suffix a build setting, ".tar.gz"). The version is
// checked before any address is formed; the file is written whole and atomically, without an execute bit, and is
// never opened, unpacked or run by the app. Nothing is left behind on any failure. Only a regular file of its own
// is written, inside a real "Updates" folder of this user: a symbolic link at the folder or at the archive's name
// is never followed but refused, and nothing outside the folder is touched.
namespace UpdateDownload {

// linkInTheWay: "Updates" or the archive's name in it is a symbolic link.
enum class Failure { unusableVersion, couldNotReach, tooLarge, couldNotWrite, linkInTheWay };

// The sentence that tells the user about a failure.
QString failureText(Failure failure);

// The version when it is 1 to 32 ASCII digits and dots, neither first nor last a dot, and no two dots in a row.
std::optional<QString> usableVersion(const QString& version);

// https://<feed host>/Tolvan-<version><suffix>; none for an unusable version.
std::optional<QUrl> sourceURL(const QString& version);
// The destination file; none for an unusable version or when there is no data home.
std::optional<QString> destinationPath(const QString& version);

// The saved file's path, or the failure.
QCoro::Task<std::variant<QString, Failure>> fetch(QString version);
// The archive's bytes (https on the feed's host only, status 200, at most 209,715,200 bytes), or the failure.
QCoro::Task<std::variant<QByteArray, Failure>> download(QUrl source);

// The bounds download uses (209,715,200 bytes, 2 MiB reserved, 30 s of silence, 600 s in all); tests shorten them.
HttpsFetch::Limits limits();
void setLimitsForTesting(std::optional<HttpsFetch::Limits> limits);
// Sends the formed source addresses to this port of the feed's host (the local test server).
void setSourcePortForTesting(std::optional<int> port);

} // namespace UpdateDownload

} // namespace tolvan
