#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace tolvan::test {

// A real HTTPS server on 127.0.0.1 for the update transport's tests, serving the test certificate for "localhost"
// (tests/support/localhost-test.crt). Each path answers as scripted; every request's path is recorded.
class LocalHttpsServer final : public QObject {
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray body;
        // Extra header lines ("Location: …").
        QList<QByteArray> headers = {};
        // Sends the headers and this many body bytes, then stalls (keeps the connection open, sends nothing more).
        qint64 stallAfter = -1;
    };

    LocalHttpsServer();
    ~LocalHttpsServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // https://localhost:<port><path> (or another host name for the same server).
    QUrl url(const QString& path, const QString& host = QStringLiteral("localhost")) const;
    void answer(const QString& path, Response response) { m_responses.insert(path, std::move(response)); }
    // Paths requested so far, in order.
    const QList<QString>& requests() const { return m_requests; }

    // The certificate clients must trust.
    static QSslCertificate certificate();

private:
    void serve(QSslSocket* socket);
    void respond(QSslSocket* socket, const QString& path);

    QSslServer m_server;
    QMap<QString, Response> m_responses;
    QList<QString> m_requests;
};

} // namespace tolvan::test
