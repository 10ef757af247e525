#pragma once

#include <QString>
#include <QStringList>

namespace tolvan {

// The badge companion's autostart entry where no session reads the installed one. `cmake --install` puts the entry
// in "<prefix>/etc/xdg/autostart", which a login session reads only when "<prefix>/etc/xdg" is one of
// $XDG_CONFIG_DIRS (by default only /etc/xdg is). For such a prefix (~/.local, /usr/local, /usr), while the badges
// are on, the user's autostart folder holds a copy of the installed entry that starts the companion from the
// prefix, marked with the entry it copies; when they are switched off, the copy goes, and so it does once a session
// reads the installed entry. A program with no installed entry beside it (the build's) writes no copy and removes
// none but by the switch. An entry of the user's own at that place (one without the mark) is never touched.
struct CompanionAutostart {
    struct Places {
        QString installedEntry;        // "<prefix>/etc/xdg/autostart/<entry>"
        QStringList configDirectories; // the folders whose "autostart" a session reads besides the user's
        QString userEntry;             // "$XDG_CONFIG_HOME/autostart/<entry>"
        QString companion;             // the program the copy starts
    };
    // The running program's: its prefix is the folder above its own; $XDG_CONFIG_DIRS, else /etc/xdg.
    static Places places();

    // The key that marks a copy written here.
    static QString markKey() { return QStringLiteral("X-Tolvan-Copy-Of"); }

    // Writes, rewrites or removes the copy as the switch and the places ask; false when a write or removal failed.
    static bool keepInStep(bool badgesOn, const Places& places);
};

} // namespace tolvan
