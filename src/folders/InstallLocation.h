#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tolvan {

// Whether the app runs from a place where it can work as installed. The app's bundle is the directory that holds
// its executable. Its data lives in the XDG directories, so a read-only system prefix (/usr, /usr/local, /opt, /app,
// /snap, /nix/store) is the normal place of an installed build and never blocks it; a build run from any other
// read-only mount (a mounted image) cannot keep what it saves there and is told so.
class InstallLocation {
public:
    InstallLocation() = delete;

    enum class Verdict { ok, translocated, readOnlyVolume };

    // Reads the volume flags of a path: true when read-only, false when writable, nothing when they cannot be read.
    using VolumeProbe = std::function<std::optional<bool>(const QString& path)>;

    // The verdict for the running program.
    static Verdict current();
    // The verdict for a bundle at the given path, with the volume flags read through the probe: a path containing
    // "/AppTranslocation/" is translocated whatever its volume; otherwise a read-only volume outside the system
    // prefixes gives readOnlyVolume; everything else, including flags that cannot be read, is ok.
    static Verdict verdict(const QString& bundlePath, const VolumeProbe& probe);

    // The running program's bundle: the directory that holds its executable.
    static QString bundlePath();
    // Whether the volume that holds the path is mounted read-only (statvfs ST_RDONLY). False when the flags cannot
    // be read, so a volume that does not answer never blocks the app.
    static bool isOnReadOnlyVolume(const QString& path);
    // The flags of the volume that holds the path, through statvfs (and the folder layer's errno seam).
    static std::optional<bool> readVolumeIsReadOnly(const QString& path);
    // Whether the path lies in one of the read-only system prefixes where installed programs live.
    static bool isInSystemPrefix(const QString& path);
};

} // namespace tolvan
