// The https transport of HttpsFetch, in a library of its own that the app loads at its first fetch (the update
// check, some seconds after start-up): start-up maps neither Qt Network nor what it brings (Kerberos, the proxy
// resolver). It links Qt and QCoro alone, so that it holds no second copy of anything the app holds; test programs
// link it, for the certificate they trust.
#include "settings/HttpsFetch.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>
#include <string_view>

namespace tolvan {

namespace {

// A jar that sends no cookie and keeps none.
class NoCookies final : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

std::optional<QSslCertificate>& extraTrusted() {
    static std::optional<QSslCertificate> certificate;
    return certificate;
}

bool isExpected(const QUrl& url, const QString& expectedHost) {
    return url.scheme() == u"https" && url.host() == expectedHost;
}

bool hasStatus200(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

} // namespace

void HttpsFetch::setExtraTrustedCertificateForTesting(std::optional<QSslCertificate> certificate) {
    extraTrusted() = std::move(certificate);
}

namespace {

using Outcome = HttpsFetch::Outcome;

// No cookies, no redirect to a less safe place; the fetch owns its reply.
void prepare(QNetworkAccessManager& manager) {
    manager.setCookieJar(new NoCookies);
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    manager.setAutoDeleteReplies(false);
}

// From the network alone, kept in no cache, without cookies or HTTP/2, trusting the extra certificate when there is
// one.
QNetworkRequest requestFor(const QUrl& url, const HttpsFetch::Limits& limits) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(int(limits.transferTimeout.count()));
    if (extraTrusted()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificate(*extraTrusted());
        request.setSslConfiguration(ssl);
    }
    return request;
}

// Appends what arrives to the body, up to the limit; a status other than 200, an unexpected place or a body over
// the limit ends the fetch.
void collectBody(QNetworkReply* running, QByteArray& body, Outcome& ending, const HttpsFetch::Limits& limits,
                 const QString& expectedHost) {
    QObject::connect(running, &QNetworkReply::readyRead, running, [running, &body, &ending, limits, expectedHost] {
        if (ending != Outcome::received)
            return;
        // Only the final answer's body counts: a status other than 200 or an unexpected place ends the fetch.
        if (!hasStatus200(*running) || !isExpected(running->url(), expectedHost)) {
            ending = Outcome::failed;
            running->abort();
            return;
        }
        const qint64 room = limits.maxBytes - body.size();
        const QByteArray arrived = running->read(room + 1);
        if (arrived.size() > room) {
            ending = Outcome::tooLarge;
            body.clear();
            running->abort();
            return;
        }
        body.append(arrived);
    });
}

// Fails the fetch when the whole timer runs out before the reply finished.
void abortWhenWholeTimeoutEnds(QTimer& whole, QNetworkReply* running, Outcome& ending) {
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, running, [running, &ending] {
        if (running->isFinished())
            return;
        if (ending == Outcome::received)
            ending = Outcome::failed;
        running->abort();
    });
}

// What is left after the last readyRead (an answer that finishes at once has had none), and how the fetch ended.
Outcome readRest(QNetworkReply& running, QByteArray& body, Outcome ending, const HttpsFetch::Limits& limits,
                 const QString& expectedHost) {
    if (ending != Outcome::received)
        return ending;
    if (running.error() != QNetworkReply::NoError || !hasStatus200(running) || !isExpected(running.url(), expectedHost))
        return Outcome::failed;
    const qint64 room = limits.maxBytes - body.size();
    const QByteArray rest = running.read(room + 1);
    if (rest.size() > room)
        return Outcome::tooLarge;
    body.append(rest);
    return Outcome::received;
}

QCoro::Task<HttpsFetch::Result> fetch(QUrl url, QString expectedHost, HttpsFetch::Limits limits) {
    using Result = HttpsFetch::Result;
    if (!url.isValid() || !isExpected(url, expectedHost))
        co_return Result{};

    QNetworkAccessManager manager;
    prepare(manager);
    const QNetworkRequest request = requestFor(url, limits);

    // Before the reply, so the reply (and its handlers) goes first.
    QByteArray body;
    if (limits.reservedBytes > 0)
        body.reserve(limits.reservedBytes);
    Outcome ending = Outcome::received;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QNetworkReply* running = reply.get();
    collectBody(running, body, ending, limits, expectedHost);
    QTimer whole;
    abortWhenWholeTimeoutEnds(whole, running, ending);
    whole.start(limits.wholeTimeout);
    if (!running->isFinished())
        co_await qCoro(running, &QNetworkReply::finished);
    whole.stop();

    ending = readRest(*running, body, ending, limits, expectedHost);
    if (ending != Outcome::received)
        co_return Result{ending, {}};
    co_return Result{Outcome::received, std::move(body)};
}

} // namespace

} // namespace tolvan

static_assert(std::string_view(tolvan::httpsFetchTransportName) == "tolvan_https_fetch_get");

extern "C" QCoro::Task<tolvan::HttpsFetch::Result> tolvan_https_fetch_get(QUrl url, QString expectedHost,
                                                                          tolvan::HttpsFetch::Limits limits) {
    return tolvan::fetch(std::move(url), std::move(expectedHost), limits);
}
