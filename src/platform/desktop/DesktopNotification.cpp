/*
 * Sends a single Notify call over the session bus and returns at once, so the caller never learns
 * whether it was shown.
 */
#include "platform/desktop/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace tolvan {

void DesktopNotification::notify(const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Qt marshals each argument by its C++ type, so 0u (replace no earlier notification) must stay
    // unsigned and -1 (the server picks the timeout) signed.
    message << QStringLiteral("Tolvan") << 0u << QString() << QStringLiteral("Tolvan") << body << QStringList()
            << QVariantMap() << -1;
    bus.asyncCall(message);
}

} // namespace tolvan
