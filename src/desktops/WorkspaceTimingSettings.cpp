/*
 * Keeps the timing pause in a Defaults store with no cached flag of its own: reading and storing
 * both go to pausedKey.
 */
#include "desktops/WorkspaceTimingSettings.h"

namespace tolvan {

WorkspaceTimingSettings::WorkspaceTimingSettings(Defaults defaults)
    : m_defaults(std::move(defaults)) {}

WorkspaceTimingSettings WorkspaceTimingSettings::standard() {
    WorkspaceTimingSettings settings(Defaults::standard());
    // The test spares later starts a removal when nothing is stored.
    if (settings.m_defaults.contains(obsoleteAutomaticTimingKey))
        settings.m_defaults.remove(obsoleteAutomaticTimingKey);
    return settings;
}

bool WorkspaceTimingSettings::storedPaused() const {
    return m_defaults.boolValue(pausedKey).value_or(false);
}

void WorkspaceTimingSettings::storePaused(bool paused) {
    m_defaults.setBool(pausedKey, paused);
}

} // namespace tolvan
