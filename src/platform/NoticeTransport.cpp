#include "platform/NoticeTransport.h"

#include "base/DirectoryListing.h"
#include "base/FileDescriptor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolvan {

namespace {

// A directory is private when it is a real directory owned by this user that nobody else may enter.
bool isPrivateDirectory(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Opens (creating when asked) the directory `name` inside `parent` without following a link, and keeps it only
// when it is private.
FileDescriptor openPrivateChild(int parent, const char* name, bool create) {
    if (create && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return {};
    FileDescriptor fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen() || !isPrivateDirectory(fd.get()))
        return {};
    return fd;
}

struct Base {
    FileDescriptor fd;
    QString path;
};

// The notice root: "tolvan-notices" in a private runtime directory, else a per-user directory in /tmp.
Base openBase(bool create) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/')) {
        FileDescriptor parent(::open(runtime.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parent.isOpen() && isPrivateDirectory(parent.get())) {
            FileDescriptor fd = openPrivateChild(parent.get(), "tolvan-notices", create);
            if (fd.isOpen())
                return {std::move(fd), QString::fromLocal8Bit(runtime) + QStringLiteral("/tolvan-notices")};
            return {};
        }
    }
    FileDescriptor tmp(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!tmp.isOpen())
        return {};
    const QByteArray name = "tolvan-notices-" + QByteArray::number(::getuid());
    FileDescriptor fd = openPrivateChild(tmp.get(), name.constData(), create);
    if (!fd.isOpen())
        return {};
    return {std::move(fd), QStringLiteral("/tmp/") + QString::fromLatin1(name)};
}

// The directory of one notice name inside the root.
FileDescriptor openNameDirectory(const QString& name, bool create) {
    Base base = openBase(create);
    if (!base.fd.isOpen())
        return {};
    return openPrivateChild(base.fd.get(), NoticeTransport::fileNameFor(name).toLatin1().constData(), create);
}

// The address of an entry of an open directory. The path goes through /proc/self/fd so that it stays short and
// cannot be redirected by a link planted above the directory.
std::optional<sockaddr_un> addressOf(int directoryFd, const QByteArray& entry) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(directoryFd) + '/' + entry;
    if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

bool isSocketName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 5 && std::strcmp(name + length - 5, ".sock") == 0 && name[0] != '.';
}

} // namespace

struct NoticeTransport::Registration::State {
    FileDescriptor directory;
    FileDescriptor socket;
    QByteArray entry;
    std::function<void()> handler;
    // Owned by the context, so that it goes with it.
    QPointer<QSocketNotifier> notifier;
    bool active = true;
    bool delivering = false;

    // The most datagrams one turn of the event loop reads. A notice says only that something changed, so the
    // datagrams read in one turn make one notice; whatever is still waiting wakes the notifier again on a later
    // turn, so that a flood from another process can neither hold the loop nor make the handler run once per
    // datagram.
    static constexpr int batchLimit = 64;

    // Reads a bounded batch of waiting datagrams and calls the handler once when there was any, unless the
    // registration went meanwhile.
    static void deliver(const std::shared_ptr<State>& state) {
        state->delivering = true;
        bool received = false;
        char byte = 0;
        for (int read = 0; read < batchLimit;) {
            const ssize_t n = ::recv(state->socket.get(), &byte, sizeof byte, MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            received = true;
            ++read;
        }
        if (received && state->active)
            state->handler();
        state->delivering = false;
        if (!state->active) {
            // Released from inside the handler: the socket closes now that delivery has returned.
            state->socket.reset();
        }
    }
};

NoticeTransport::Registration::Registration(std::shared_ptr<State> state)
    : m_state(std::move(state)) {}

NoticeTransport::Registration::~Registration() {
    State& state = *m_state;
    state.active = false;
    if (state.notifier) {
        state.notifier->setEnabled(false);
        if (state.delivering)
            state.notifier->deleteLater();
        else
            delete state.notifier;
    }
    ::unlinkat(state.directory.get(), state.entry.constData(), 0);
    if (!state.delivering)
        state.socket.reset();
}

QString NoticeTransport::fileNameFor(const QString& name) {
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

std::optional<QString> NoticeTransport::directory() {
    Base base = openBase(true);
    if (!base.fd.isOpen())
        return std::nullopt;
    return base.path;
}

void NoticeTransport::post(const QString& name) {
    FileDescriptor directory = openNameDirectory(name, false);
    if (!directory.isOpen())
        return;
    // Collect the names first: removing stale entries while reading the directory could skip others.
    QList<QByteArray> entries;
    {
        DirectoryListing listing = DirectoryListing::copyOf(directory.get());
        if (!listing.isOpen())
            return;
        while (const dirent* entry = listing.next()) {
            if (isSocketName(entry->d_name))
                entries.append(QByteArray(entry->d_name));
        }
    }

    FileDescriptor sender(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!sender.isOpen())
        return;
    const char byte = 'n';
    for (const QByteArray& entry : entries) {
        struct stat st {};
        if (::fstatat(directory.get(), entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        const auto address = addressOf(directory.get(), entry);
        if (!address)
            continue;
        const ssize_t sent = ::sendto(sender.get(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un));
        // Nobody listens on a socket whose process has gone: remove it. A full queue (EAGAIN) already holds
        // notices for that observer, so nothing is lost by not waiting.
        if (sent < 0 && errno == ECONNREFUSED)
            ::unlinkat(directory.get(), entry.constData(), 0);
    }
}

std::unique_ptr<NoticeTransport::Registration> NoticeTransport::observe(const QString& name, QObject* context,
                                                                        std::function<void()> handler) {
    if (!context || !handler)
        return nullptr;
    auto state = std::make_shared<Registration::State>();
    state->directory = openNameDirectory(name, true);
    if (!state->directory.isOpen())
        return nullptr;
    state->socket = FileDescriptor(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!state->socket.isOpen())
        return nullptr;
    bool bound = false;
    for (int attempt = 0; attempt < 8 && !bound; ++attempt) {
        const quint64 random = QRandomGenerator::system()->generate64();
        state->entry = QByteArray::number(random, 16).rightJustified(16, '0') + ".sock";
        const auto address = addressOf(state->directory.get(), state->entry);
        if (!address)
            return nullptr;
        if (::bind(state->socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) == 0)
            bound = true;
        else if (errno != EADDRINUSE)
            return nullptr;
    }
    if (!bound)
        return nullptr;
    state->handler = std::move(handler);
    state->notifier = new QSocketNotifier(static_cast<qintptr>(state->socket.get()), QSocketNotifier::Read, context);
    std::weak_ptr<Registration::State> weak = state;
    QObject::connect(state->notifier, &QSocketNotifier::activated, context, [weak]() {
        if (auto strong = weak.lock())
            Registration::State::deliver(strong);
    });
    return std::unique_ptr<Registration>(new Registration(std::move(state)));
}

} // namespace tolvan
