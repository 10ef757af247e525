#pragma once

#include "platform/MotionPreference.h"

#include <QDBusConnection>
#include <QDBusVariant>

#include <optional>

namespace tolvan {

// Reduce Motion as the desktop's settings portal (org.freedesktop.portal.Settings on the session bus) tells it:
// GNOME's org.gnome.desktop.interface enable-animations false, or KDE's org.kde.kdeglobals.KDE
// AnimationDurationFactor 0, means reduce. Both are read when the object is made, without waiting, and followed
// through the portal's SettingChanged signal. Until an answer arrives, and when no portal answers at all, it means
// animate.
class PortalMotionPreference : public MotionPreference {
    Q_OBJECT
public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr const char* gnomeNamespace = "org.gnome.desktop.interface";
    static constexpr const char* gnomeKey = "enable-animations";
    static constexpr const char* kdeNamespace = "org.kde.kdeglobals.KDE";
    static constexpr const char* kdeKey = "AnimationDurationFactor";

    // On the session bus, or on the given bus.
    explicit PortalMotionPreference(QObject* parent = nullptr);
    explicit PortalMotionPreference(QDBusConnection bus, QObject* parent = nullptr);

    bool reduceMotion() const override;

    // What one setting's value says: true (reduce), false (animate), or nothing for a setting that is not one of the
    // two or a value of another type.
    static std::optional<bool> reducesMotion(const QString& settingNamespace, const QString& key,
                                             const QVariant& value);

private slots:
    void settingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void read(const char* settingNamespace, const char* key);
    void take(const QString& settingNamespace, const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    bool m_gnomeReduces = false;
    bool m_kdeReduces = false;
};

} // namespace tolvan
