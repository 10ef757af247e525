/*
 * Answers HTTPS requests on a loopback port with responses looked up by path. The constructor sets
 * up TLS and starts listening; each accepted connection goes to serve, which gathers bytes until a
 * request head is complete, records the path and has respond write the answer. All of this is
 * driven by socket signals, so the event loop must run while a client waits.
 */
#include "support/LocalHttpsServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace tolvan::test {

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    // qFatal ends the process, so a missing certificate or key stops the whole run and not just
    // one case.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

QSslCertificate LocalHttpsServer::certificate() {
    return QSslCertificate(readFile(QStringLiteral(TOLVAN_TEST_SUPPORT_DIR "/localhost-test.crt")), QSsl::Pem);
}

LocalHttpsServer::LocalHttpsServer() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate());
    configuration.setPrivateKey(
        QSslKey(readFile(QStringLiteral(TOLVAN_TEST_SUPPORT_DIR "/localhost-test.key")), QSsl::Rsa, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (m_server.hasPendingConnections()) {
            if (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection()))
                serve(socket);
        }
    });
    // Port 0 lets the system pick a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the local HTTPS server cannot listen");
}

LocalHttpsServer::~LocalHttpsServer() = default;

QUrl LocalHttpsServer::url(const QString& path, const QString& host) const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port());
    url.setPath(path);
    return url;
}

void LocalHttpsServer::serve(QSslSocket* socket) {
    socket->setParent(this);
    // Shared with the lambda below, so that bytes of an unfinished request survive from one
    // readyRead to the next; each connection has its own.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QIODevice::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        buffer->remove(0, end + 4);
        // "GET /a HTTP/1.1" splits into three parts, of which the second, "/a", is the path. A
        // malformed line is recorded as an empty path.
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
        m_requests.append(path);
        respond(socket, path);
    });
}

void LocalHttpsServer::respond(QSslSocket* socket, const QString& path) {
    const Response response = m_responses.value(path, Response{404, "not here", {}, -1});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    for (const QByteArray& line : response.headers)
        head += line + "\r\n";
    head += "\r\n";
    socket->write(head);
    // Content-Length has already promised the whole body: with 10 bytes and stallAfter 4, the
    // client gets 4 and keeps waiting for 6.
    if (response.stallAfter >= 0) {
        socket->write(response.body.left(response.stallAfter));
        return;
    }
    socket->write(response.body);
}

} // namespace tolvan::test
