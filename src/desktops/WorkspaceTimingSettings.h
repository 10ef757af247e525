#pragma once

#include "platform/Defaults.h"

#include <QString>

namespace tolvan {

// Where the user's pause of on-desktop time is kept: "workspaceOnDesktopTimePaused" in the app's standard defaults.
// There is no switch that turns automatic timing off; the one of earlier versions is removed when the settings are
// made for the app.
class WorkspaceTimingSettings {
public:
    static inline const QString pausedKey = QStringLiteral("workspaceOnDesktopTimePaused");
    // The switch of automatic timing of earlier versions; nothing reads it any more.
    static inline const QString obsoleteAutomaticTimingKey = QStringLiteral("workspaceAutomaticTimingEnabled");

    explicit WorkspaceTimingSettings(Defaults defaults);
    // Over the app's standard defaults, with the obsolete switch removed right after.
    static WorkspaceTimingSettings standard();

    Defaults& defaults() { return m_defaults; }
    // The stored pause; false when absent or stored as another type.
    bool storedPaused() const;
    void storePaused(bool paused);

private:
    Defaults m_defaults;
};

} // namespace tolvan
