#pragma once

#include "platform/Defaults.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace tolvan {

// The user's choice of look: follow the system, or force light or dark.
enum class AppearancePreference { system, light, dark };

QString rawValue(AppearancePreference preference);
// "light" and "dark" exactly; anything else (also "system", or another letter case) is system.
AppearancePreference appearancePreferenceFrom(const QString& raw);
inline QList<AppearancePreference> allAppearancePreferences() {
    return {AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};
}

// Holds the appearance choice, keeps it under "appearancePreference" in the defaults and applies it to the whole
// application. Applying goes through the applier the windows' library installs once the application object exists
// (it sets the application's palette, which every widget reads when it paints); before that, apply() does nothing.
class AppearanceSetting : public QObject {
    Q_OBJECT
public:
    using Applier = std::function<void(AppearancePreference)>;

    // Reads the stored choice and applies it.
    explicit AppearanceSetting(Defaults defaults, QObject* parent = nullptr);

    static QString key() { return QStringLiteral("appearancePreference"); }

    AppearancePreference preference() const { return m_preference; }
    // The settings picker: notifies only on a change, but always stores the raw value and applies it.
    void setPreference(AppearancePreference preference);
    void apply() const;

    // The application-wide applier; an empty one means there is no application object to apply to.
    static void setApplier(Applier applier);

signals:
    void preferenceChanged();

private:
    Defaults m_defaults;
    AppearancePreference m_preference = AppearancePreference::system;
};

} // namespace tolvan
