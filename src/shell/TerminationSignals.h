#pragma once

#include <QObject>

class QSocketNotifier;

namespace tolvan {

// Delivers SIGTERM, SIGINT and SIGHUP to the event loop: the handler only writes the signal's number into a pipe
// (async-signal-safe), and a socket notifier on the main thread reads it and emits received. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the default handling back.
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tolvan
