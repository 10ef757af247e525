#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace tolvan {

class BundleInfo;

// The directory the app and its badge companion share (the database and the rest of the app's data). On Linux the
// platform's container for this build's own identifier is "<XDG data home>/Tolvan" (route entitlement), for
// another identifier (TOLVAN_APP_GROUP, a test's) "<XDG data home>/<identifier>"; the XDG data home is
// $XDG_DATA_HOME when it is set and absolute, else $HOME/.local/share. Earlier builds kept this build's data in
// "<XDG data home>/<identifier>"; ContainerMove brings such a folder to its place. Only when no data home can be
// found at all is the path built by hand inside the user's home directory as
// "~/Library/Group Containers/<identifier>" (route homeDirectoryFallback).
struct AppGroupContainer {
    enum class Route { entitlement, homeDirectoryFallback };

    QString identifier;
    QUrl url;
    Route route = Route::entitlement;
    // Empty when the container is at its usual place; else why an earlier folder is used where it is instead
    // (shown by Diagnostics).
    QString placeNote = {};

    // The container's file-system path.
    QString path() const { return url.toLocalFile(); }

    // Whether a candidate identifier can be used: not empty, no unexpanded build setting ("$(" or
    // "REPLACE_WITH"), no leading ".", and a single safe path component (no "/", no NUL), since it is joined into
    // paths.
    static bool isUsableIdentifier(const QString& candidate);

    // The identifier from the information list ("TolvanAppGroupIdentifier"), else from the environment variable
    // "TOLVAN_APP_GROUP"; throws AppGroupError (identifierNotConfigured) when neither is usable.
    static QString configuredIdentifier();
    static QString configuredIdentifier(const BundleInfo& info, const std::optional<QString>& environmentValue);

    // The container of the configured identifier (throws what configuredIdentifier() throws).
    static AppGroupContainer resolve();
    // The container for an identifier, given the platform's data directory (none when there is none) and the home
    // directory.
    static AppGroupContainer resolve(const QString& identifier, const std::optional<QString>& dataDirectory,
                                     const QString& homeDirectory);

    // The name of an identifier's folder in the data directory: "Tolvan" for this build's own identifier, else the
    // identifier.
    static QString folderName(const QString& identifier);
    // Where earlier builds kept the container of an identifier whose folder is now named otherwise
    // ("<data directory>/<identifier>"); none for another identifier or without a data directory.
    static std::optional<QString> earlierPath(const QString& identifier, const std::optional<QString>& dataDirectory);

    // The platform's data directory for containers: the XDG data home ($XDG_DATA_HOME when it is an absolute path,
    // else $HOME/.local/share when $HOME is absolute); none when neither is.
    static std::optional<QString> platformDataDirectory();
    // The current user's home directory from the user database, else the process's home directory.
    static QString userHomeDirectory();

    // Creates the directory with its parents (an existing directory is fine); every folder it makes is 0700 (the
    // container exactly, whatever the umask) and an existing folder keeps its mode. Throws AppGroupError
    // (containerUnreachable) when it cannot. The second form takes the mkdir to use (tests inject failures).
    void ensureDirectory() const;
    void ensureDirectory(const std::function<int(const char* path, mode_t mode)>& makeDirectory) const;

    bool operator==(const AppGroupContainer&) const = default;
};

// "entitlement", "homeDirectoryFallback".
QString storedValue(AppGroupContainer::Route route);
// How the container's path was chosen, in a sentence for the diagnostics and the start-up error.
QString routeDescription(AppGroupContainer::Route route);
std::optional<AppGroupContainer::Route> appGroupRouteFromStored(const QString& stored);

} // namespace tolvan
