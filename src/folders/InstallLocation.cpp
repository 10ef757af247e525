/*
 * Judges from the executable's directory and the flags of its volume whether the app can work
 * where it runs. current() hands the real path and the statvfs reader to verdict(), which itself
 * reads no volume except through that probe.
 */
#include "folders/InstallLocation.h"

#include "folders/FileSystemFaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <array>

#include <sys/statvfs.h>

namespace tolvan {

namespace {
constexpr std::array<const char*, 6> systemPrefixes{"/usr", "/usr/local", "/opt", "/app", "/snap", "/nix/store"};
} // namespace

InstallLocation::Verdict InstallLocation::current() {
    return verdict(bundlePath(), &readVolumeIsReadOnly);
}

InstallLocation::Verdict InstallLocation::verdict(const QString& bundlePath, const VolumeProbe& probe) {
    // An empty probe and unreadable flags both count as writable.
    const bool readOnly = probe ? probe(bundlePath).value_or(false) : false;
    if (bundlePath.contains(QLatin1String("/AppTranslocation/")))
        return Verdict::translocated;
    if (readOnly && !isInSystemPrefix(bundlePath))
        return Verdict::readOnlyVolume;
    return Verdict::ok;
}

QString InstallLocation::bundlePath() {
    return QCoreApplication::applicationDirPath();
}

bool InstallLocation::isOnReadOnlyVolume(const QString& path) {
    return readVolumeIsReadOnly(path).value_or(false);
}

std::optional<bool> InstallLocation::readVolumeIsReadOnly(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // A forced errno stands in for a failed statvfs.
    if (FileSystemFaults::forcedErrno(native) != 0)
        return std::nullopt;
    struct statvfs volume {};
    if (::statvfs(native.constData(), &volume) != 0)
        return std::nullopt;
    return (volume.f_flag & ST_RDONLY) != 0;
}

bool InstallLocation::isInSystemPrefix(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    for (const char* prefix : systemPrefixes) {
        const QLatin1String p(prefix);
        // The slash keeps the match on whole components: /opt/tolvan lies in /opt,
        // /optional/tolvan does not.
        if (clean == p || clean.startsWith(p + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace tolvan
