#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace tolvan {

// One app per user. The first process takes a lock in the user's private runtime folder (0700) before it opens the
// database and listens on a local socket next to it; a later launch finds the lock taken, hands its request to the
// first process over the socket and exits. Two processes would each own a timer and end each other's sessions.
// The socket is a Unix stream socket of its own (no Qt Network, which start-up would otherwise map for it alone).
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

    explicit SingleInstance(QObject* parent = nullptr);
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

signals:
    // A later launch asked for something (a request line, without its end).
    void requestReceived(const QByteArray& request);

private:
    class Connection;

    bool listen(const QString& directory);
    void acceptConnections();

    int m_lockFd = -1;
    int m_serverFd = -1;
    QByteArray m_socketPath;
    QSocketNotifier* m_serverNotifier = nullptr;
    QString m_failure;
    QByteArray m_answer;
    RequestHandler m_handler;
};

} // namespace tolvan
