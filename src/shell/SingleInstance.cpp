#include "shell/SingleInstance.h"

#include "platform/RuntimeFolder.h"
#include "services/ServicesRequest.h"

#include <QPointer>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

QString lockPath(const QString& directory) {
    return directory + QStringLiteral("/instance.lock");
}
QString socketPath(const QString& directory) {
    return directory + QStringLiteral("/instance.socket");
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::runtimeDirectory() {
    return RuntimeFolder::path();
}

SingleInstance::Claim SingleInstance::claim(const QByteArray& request, int timeoutMs) {
    m_failure.clear();
    m_answer.clear();
    const QString directory = runtimeDirectory();
    if (directory.isEmpty()) {
        m_failure = QStringLiteral("The runtime folder for Tolvan is not private to this user.");
        return Claim::failed;
    }
    const QByteArray lock = QFile::encodeName(lockPath(directory));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_failure = QStringLiteral("The instance lock could not be opened.");
        return Claim::failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lockFd = fd;
        if (!listen(directory)) {
            m_failure = QStringLiteral("The instance socket could not be opened.");
            return Claim::failed;
        }
        return Claim::first;
    }
    ::close(fd);

    // The first process listens right after taking the lock; give it a moment when it has only just started.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath(directory));
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(request + '\n');
            while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState &&
                   !deadline.hasExpired())
                socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
            while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
                socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
            if (socket.canReadLine()) {
                m_answer = socket.readLine().trimmed();
                return Claim::handedOver;
            }
            break;
        }
        QThread::msleep(50);
    }
    m_failure = QStringLiteral("Tolvan is already running but did not answer.");
    return Claim::failed;
}

bool SingleInstance::listen(const QString& directory) {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock means no other process listens there: a socket file left by a crash is stale.
    QLocalServer::removeServer(socketPath(directory));
    if (!m_server->listen(socketPath(directory)))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("refused").toBool()) {
                socket->readAll();
                return;
            }
            QPointer<QLocalSocket> guard(socket);
            while (guard && socket->canReadLine()) {
                const QByteArray line = socket->readLine().trimmed();
                // Answered after the request's checks, so that a refusal reaches the sender.
                const QByteArray answer = line.size() > longestRequest ? oversizedAnswer()
                                          : m_handler                  ? m_handler(line)
                                                                       : QByteArrayLiteral("ok");
                if (line.size() > longestRequest) {
                    socket->write(answer + '\n');
                    socket->flush();
                    continue;
                }
                if (!guard)
                    return;
                socket->write(answer + '\n');
                socket->flush();
                emit requestReceived(line);
            }
            // A sender that never ends its line is not allowed to grow the buffer without bound: a request beyond
            // the bound is answered as an unreadable selection.
            if (guard && socket->bytesAvailable() > longestRequest) {
                socket->setProperty("refused", true);
                socket->write(oversizedAnswer() + '\n');
                socket->flush();
                socket->disconnectFromServer();
                socket->readAll();
            }
        });
    }
}

QByteArray SingleInstance::showBoardRequest() {
    ServicesRequest request;
    request.verb = ServicesRequest::showBoard;
    return request.line();
}

} // namespace tolvan
