#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace tolvan {

// Sleep and wake of the system from logind (org.freedesktop.login1, PrepareForSleep). While the app runs it holds a
// delay inhibitor, so the system waits (up to logind's own bound) until the app has written the end of the open
// session; releaseInhibitor() lets it go, and the next wake takes a new one.
class SleepNotices : public QObject {
    Q_OBJECT
public:
    // The system bus (DBUS_SYSTEM_BUS_ADDRESS picks another one, as the tests do).
    explicit SleepNotices(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    bool isConnected() const { return m_connected; }
    bool holdsInhibitor() const { return m_inhibitor.isValid(); }
    // Closes the delay inhibitor: the system may sleep now.
    void releaseInhibitor();

signals:
    void willSleep();
    void didWake();
    // A delay inhibitor was taken (after the start and after every wake).
    void inhibitorTaken();

private slots:
    void prepareForSleep(bool sleeping);

private:
    void takeInhibitor();

    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_inhibitor;
    bool m_connected = false;
};

// The displays going to sleep and waking (ScreenSaverDisplaySleep reads them from the X screen saver).
class DisplaySleepNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void displaysSlept();
    void displaysWoke();
};

} // namespace tolvan
