#pragma once

#include "platform/Defaults.h"
#include "settings/Appcast.h"
#include "settings/HttpsFetch.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tolvan {

// The update check: fetches the feed from the product's site, judges it against the running build, keeps the
// outcome in the app's standard defaults and posts the availability notice when the build on offer changes. A value
// that each user makes where it needs it (the delegate's checks, the banner, the settings and diagnostics windows);
// any number may exist at once, all sharing the stored keys. Every failure ends as unknown with nothing written.
struct UpdateChecker {
    using Transport = std::function<QCoro::Task<std::optional<QByteArray>>(QUrl)>;

    Transport transport;
    Defaults defaults;
    QString lastCheckKey = QStringLiteral("tolvan.update.lastSuccessfulCheck");
    QString foundBuildKey = QStringLiteral("tolvan.update.availableBuild");
    QString foundVersionKey = QStringLiteral("tolvan.update.availableVersion");
    QString dismissedKey = QStringLiteral("tolvan.update.dismissedBuild");
    QString checkedFromBuildKey = QStringLiteral("tolvan.update.lastCheckedFromBuild");

    // Over the standard defaults with the default transport (fetchFeed).
    static UpdateChecker standard();

    // Due when the last check was made from another build (or none is recorded), when no check was understood yet,
    // or when the last understood one is at least 21,600 s old.
    bool isDue(qint64 runningBuild, const QDateTime& now) const;
    QCoro::Task<Appcast::Verdict> check(qint64 runningBuild, QDateTime now) const;
    // The stored newer build and its version, when it is newer than the running build and the dismissed one.
    struct Offer {
        qint64 build = 0;
        QString version;
        bool operator==(const Offer&) const = default;
    };
    // Nothing is offered either when the stored version is not a plain version text (isPlainVersion): a feed's text
    // is shown in the banner's sentence.
    std::optional<Offer> available(qint64 runningBuild) const;
    // None also when the stored number of seconds is not finite or its milliseconds do not fit a 64-bit integer
    // (±9.2e18 ms, about ±292 million years), so that the time and its distance from now are always defined.
    std::optional<QDateTime> lastSuccessfulCheck() const;
    // Whether a version text may be shown: empty (a feed may give none), or at most 32 characters, each an ASCII
    // letter or digit or one of ".-+_~", starting with a letter or digit. No control, direction mark, blank or other
    // script can reach the sentence around it.
    static bool isPlainVersion(const QString& version);

    // https://<the product's site>/appcast.xml.
    static const QUrl& feedURL();
    // The product site's host (a build setting).
    static QString siteHost();
    // The default transport: an https GET of the feed, at most 524,288 bytes, within 15 s of silence and 30 s in all.
    static QCoro::Task<std::optional<QByteArray>> fetchFeed(QUrl url);
    // The bounds fetchFeed uses; tests shorten them.
    static HttpsFetch::Limits feedLimits();
    static void setFeedLimitsForTesting(std::optional<HttpsFetch::Limits> limits);

    // "CFBundleVersion" of the running app as a decimal integer (an optional sign, then ASCII digits, in the signed
    // 64-bit range); 0 when missing, not text, empty or not such a number.
    static qint64 runningBuild();
    static qint64 buildFromText(const std::optional<QString>& text);
};

} // namespace tolvan
