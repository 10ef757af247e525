/*
 * Works out the user's base directories from environment variables, read afresh at each call and
 * put through one shared rule; the home directory from the user database is a separate lookup that
 * plays no part in that rule.
 */
#include "platform/XdgDirectories.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace tolvan {

std::optional<QString> XdgDirectories::resolve(const QString& variableValue, const QString& homeDirectory,
                                               const QString& defaultInHome) {
    // A relative value counts as unset: "data" with the home directory "/home/u/" gives
    // "/home/u/.local/share" for the data directory.
    if (!variableValue.isEmpty() && QDir::isAbsolutePath(variableValue))
        return QDir::cleanPath(variableValue);
    if (!homeDirectory.isEmpty() && QDir::isAbsolutePath(homeDirectory))
        return QDir::cleanPath(QDir(homeDirectory).filePath(defaultInHome));
    return std::nullopt;
}

std::optional<QString> XdgDirectories::dataHome() {
    return resolve(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"), QStringLiteral(".local/share"));
}

std::optional<QString> XdgDirectories::configHome() {
    return resolve(qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("HOME"), QStringLiteral(".config"));
}

std::optional<QString> XdgDirectories::stateHome() {
    return resolve(qEnvironmentVariable("XDG_STATE_HOME"), qEnvironmentVariable("HOME"),
                   QStringLiteral(".local/state"));
}

QString XdgDirectories::userDatabaseHome() {
    // getpwuid gives null when it finds no entry, and its result lives in static storage that a
    // later call may overwrite, so the path is copied out at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] != '\0')
        return QFile::decodeName(entry->pw_dir);
    return QDir::homePath();
}

} // namespace tolvan
