#include "store/ContainerMove.h"

#include "base/Text.h"
#include "store/TolvanSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

// A settings suite is at most this large (as Defaults reads it); a bigger earlier file is never compared whole.
constexpr qint64 largestSuite = 16 * 1024 * 1024;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString systemSentence(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void step(const ContainerMove::System& system, ContainerMove::Step done) {
    if (system.afterStep)
        system.afterStep(done);
}

// The whole content of a regular file of suite size; none otherwise.
std::optional<QByteArray> readSmallFile(const QString& path) {
    if (!isRegularFile(path))
        return std::nullopt;
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + got > largestSuite) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

bool sameBytes(const QString& one, const QString& other) {
    const std::optional<QByteArray> a = readSmallFile(one);
    const std::optional<QByteArray> b = readSmallFile(other);
    return a && b && *a == *b;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

// Places a copy of the earlier settings at target across file systems: written beside it under a name of its own,
// synced, then renamed there without replacing. True when target then holds the earlier file's bytes (also when an
// earlier run placed them).
bool placeCopy(const QString& earlier, const QString& target, const ContainerMove::System& system) {
    const std::optional<QByteArray> bytes = readSmallFile(earlier);
    if (!bytes)
        return false;
    // A copy a stopped run was writing is not needed any more.
    const QFileInfo placed(target);
    const QString folder = placed.absolutePath();
    for (const QString& stray : QDir(folder).entryList({placed.fileName() + QStringLiteral(".moving-*")},
                                                       QDir::Files | QDir::Hidden | QDir::System)) {
        if (isRegularFile(folder + u'/' + stray))
            ::unlink(encoded(folder + u'/' + stray).constData());
    }
    QByteArray temporary = encoded(target) + ".moving-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, *bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.constData());
        return false;
    }
    step(system, ContainerMove::Step::settingsCopied);
    if (system.renameNoReplace(temporary.constData(), encoded(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error == EEXIST && sameBytes(earlier, target);
    }
    step(system, ContainerMove::Step::settingsPlaced);
    return true;
}

// The settings file of an earlier build, inside the container, goes to the config folder; the folders that held
// it go when they are empty.
void moveSettings(const AppGroupContainer& container, const ContainerMove::System& system) {
    const QString earlier = TolvanSettings::earlierSuitePath(container);
    const QString target = TolvanSettings::suitePath(container);
    if (!isRegularFile(earlier)) {
        // A run that stopped after placing the file may have left the folders that held it.
    } else if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        return;
    } else if (system.renameNoReplace(encoded(earlier).constData(), encoded(target).constData()) == 0) {
        step(system, ContainerMove::Step::settingsPlaced);
    } else {
        const int error = errno;
        // Another file system: copied first. Already placed (by a run that stopped before removing the earlier
        // file): only the same bytes let the earlier file go.
        const bool placed =
            error == EXDEV ? placeCopy(earlier, target, system) : error == EEXIST && sameBytes(earlier, target);
        if (!placed)
            return;
        if (::unlink(encoded(earlier).constData()) != 0)
            return;
        step(system, ContainerMove::Step::earlierSettingsRemoved);
    }
    const QString preferences = QFileInfo(earlier).absolutePath();
    const QString library = QFileInfo(preferences).absolutePath();
    const bool preferencesGone = ::rmdir(encoded(preferences).constData()) == 0 || errno == ENOENT;
    if (preferencesGone && ::rmdir(encoded(library).constData()) == 0)
        step(system, ContainerMove::Step::earlierFoldersRemoved);
}

// Earlier builds kept the update downloads in "<data home>/Tolvan/Updates" beside the data folder, so the new
// place may be there already holding nothing else. Those downloads join the earlier folder (one rename), and the
// then empty new place goes, so that the folder can be moved whole.
void clearDownloadsOnlyPlace(const QString& target, const QString& earlier, const ContainerMove::System& system) {
    struct stat st {};
    if (::lstat(encoded(target).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const QStringList entries =
        QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    const QString downloads = QStringLiteral("Updates");
    if (entries.size() > 1 || (entries.size() == 1 && entries.front() != downloads))
        return;
    if (!entries.isEmpty()) {
        const QString from = target + u'/' + downloads;
        const QString to = earlier + u'/' + downloads;
        if (exists(to) || system.renameNoReplace(encoded(from).constData(), encoded(to).constData()) != 0)
            return;
        step(system, ContainerMove::Step::downloadsJoinedEarlierFolder);
    }
    if (::rmdir(encoded(target).constData()) == 0)
        step(system, ContainerMove::Step::emptyNewPlaceRemoved);
}

} // namespace

ContainerMove::System ContainerMove::system() {
    return {
        [](const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); },
        {}};
}

AppGroupContainer ContainerMove::settle() {
    return settle(AppGroupContainer::resolve(), AppGroupContainer::platformDataDirectory(), system());
}

AppGroupContainer ContainerMove::settle(AppGroupContainer container, const std::optional<QString>& dataDirectory,
                                        const System& system) {
    const std::optional<QString> earlier = container.route == AppGroupContainer::Route::entitlement
                                               ? AppGroupContainer::earlierPath(container.identifier, dataDirectory)
                                               : std::nullopt;
    if (earlier && QFileInfo(*earlier).isDir()) {
        const QString target = container.path();
        QString reason;
        clearDownloadsOnlyPlace(target, *earlier, system);
        if (exists(target)) {
            reason = text::quotedName(target) + QStringLiteral(" exists already, so it was not moved there.");
        } else if (system.renameNoReplace(encoded(*earlier).constData(), encoded(target).constData()) == 0) {
            step(system, Step::folderRenamed);
        } else {
            const int error = errno;
            // Moved at the same moment by the badge companion's start-up: the folder is at its place.
            if (!(error == ENOENT && QFileInfo(target).isDir()))
                reason = QStringLiteral("it could not be moved to ") + text::quotedName(target) + QStringLiteral(": ") +
                         systemSentence(error) + u'.';
        }
        if (!reason.isEmpty()) {
            container.url = QUrl::fromLocalFile(*earlier);
            container.placeNote =
                QStringLiteral("The data folder of an earlier version is used where it is: ") + reason;
        }
    }
    moveSettings(container, system);
    return container;
}

} // namespace tolvan
