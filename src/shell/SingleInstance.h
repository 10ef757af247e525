#pragma once

#include "base/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace tolvan {

// One app per user. The first process takes a lock in the user's private runtime folder (0700) before it opens the
// database and listens on a local socket next to it; a later launch finds the lock taken, hands its request to the
// first process over the socket and exits. Two processes would each own a timer and end each other's sessions.
// The socket is a Unix stream socket of its own (no Qt Network, which start-up would otherwise map for it alone).
//
// Anything of this user's may connect, so a connection is held only while it is worth a descriptor: one that has not
// sent a complete line within lineTimeout is closed; at most maximumConnections are open at once, the oldest making
// way for a new one; a turn of the event loop accepts at most acceptsPerTurn; and when the process is out of
// descriptors the listening socket is not watched until one of its connections ends (or retryAfterRunningOut has
// passed), so the loop never spins on a connection it cannot take.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,      // this process holds the lock and listens
        handedOver, // another process holds it and took the request
        failed,     // another process holds it but did not answer, or the folder is not private
    };

    // The request line that shows the board window (the request lines themselves are ServicesRequest's).
    static QByteArray showBoardRequest();

    // How long a connection may take to send a complete line; the clock times it (tests pass a virtual one).
    static constexpr std::chrono::milliseconds lineTimeout{5000};
    static constexpr int maximumConnections = 64;
    static constexpr int acceptsPerTurn = 16;
    static constexpr std::chrono::milliseconds retryAfterRunningOut{250};

    explicit SingleInstance(QObject* parent = nullptr);
    explicit SingleInstance(Clock& clock, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "$XDG_RUNTIME_DIR/tolvan" when the runtime folder is set and absolute, else "/tmp/tolvan-<uid>". Made 0700
    // when missing; refused (empty) when it is not a folder owned by this user and private to them.
    static QString runtimeDirectory();

    // Takes the lock, or hands the request over; waits at most timeoutMs for the first process's answer.
    Claim claim(const QByteArray& request, int timeoutMs = 3000);
    // After a hand-over: the first process's answer line, "ok" or its refusal of the request.
    const QByteArray& answer() const { return m_answer; }

    // Answers each received request line after its checks ("ok" or the refusal); without a handler every request
    // is answered "ok". requestReceived is emitted either way, after the handler.
    using RequestHandler = std::function<QByteArray(const QByteArray& request)>;
    void setRequestHandler(RequestHandler handler) { m_handler = std::move(handler); }
    // The longest request line read; a longer one is answered with this refusal and its socket closed.
    static constexpr qint64 longestRequest = 8 * 1024 * 1024;
    static QByteArray oversizedAnswer() { return QByteArrayLiteral("Tolvan could not read the selection."); }
    // Why the last claim failed.
    const QString& failure() const { return m_failure; }
    // The connections open now, and whether the listening socket is watched (not while out of descriptors).
    int openConnections() const { return int(m_connections.size()); }
    bool isAccepting() const;

signals:
    // A later launch asked for something (a request line, without its end).
    void requestReceived(const QByteArray& request);

private:
    class Connection;

    bool listen(const QString& directory);
    void acceptConnections();
    void admit(int fd);
    void connectionEnded(Connection* connection);
    void lineCompleted(Connection* connection);
    void pauseAccepting();
    void resumeAccepting();
    QCoro::Task<> closeLateConnections();
    QCoro::Task<> resumeLater();

    int m_lockFd = -1;
    int m_serverFd = -1;
    QByteArray m_socketPath;
    QSocketNotifier* m_serverNotifier = nullptr;
    QString m_failure;
    QByteArray m_answer;
    RequestHandler m_handler;
    Clock& m_clock;
    // Oldest deadline first: a connection moves to the end when it completes a line.
    QList<Connection*> m_connections;
    bool m_sweeping = false;
    bool m_paused = false;
    bool m_retryPending = false;
};

} // namespace tolvan
