/*
 * Works out where the companion's autostart entries lie and makes the user's folder gain, keep or
 * lose a marked copy of the installed one. places() gathers the paths from the running program and
 * the environment; keepInStep() takes them with the badge switch and does the reading, writing and
 * removing. Ownership hangs on the mark line: copyOf() puts it into what is written, copiedEntry()
 * looks for it, and an entry without it is neither replaced nor deleted.
 */
#include "services/CompanionAutostart.h"

#include "platform/XdgDirectories.h"
#include "services/FinderIntegration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tolvan {

namespace {

constexpr qint64 largestEntry = 64 * 1024;

// Gives nothing for a missing path, a folder, an unreadable file or one above 64 KiB. The read is
// capped too, in case the file grows after the size test.
std::optional<QByteArray> readEntry(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > largestEntry)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(largestEntry);
}

// A desktop entry's Exec argument: quoted when it holds a character the format reserves.
QByteArray execArgument(const QString& program) {
    const QByteArray bytes = program.toUtf8();
    static const QByteArray reserved = " \t\n\"'\\><~|&;$*?#()`%";
    bool plain = true;
    for (const char c : bytes)
        plain = plain && !reserved.contains(c);
    if (plain)
        return bytes;
    QByteArray quoted = "\"";
    for (const char c : bytes) {
        // Two levels of escaping apply: the entry's string value is unescaped first, then the
        // quoted argument. A dollar sign is thus written as two backslashes and the sign; the
        // first pass leaves one backslash, the second none.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += "\\\\";
        quoted += c == '%' ? QByteArray("%%") : QByteArray(1, c);
    }
    return quoted + '"';
}

// Blanks before the equals sign are accepted, a longer key is not: "Exec = a" matches Exec,
// "Exec[de]=a" and "TryExec=a" do not.
bool isKey(const QByteArray& line, const QByteArray& key) {
    const QByteArray trimmed = line.trimmed();
    return trimmed.startsWith(key) && trimmed.mid(key.size()).trimmed().startsWith('=');
}

// The installed entry with its program lines naming the companion and the mark after the main group's header.
QByteArray copyOf(const QByteArray& installed, const CompanionAutostart::Places& places) {
    const QByteArray mark = CompanionAutostart::markKey().toUtf8() + '=' + places.installedEntry.toUtf8();
    QList<QByteArray> lines;
    bool inMainGroup = false;
    for (const QByteArray& line : installed.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Any other group header ends the main group, so the Exec lines of action groups are
        // copied unchanged.
        if (trimmed.startsWith('['))
            inMainGroup = trimmed == "[Desktop Entry]";
        if (inMainGroup && isKey(line, "Exec"))
            lines.append("Exec=" + execArgument(places.companion));
        else if (inMainGroup && isKey(line, "TryExec"))
            lines.append("TryExec=" + places.companion.toUtf8());
        else if (!(inMainGroup && isKey(line, CompanionAutostart::markKey().toUtf8())))
            lines.append(line);
        if (trimmed == "[Desktop Entry]")
            lines.append(mark);
    }
    return lines.join('\n');
}

// The installed entry a copy written here names; none for an entry without the mark.
std::optional<QByteArray> copiedEntry(const QByteArray& entry) {
    const QByteArray key = CompanionAutostart::markKey().toUtf8();
    for (const QByteArray& line : entry.split('\n')) {
        if (isKey(line, key))
            return line.mid(line.indexOf('=') + 1).trimmed();
    }
    return std::nullopt;
}

// canonicalFilePath() is empty for a path that does not exist; the cleaned path then allows a
// comparison all the same.
QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

} // namespace

CompanionAutostart::Places CompanionAutostart::places() {
    Places places;
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    places.installedEntry =
        QDir::cleanPath(program + QStringLiteral("/../etc/xdg/autostart/") + FinderIntegration::autostartEntryName());
    // Relative folders are dropped: "conf:/opt/xdg" leaves only /opt/xdg. When nothing remains,
    // /etc/xdg is used.
    for (const QString& folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            places.configDirectories.append(folder);
    }
    if (places.configDirectories.isEmpty())
        places.configDirectories = {QStringLiteral("/etc/xdg")};
    const QString configHome = XdgDirectories::configHome().value_or(
        QDir(XdgDirectories::userDatabaseHome()).filePath(QStringLiteral(".config")));
    places.userEntry = configHome + QStringLiteral("/autostart/") + FinderIntegration::autostartEntryName();
    places.companion = FinderIntegration::defaultCompanion();
    return places;
}

bool CompanionAutostart::keepInStep(bool badgesOn, const Places& places) {
    const QFileInfo user(places.userEntry);
    // A symbolic link is not read, so it counts as unmarked and the steps below neither remove nor
    // replace it.
    const std::optional<QByteArray> present = user.isSymLink() ? std::nullopt : readEntry(places.userEntry);
    const std::optional<QByteArray> copied = present ? copiedEntry(*present) : std::nullopt;
    const bool copyOfThisInstall = copied && *copied == places.installedEntry.toUtf8();
    // Switching off removes a marked copy whichever install it names, so this comes before the
    // test for an installed entry.
    if (!badgesOn)
        return copied ? QFile::remove(places.userEntry) : true;

    // A program without an installed entry beside it (the build's) leaves alone what an install wrote.
    const std::optional<QByteArray> installed = readEntry(places.installedEntry);
    if (!installed)
        return true;
    const QString installedFolder = canonical(QFileInfo(places.installedEntry).absolutePath());
    for (const QString& folder : places.configDirectories) {
        // The session reads the installed entry itself here, so this install's copy goes; a copy
        // that names another entry stays.
        if (canonical(folder + QStringLiteral("/autostart")) == installedFolder)
            return copyOfThisInstall ? QFile::remove(places.userEntry) : true;
    }
    // exists() is false for a dangling link, hence the second test. An entry that could not be
    // read counts as the user's own too.
    if ((user.exists() || user.isSymLink()) && !copied)
        return true; // the user's own entry decides
    const QByteArray wanted = copyOf(*installed, places);
    // A copy marked for another install differs at least in its mark line, so it is rewritten for
    // this one.
    if (present && *present == wanted)
        return true;
    if (!QDir().mkpath(user.absolutePath()))
        return false;
    QSaveFile save(places.userEntry);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    save.write(wanted);
    return save.commit();
}

} // namespace tolvan
