#include "folders/InstallLocationGate.h"

namespace tolvan {

QString InstallLocationGate::title() const {
    switch (verdict) {
    case InstallLocation::Verdict::translocated:
        return QStringLiteral("Move Tolvan to your Applications folder");
    case InstallLocation::Verdict::readOnlyVolume:
        return QStringLiteral("Tolvan is running from the disk image");
    case InstallLocation::Verdict::ok:
        break;
    }
    return QString();
}

QString InstallLocationGate::description() const {
    switch (verdict) {
    case InstallLocation::Verdict::translocated:
        return QStringLiteral("macOS is running Tolvan from a temporary copy, so it cannot save anything and Finder "
                              "will not offer its extension.\n\nDrag Tolvan into your Applications folder using "
                              "Finder, then open it from there. Moving it with `mv` in Terminal will not fix this.");
    case InstallLocation::Verdict::readOnlyVolume:
        return QStringLiteral("Tolvan is open from the disk image, which is read-only. Nothing it saves will survive, "
                              "and Finder will not offer its extension.\n\nDrag Tolvan into your Applications folder, "
                              "eject the disk image, then open Tolvan from Applications.");
    case InstallLocation::Verdict::ok:
        break;
    }
    return QString();
}

} // namespace tolvan
