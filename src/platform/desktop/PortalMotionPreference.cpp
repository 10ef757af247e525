/*
 * Keeps one flag per desktop setting and reports reduced motion while either is set. The
 * constructor subscribes to changes and then sends one read per setting. Answers and signals
 * arrive later through the event loop and meet in take(), which unwraps the value, lets
 * reducesMotion() judge it and updates the matching flag. Without a connected bus both flags stay
 * false.
 */
#include "platform/desktop/PortalMotionPreference.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tolvan {
namespace {

// The portal wraps a read value in one variant more than a signalled one (Read answers a variant holding the
// setting's variant); either is unwrapped to the plain value.
QVariant unwrapped(QVariant value) {
    // The exact type check ends the loop at the first value that is not itself a D-Bus variant, so
    // a plain value passes through unchanged.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalMotionPreference::PortalMotionPreference(QObject* parent)
    : PortalMotionPreference(QDBusConnection::sessionBus(), parent) {}

PortalMotionPreference::PortalMotionPreference(QDBusConnection bus, QObject* parent)
    : MotionPreference(parent)
    , m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    // Subscribing comes before the reads, so a change made while they are under way is not missed.
    // The SLOT text is matched at run time: its parameter types must stay in step with
    // settingChanged().
    m_bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                  QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(gnomeNamespace, gnomeKey);
    read(kdeNamespace, kdeKey);
}

bool PortalMotionPreference::reduceMotion() const {
    return m_gnomeReduces || m_kdeReduces;
}

std::optional<bool> PortalMotionPreference::reducesMotion(const QString& settingNamespace, const QString& key,
                                                          const QVariant& value) {
    if (settingNamespace == QLatin1String(gnomeNamespace) && key == QLatin1String(gnomeKey)) {
        // Only a real bool is judged, since toBool() would also turn numbers and text into an
        // answer. The sense is inverted: animations enabled (true) gives false, do not reduce.
        if (value.metaType() != QMetaType::fromType<bool>())
            return std::nullopt;
        return !value.toBool();
    }
    if (settingNamespace == QLatin1String(kdeNamespace) && key == QLatin1String(kdeKey)) {
        bool isNumber = false;
        const double factor = value.toDouble(&isNumber);
        if (!isNumber || value.metaType() == QMetaType::fromType<QString>())
            return std::nullopt;
        return factor == 0;
    }
    return std::nullopt;
}

void PortalMotionPreference::read(const char* settingNamespace, const char* key) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                                       QString::fromLatin1(settingsInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(settingNamespace) << QString::fromLatin1(key);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // With this object as the context and as the watcher's parent, no answer reaches the lambda
    // after the object is destroyed.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, ns = QString::fromLatin1(settingNamespace),
             name = QString::fromLatin1(key)](QDBusPendingCallWatcher* done) {
                // Deletion is deferred because the watcher is still emitting the signal that runs
                // this lambda.
                done->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *done;
                // No portal, or one that does not know the setting: that setting asks for nothing.
                if (reply.isError())
                    return;
                take(ns, name, reply.value().variant());
            });
}

void PortalMotionPreference::settingChanged(const QString& settingNamespace, const QString& key,
                                            const QDBusVariant& value) {
    take(settingNamespace, key, value.variant());
}

void PortalMotionPreference::take(const QString& settingNamespace, const QString& key, const QVariant& value) {
    const std::optional<bool> reduces = reducesMotion(settingNamespace, key, unwrapped(value));
    if (!reduces)
        return;
    // The combined answer is compared, not the single flag: when KDE's flag is already set,
    // GNOME's turning true emits nothing.
    const bool before = reduceMotion();
    (settingNamespace == QLatin1String(gnomeNamespace) ? m_gnomeReduces : m_kdeReduces) = *reduces;
    if (reduceMotion() != before)
        emit reduceMotionChanged();
}

} // namespace tolvan
