/*
 * Asks the desktop shell over D-Bus, on a repeating timer, whether its overview is showing. The
 * timer and start both lead to poll, which awaits the probe and hands the answer to setOpen, where
 * repeated answers are dropped before the handler is called.
 */
#include "desktops/MissionControlWatcher.h"

#include "base/RequestGuard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <qcorodbuspendingcall.h>

namespace tolvan {

QCoro::Task<bool> GnomeShellOverviewProbe::isOverviewOpen() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive");
    const QDBusPendingCall call = bus.asyncCall(get, static_cast<int>(timeout.count()));
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    // Properties.Get wraps the value in a variant. The type is checked because toBool would also
    // convert numbers and strings.
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    co_return value.typeId() == QMetaType::Bool&& value.toBool();
}

MissionControlWatcher::MissionControlWatcher(OverviewProbe& probe, QObject* parent)
    : QObject(parent)
    , m_probe(probe) {
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

void MissionControlWatcher::start() {
    if (m_timer.isActive())
        return;
    // The timer starts first, because poll ignores its answer while the timer is inactive.
    m_timer.start();
    poll();
}

void MissionControlWatcher::stop() {
    m_timer.stop();
    if (m_isOpen)
        setOpen(false);
}

QCoro::Task<> MissionControlWatcher::poll() {
    if (m_isPolling)
        co_return;
    // Set before the wait, so that a timer tick during a slow answer returns at once.
    m_isPolling = true;
    const RequestGuard guard(this);
    auto asking = m_probe.isOverviewOpen();
    const bool open = co_await std::move(asking);
    if (!guard)
        co_return;
    m_isPolling = false;
    // An answer that arrives after a stop changes nothing.
    if (m_timer.isActive())
        setOpen(open);
}

void MissionControlWatcher::setOpen(bool open) {
    if (open == m_isOpen)
        return;
    // Stored before the call, so isOpen already gives the new value inside the handler.
    m_isOpen = open;
    if (m_onChange)
        m_onChange(open);
}

} // namespace tolvan
