// Floods the observers of a notice name with datagrams, as any process of the same user could.
//   tolvan_notice_flooder <name> <milliseconds>   prints "flooding", sends to every socket of the name, without
//                                                ever waiting, for that long, then prints the number sent
#include "platform/NoticeTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const auto base = tolvan::NoticeTransport::directory();
    if (!base)
        return 3;
    // Relative addresses keep them short however deep the runtime directory is.
    const QString folder = *base + QLatin1Char('/') + tolvan::NoticeTransport::fileNameFor(args.at(1));
    if (::chdir(QFile::encodeName(folder).constData()) != 0)
        return 3;
    QList<int> sockets;
    for (const QString& entry : QDir(folder).entryList({QStringLiteral("*.sock")}, QDir::System)) {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(entry);
        if (fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
            return 3;
        std::copy(name.begin(), name.end(), address.sun_path);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return 3;
        sockets.append(fd);
    }
    if (sockets.isEmpty())
        return 3;
    std::printf("flooding\n");
    std::fflush(stdout);
    const qint64 duration = args.at(2).toLongLong();
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    const char byte = 'f';
    while (clock.elapsed() < duration) {
        for (const int fd : sockets) {
            // A full receiver is tried again at once: the queue is refilled the moment it has room.
            if (::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1)
                ++sent;
        }
    }
    std::printf("%lld\n", static_cast<long long>(sent));
    std::fflush(stdout);
    return 0;
}
