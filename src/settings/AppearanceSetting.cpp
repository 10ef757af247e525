/*
 * Converts the appearance choice to and from its stored text and hands it to one applier shared by
 * all instances. Construction reads and applies the choice; a later change notifies, stores and
 * applies, in that order. Installing an applier does not run it, so an earlier choice reaches it
 * at the next apply().
 */
#include "settings/AppearanceSetting.h"

namespace tolvan {

namespace {
AppearanceSetting::Applier& installedApplier() {
    static AppearanceSetting::Applier applier;
    return applier;
}
} // namespace

QString rawValue(AppearancePreference preference) {
    switch (preference) {
    case AppearancePreference::light:
        return QStringLiteral("light");
    case AppearancePreference::dark:
        return QStringLiteral("dark");
    case AppearancePreference::system:
        break;
    }
    return QStringLiteral("system");
}

AppearancePreference appearancePreferenceFrom(const QString& raw) {
    if (raw == u"light")
        return AppearancePreference::light;
    if (raw == u"dark")
        return AppearancePreference::dark;
    return AppearancePreference::system;
}

// The stored text is read through m_defaults, which must therefore stay declared before
// m_preference.
AppearanceSetting::AppearanceSetting(Defaults defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_preference(appearancePreferenceFrom(m_defaults.stringValue(key()).value_or(QString()))) {
    apply();
}

void AppearanceSetting::setPreference(AppearancePreference preference) {
    if (preference != m_preference) {
        // Assigned before the signal, so slots read the new choice.
        m_preference = preference;
        emit preferenceChanged();
    }
    m_defaults.setString(key(), rawValue(m_preference));
    apply();
}

void AppearanceSetting::apply() const {
    if (const Applier& applier = installedApplier())
        applier(m_preference);
}

void AppearanceSetting::setApplier(Applier applier) {
    installedApplier() = std::move(applier);
}

} // namespace tolvan
