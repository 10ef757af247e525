/*
 * Works out where the shared data folder lies and makes it on disk. An identifier is picked first,
 * then joined to a base directory, and whether a data directory was given decides the route that
 * later appears in stored values and error messages. The overloads with fewer arguments gather the
 * real surroundings and pass them to the fuller ones, which decide from what they are handed.
 * Resolving a container creates no folder; that is left to ensureDirectory(), whose error carries
 * the container it failed for.
 */
#include "store/AppGroupContainer.h"

#include "base/Text.h"
#include "platform/BundleInfo.h"
#include "platform/XdgDirectories.h"
#include "store/AppGroupError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace tolvan {

namespace {
constexpr mode_t privateDirectoryMode = 0700;
} // namespace

bool AppGroupContainer::isUsableIdentifier(const QString& candidate) {
    // The text is joined into paths as it stands, so the leading dot test also shuts out "." and
    // "..", and the slash test keeps "a/b" from becoming two levels.
    return !candidate.isEmpty() && !candidate.contains(u"$(") && !candidate.contains(u"REPLACE_WITH") &&
           !candidate.startsWith(u'.') && !candidate.contains(u'/') && !candidate.contains(QChar(u'\0'));
}

QString AppGroupContainer::configuredIdentifier(const BundleInfo& info,
                                                const std::optional<QString>& environmentValue) {
    // An unusable value counts as absent rather than as an error: a text still holding "$(" falls
    // through to the environment.
    if (const auto fromInfo = info.text(QString::fromLatin1(BundleInfo::appGroupIdentifierKey));
        fromInfo && isUsableIdentifier(*fromInfo))
        return *fromInfo;
    if (environmentValue && isUsableIdentifier(*environmentValue))
        return *environmentValue;
    throw AppGroupError::identifierNotConfigured();
}

QString AppGroupContainer::configuredIdentifier() {
    std::optional<QString> environment;
    // A variable that is set but empty becomes an empty string, which isUsableIdentifier()
    // refuses, so it ends in the same error as an unset one.
    if (qEnvironmentVariableIsSet("TOLVAN_APP_GROUP"))
        environment = qEnvironmentVariable("TOLVAN_APP_GROUP");
    return configuredIdentifier(BundleInfo::main(), environment);
}

std::optional<QString> AppGroupContainer::platformDataDirectory() {
    return XdgDirectories::dataHome();
}

QString AppGroupContainer::userHomeDirectory() {
    return XdgDirectories::userDatabaseHome();
}

QString AppGroupContainer::folderName(const QString& identifier) {
    return identifier == BundleInfo::builtInAppGroupIdentifier() ? QStringLiteral("Tolvan") : identifier;
}

std::optional<QString> AppGroupContainer::earlierPath(const QString& identifier,
                                                      const std::optional<QString>& dataDirectory) {
    // When the folder is named after the identifier itself, the earlier place and the present one
    // are the same, so there is nothing to report.
    if (!dataDirectory || folderName(identifier) == identifier)
        return std::nullopt;
    return QDir(*dataDirectory).filePath(identifier);
}

AppGroupContainer AppGroupContainer::resolve(const QString& identifier, const std::optional<QString>& dataDirectory,
                                             const QString& homeDirectory) {
    if (dataDirectory)
        return {identifier, QUrl::fromLocalFile(QDir(*dataDirectory).filePath(folderName(identifier))),
                Route::entitlement};
    // The fallback keeps the identifier as the folder's name and does not go through folderName().
    const QString path = QDir(homeDirectory).filePath(QStringLiteral("Library/Group Containers/") + identifier);
    return {identifier, QUrl::fromLocalFile(QDir::cleanPath(path)), Route::homeDirectoryFallback};
}

AppGroupContainer AppGroupContainer::resolve() {
    const QString identifier = configuredIdentifier();
    return resolve(identifier, platformDataDirectory(), userHomeDirectory());
}

void AppGroupContainer::ensureDirectory() const {
    ensureDirectory([](const char* path, mode_t mode) { return ::mkdir(path, mode); });
}

void AppGroupContainer::ensureDirectory(const std::function<int(const char*, mode_t)>& makeDirectory) const {
    // Cleaning lets the last rebuilt prefix equal the target: "/a//b/" becomes "/a/b", reached
    // through "/a" and "/a/b". Uncleaned, the comparison below would fail and the mode would not
    // be set.
    const QString target = QDir::cleanPath(path());
    const QStringList parts = target.split(u'/', Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& part : parts) {
        prefix += u'/' + part;
        const QByteArray encoded = QFile::encodeName(prefix);
        // Private to the user, as the XDG convention asks of the folders it makes; the umask cannot narrow the
        // container below what the owner needs. An existing folder keeps its mode.
        if (makeDirectory(encoded.constData(), privateDirectoryMode) == 0) {
            if (prefix == target)
                ::chmod(encoded.constData(), privateDirectoryMode);
            continue;
        }
        // Copied at once, because later calls may overwrite errno.
        int error = errno;
        if (error == EEXIST) {
            // Something already has this name. stat() follows links, so a link to a directory is
            // accepted, while a plain file or a dangling link is reported as ENOTDIR.
            struct stat st {};
            if (::stat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            error = ENOTDIR;
        }
        // Parents made before the failure stay in place; a later call finds them existing and goes
        // on from there.
        throw AppGroupError::containerUnreachable(*this, QStringLiteral("The folder ") + text::quotedName(prefix) +
                                                             QStringLiteral(" could not be created: ") +
                                                             QString::fromLocal8Bit(std::strerror(error)) + u'.');
    }
}

QString storedValue(AppGroupContainer::Route route) {
    return route == AppGroupContainer::Route::entitlement ? QStringLiteral("entitlement")
                                                          : QStringLiteral("homeDirectoryFallback");
}

QString routeDescription(AppGroupContainer::Route route) {
    return route == AppGroupContainer::Route::entitlement
               ? QStringLiteral("Found in the XDG data home ($XDG_DATA_HOME, else ~/.local/share).")
               : QStringLiteral("No XDG data home was found, so this path was built by hand inside your home folder. "
                                "The badge helper may not find it.");
}

// Reads back what storedValue() writes, matching exactly; other text gives no route instead of a
// default.
std::optional<AppGroupContainer::Route> appGroupRouteFromStored(const QString& stored) {
    if (stored == u"entitlement")
        return AppGroupContainer::Route::entitlement;
    if (stored == u"homeDirectoryFallback")
        return AppGroupContainer::Route::homeDirectoryFallback;
    return std::nullopt;
}

} // namespace tolvan
