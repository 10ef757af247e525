#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QSslCertificate;

namespace tolvan {

// One GET over https from the network, for the update feed and the update archive: nothing kept on disk (no cache,
// a cookie jar that keeps and sends nothing), always from the network, redirects followed only when no less safe
// (never from https to http), and the answer taken only when its status is 200 and its final address is https on
// the expected host (the host compared as text). The body is read as it arrives and dropped once it holds more than
// the limit. Runs on the calling thread's event loop; nothing blocks. The transport (Qt Network) is a library of its
// own, libtolvan_https_fetch.so, loaded at the first fetch; without it every fetch fails.
struct HttpsFetch {
    struct Limits {
        // The most body bytes taken; one more ends the fetch as tooLarge.
        qint64 maxBytes = 0;
        // Bytes reserved for the body at the start.
        qint64 reservedBytes = 0;
        // Without a byte moving for this long, the transfer is dropped.
        std::chrono::milliseconds transferTimeout{15'000};
        // The whole fetch, redirects and body included, ends after this long.
        std::chrono::milliseconds wholeTimeout{30'000};
    };

    enum class Outcome { received, failed, tooLarge };
    struct Result {
        Outcome outcome = Outcome::failed;
        QByteArray body;
    };

    // Fetches url (which must be https on expectedHost, else fails without a request).
    static QCoro::Task<Result> get(QUrl url, QString expectedHost, Limits limits);

    // A certificate trusted besides the system's (the local test server's); none restores the system's alone. Defined
    // in the transport's library, which the test programs link.
    static void setExtraTrustedCertificateForTesting(std::optional<QSslCertificate> certificate);
};

// The transport library's entry point, found by this name: HttpsFetch::get's fetch itself.
using HttpsFetchTransport = QCoro::Task<HttpsFetch::Result> (*)(QUrl url, QString expectedHost,
                                                                HttpsFetch::Limits limits);
inline constexpr char httpsFetchTransportName[] = "tolvan_https_fetch_get";
inline constexpr char httpsFetchTransportFileName[] = "libtolvan_https_fetch.so";

} // namespace tolvan
