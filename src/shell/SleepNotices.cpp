/*
 * Relays logind's PrepareForSleep signal as willSleep and didWake, and holds a delay lock that
 * gives listeners time to act before the machine suspends. The lock is first requested once the
 * signal is connected, is dropped by releaseInhibitor(), and is requested again on wake if it is
 * no longer held.
 */
#include "shell/SleepNotices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tolvan {

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

SleepNotices::SleepNotices(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    m_connected =
        m_bus.connect(service, path, manager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    // Without the signal nothing would tell when to let go, so no lock is taken.
    if (m_connected)
        takeInhibitor();
}

void SleepNotices::takeInhibitor() {
    if (m_inhibitor.isValid())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    // A "delay" lock only postpones sleep, up to logind's own time limit; it cannot prevent it.
    call << QStringLiteral("sleep") << QStringLiteral("Tolvan") << QStringLiteral("Ending the focus session")
         << QStringLiteral("delay");
    // Asked without waiting: the answer must not hold up the start or the wake.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        w->deleteLater();
        if (reply.isError() || !reply.value().isValid())
            return;
        // The lock lasts while its descriptor is open, so the member keeps it beyond the reply's
        // life.
        m_inhibitor = reply.value();
        emit inhibitorTaken();
    });
}

void SleepNotices::releaseInhibitor() {
    // Replacing the held descriptor with an empty one closes it, which ends this lock's delay.
    m_inhibitor = QDBusUnixFileDescriptor();
}

void SleepNotices::prepareForSleep(bool sleeping) {
    if (sleeping) {
        emit willSleep();
    } else {
        takeInhibitor();
        emit didWake();
    }
}

} // namespace tolvan
