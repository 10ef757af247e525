#pragma once

#include "base/RequestGuard.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>

namespace tolvan {

class Clock;
class Launcher;

// Whether the badge companion `tolvan-finder-sync` runs for this user, switching it on, and the way to the
// desktop's keyboard-shortcut settings, for the settings window's Finder section (one per section). The companion
// runs when it holds its per-user lock; it starts at login through its XDG autostart entry. Main thread only.
class FinderIntegration : public QObject {
    Q_OBJECT
public:
    // The autostart entry's file name, in the system autostart folder and the user's.
    static QString autostartEntryName() { return QStringLiteral("io.quorvast.Tolvan.FinderSync.desktop"); }
    // The companion's program name.
    static QString companionName() { return QStringLiteral("tolvan-finder-sync"); }

    // desktop: the value of XDG_CURRENT_DESKTOP (a colon-separated list of names). companion: the program that
    // starts the companion. The launcher and clock must outlive the object.
    FinderIntegration(Launcher& launcher, Clock& clock, QString desktop, QString companion, QObject* parent = nullptr);
    // The app's: XDG_CURRENT_DESKTOP, and the companion beside the running program (else found in PATH).
    FinderIntegration(Launcher& launcher, Clock& clock, QObject* parent = nullptr);

    bool isExtensionEnabled() const { return m_isExtensionEnabled; }
    void setIsExtensionEnabled(bool enabled);
    bool servicesSettingsAvailable() const { return true; }

    // Reads afresh whether the companion holds its lock.
    void refresh();
    // While followed (a window shows the state), reads it again every followInterval on the clock, so a companion
    // started or stopped elsewhere shows without a click. Following twice is following once.
    void setFollowing(bool following);
    bool isFollowing() const { return m_following; }
    static constexpr std::chrono::milliseconds followInterval{2000};

    // What "Turn On…" and "Manage…" do: makes the autostart entry effective for the user (a user copy that hides
    // it is set back) and starts the companion when it does not run, then reads the state again (waiting a little
    // for a companion just started to take its lock).
    QCoro::Task<> turnOnExtension();

    // Opens the desktop's keyboard-shortcut settings; when they cannot be started, the desktop's settings program.
    // Nothing is reported.
    void openServicesSettings();

    // The user's autostart entry: "$XDG_CONFIG_HOME/autostart/<entry>".
    static QString userAutostartPath();
    // Sets Hidden and X-GNOME-Autostart-enabled of the user's entry back to on; true when nothing hides it now.
    static bool unhideUserAutostartEntry();
    // The companion beside the running program, else its name for a PATH lookup.
    static QString defaultCompanion();

signals:
    void isExtensionEnabledChanged();

private:
    Launcher& m_launcher;
    Clock& m_clock;
    QString m_desktop;
    QString m_companion;
    bool m_isExtensionEnabled = false;
    bool m_following = false;
    RequestGeneration m_follows;
};

} // namespace tolvan
