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
class SingleInstance::Connection : public QObject {
public:
    Connection(int fd, SingleInstance& owner)
        : QObject(&owner)
        , m_fd(fd)
        , m_owner(owner)
        , m_readable(fd, QSocketNotifier::Read)
        , m_writable(fd, QSocketNotifier::Write) {
        m_writable.setEnabled(false);
        connect(&m_readable, &QSocketNotifier::activated, this, &Connection::read);
        connect(&m_writable, &QSocketNotifier::activated, this, &Connection::write);
    }
    ~Connection() override {
        m_readable.setEnabled(false);
        m_writable.setEnabled(false);
        ::close(m_fd);
    }

private:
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
                if (!guard)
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

    void end() {
        m_readable.setEnabled(false);
        m_writable.setEnabled(false);
        deleteLater();
    }

    const int m_fd;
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
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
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

void SingleInstance::acceptConnections() {
    for (;;) {
        const int fd = ::accept4(m_serverFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            new Connection(fd, *this);
        else if (errno != EINTR)
            return;
    }
}

QByteArray SingleInstance::showBoardRequest() {
    ServicesRequest request;
    request.verb = ServicesRequest::showBoard;
    return request.line();
}

} // namespace tolvan
