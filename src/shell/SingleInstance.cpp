#include "shell/SingleInstance.h"

#include "platform/RuntimeFolder.h"
#include "services/ServicesRequest.h"

#include <QPointer>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolvan {

namespace {

QString lockPath(const QString& directory) {
    return directory + QStringLiteral("/instance.lock");
}
QString socketPath(const QString& directory) {
    return directory + QStringLiteral("/instance.socket");
}

// The socket's address; none when the path does not fit one.
std::optional<sockaddr_un> addressOf(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return address;
}

// Reads what has arrived into buffer, until nothing more is there; false once the other end has closed (or the
// socket failed). Stops early once buffer holds more than limit.
bool readAvailable(int fd, QByteArray& buffer, qint64 limit) {
    char chunk[64 * 1024];
    while (buffer.size() <= limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            buffer.append(chunk, qsizetype(n));
        else if (n == 0)
            return false;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else if (errno != EINTR)
            return false;
    }
    return true;
}

// Writes what it can of bytes from written on; false once the other end cannot take more.
bool writeAvailable(int fd, const QByteArray& bytes, qsizetype& written) {
    while (written < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + written, std::size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (n > 0)
            written += qsizetype(n);
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

enum class HandOver { notListening, answered, unanswered };

// One later launch's attempt: connects to the first process's socket, sends the request line and reads the answer
// line, within the deadline.
HandOver handOver(const QByteArray& path, const QByteArray& request, const QDeadlineTimer& deadline,
                  QByteArray& answer) {
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return HandOver::notListening;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return HandOver::notListening;
    // A full backlog answers at once (EAGAIN), like no listener: the caller tries again.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        ::close(fd);
        return HandOver::notListening;
    }
    const QByteArray out = request + '\n';
    qsizetype written = 0;
    bool writable = true;
    bool open = true;
    QByteArray in;
    while (open && !in.contains('\n') && !deadline.hasExpired()) {
        const bool writing = writable && written < out.size();
        pollfd ready{fd, short(POLLIN | (writing ? POLLOUT : 0)), 0};
        const int waited = ::poll(&ready, 1, int(std::clamp<qint64>(deadline.remainingTime(), 1, 60'000)));
        if (waited <= 0)
            continue;
        // The answer may come before the whole request is taken (a refusal of an oversized one).
        if (ready.revents & (POLLIN | POLLHUP | POLLERR))
            open = readAvailable(fd, in, SingleInstance::longestRequest);
        if (writing && (ready.revents & POLLOUT))
            writable = writeAvailable(fd, out, written);
    }
    ::close(fd);
    const qsizetype end = in.indexOf('\n');
    if (end < 0)
        return HandOver::unanswered;
    answer = in.left(end + 1).trimmed();
    return HandOver::answered;
}

} // namespace

// One later launch's connection on the first process's side: its request lines answered in turn as they arrive.
// Its descriptor is closed as soon as it ends, so that a connection made to wait for its turn never holds one.
class SingleInstance::Connection : public QObject {
public:
    Connection(int fd, SingleInstance& owner, QDateTime deadline)
        : QObject(&owner)
        , deadline(std::move(deadline))
        , m_fd(fd)
        , m_owner(owner)
        , m_readable(fd, QSocketNotifier::Read)
        , m_writable(fd, QSocketNotifier::Write) {
        m_writable.setEnabled(false);
        connect(&m_readable, &QSocketNotifier::activated, this, &Connection::read);
        connect(&m_writable, &QSocketNotifier::activated, this, &Connection::write);
    }
    ~Connection() override { release(); }

    // Ends the connection now: its descriptor closed, the owner told, the object deleted later.
    void end() {
        if (m_fd < 0)
            return;
        release();
        m_owner.connectionEnded(this);
        deleteLater();
    }

    // When the connection is closed unless it completes a line first.
    QDateTime deadline;

private:
    void release() {
        if (m_fd < 0)
            return;
        m_readable.setEnabled(false);
        m_writable.setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }

    void read() {
        const bool open = readAvailable(m_fd, m_in, longestRequest);
        if (m_refused) {
            m_in.clear();
        } else {
            QPointer<Connection> guard(this);
            qsizetype lineEnd = -1;
            while ((lineEnd = m_in.indexOf('\n')) >= 0) {
                const QByteArray line = m_in.left(lineEnd + 1).trimmed();
                m_in.remove(0, lineEnd + 1);
                m_owner.lineCompleted(this);
                if (line.size() > longestRequest) {
                    send(oversizedAnswer());
                    continue;
                }
                // Answered after the request's checks, so that a refusal reaches the sender.
                const QByteArray answer = m_owner.m_handler ? m_owner.m_handler(line) : QByteArrayLiteral("ok");
                if (!guard)
                    return;
                send(answer);
                emit m_owner.requestReceived(line);
                if (!guard || m_fd < 0)
                    return;
            }
            // A sender that never ends its line is not allowed to grow the buffer without bound: a request beyond
            // the bound is answered as an unreadable selection.
            if (m_in.size() > longestRequest) {
                m_refused = true;
                m_in.clear();
                send(oversizedAnswer());
                m_closing = true;
            }
        }
        if (m_fd < 0)
            return;
        // The other end has closed: what is still to send goes first (a half-closed sender may wait for it).
        if (!open) {
            m_closing = true;
            m_readable.setEnabled(false);
        }
        if (m_closing && m_out.isEmpty())
            end();
    }

    void send(const QByteArray& answer) {
        m_out.append(answer + '\n');
        write();
    }

    void write() {
        if (m_fd < 0)
            return;
        if (!writeAvailable(m_fd, m_out, m_written)) {
            end();
            return;
        }
        if (m_written == m_out.size()) {
            m_out.clear();
            m_written = 0;
        }
        m_writable.setEnabled(!m_out.isEmpty());
        if (m_closing && m_out.isEmpty())
            end();
    }

    int m_fd;
    SingleInstance& m_owner;
    QSocketNotifier m_readable;
    QSocketNotifier m_writable;
    QByteArray m_in;
    QByteArray m_out;
    qsizetype m_written = 0;
    bool m_refused = false;
    bool m_closing = false;
};

SingleInstance::SingleInstance(QObject* parent)
    : SingleInstance(SystemClock::shared(), parent) {}

SingleInstance::SingleInstance(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock) {}

SingleInstance::~SingleInstance() {
    // The connections go first: none may tell this object of its end while it is being destroyed.
    const QList<Connection*> connections = m_connections;
    m_connections.clear();
    qDeleteAll(connections);
    if (m_serverFd >= 0) {
        delete m_serverNotifier;
        ::close(m_serverFd);
        ::unlink(m_socketPath.constData());
    }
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
    const QByteArray path = QFile::encodeName(socketPath(directory));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const HandOver outcome = handOver(path, request, deadline, m_answer);
        if (outcome == HandOver::answered)
            return Claim::handedOver;
        if (outcome == HandOver::unanswered)
            break;
        QThread::msleep(50);
    }
    m_failure = QStringLiteral("Tolvan is already running but did not answer.");
    return Claim::failed;
}

bool SingleInstance::listen(const QString& directory) {
    const QByteArray path = QFile::encodeName(socketPath(directory));
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Holding the lock means no other process listens there: a socket file left by a crash is stale.
    ::unlink(path.constData());
    // The socket file is the user's alone (its mode is taken from the socket's when it is bound).
    ::fchmod(fd, S_IRWXU);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0 ||
        ::chmod(path.constData(), S_IRWXU) != 0 || ::listen(fd, 50) != 0) {
        ::close(fd);
        return false;
    }
    m_serverFd = fd;
    m_socketPath = path;
    m_serverNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_serverNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

bool SingleInstance::isAccepting() const {
    return m_serverNotifier && m_serverNotifier->isEnabled();
}

void SingleInstance::acceptConnections() {
    // A few at a time: a flood of connections is taken over several turns, between which the app does its work.
    for (int taken = 0; taken < acceptsPerTurn;) {
        const int fd = ::accept4(m_serverFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd);
            ++taken;
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // The connection waits in the backlog until a descriptor is free; watching the socket meanwhile would
            // wake the loop at once, again and again.
            pauseAccepting();
            return;
        } else if (errno != EINTR && errno != ECONNABORTED) {
            return;
        }
    }
}

void SingleInstance::admit(int fd) {
    // The oldest makes way: a sender that is still to complete its line after all the later ones came is the one
    // most likely never to.
    if (m_connections.size() >= maximumConnections)
        m_connections.front()->end();
    m_connections.append(new Connection(fd, *this, m_clock.now().addMSecs(lineTimeout.count())));
    if (!m_sweeping)
        closeLateConnections();
}

void SingleInstance::lineCompleted(Connection* connection) {
    connection->deadline = m_clock.now().addMSecs(lineTimeout.count());
    if (m_connections.removeOne(connection))
        m_connections.append(connection);
}

void SingleInstance::connectionEnded(Connection* connection) {
    m_connections.removeOne(connection);
    if (m_paused)
        resumeAccepting();
}

void SingleInstance::pauseAccepting() {
    m_paused = true;
    m_serverNotifier->setEnabled(false);
    if (!m_retryPending)
        resumeLater();
}

void SingleInstance::resumeAccepting() {
    m_paused = false;
    if (m_serverNotifier)
        m_serverNotifier->setEnabled(true);
}

QCoro::Task<> SingleInstance::resumeLater() {
    // Descriptors may come free elsewhere in the process, with none of the connections ending.
    m_retryPending = true;
    QPointer<SingleInstance> self(this);
    co_await m_clock.sleep(retryAfterRunningOut, *this);
    if (!self)
        co_return;
    m_retryPending = false;
    if (m_paused)
        resumeAccepting();
}

QCoro::Task<> SingleInstance::closeLateConnections() {
    m_sweeping = true;
    QPointer<SingleInstance> self(this);
    while (!m_connections.isEmpty()) {
        const QDateTime now = m_clock.now();
        Connection* first = m_connections.front();
        if (first->deadline <= now) {
            first->end();
            continue;
        }
        co_await m_clock.sleep(std::chrono::milliseconds(now.msecsTo(first->deadline)), *this);
        if (!self)
            co_return;
    }
    m_sweeping = false;
}

QByteArray SingleInstance::showBoardRequest() {
    ServicesRequest request;
    request.verb = ServicesRequest::showBoard;
    return request.line();
}

} // namespace tolvan
