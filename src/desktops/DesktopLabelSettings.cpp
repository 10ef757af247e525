/*
 * Holds the switch in memory: the stored value is read once, at construction, and later changes go
 * through updateProperty with the change signal.
 */
#include "desktops/DesktopLabelSettings.h"

#include "base/Observable.h"

namespace tolvan {

DesktopLabelSettings::DesktopLabelSettings(Defaults defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_isEnabled(m_defaults.boolValue(enabledKey).value_or(true)) {}

void DesktopLabelSettings::setEnabled(bool enabled) {
    updateProperty(this, m_isEnabled, enabled, &DesktopLabelSettings::isEnabledChanged);
}

} // namespace tolvan
