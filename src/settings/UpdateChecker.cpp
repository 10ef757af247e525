/*
 * Fetches the update feed, compares it with the running build and keeps the outcome in the
 * defaults. check() stores the time, the build that checked and the build on offer; isDue() and
 * available() read them later. A check without an understood answer changes none of these, so an
 * earlier offer stands. The change notice is posted after the stores, so that a receiver reading
 * the defaults finds the new state.
 */
#include "settings/UpdateChecker.h"

#include "platform/BundleInfo.h"
#include "settings/UpdateAvailabilityNotice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvan {

namespace {

// Six hours.
constexpr qint64 dueAfterSeconds = 21'600;
constexpr qint64 feedByteLimit = 524'288;
constexpr qsizetype longestVersion = 32;
// Below 2^63, so that a time of at most this many milliseconds converts exactly and its distance from any time the
// app meets still fits.
constexpr double farthestMilliseconds = 9.2e18;

// ASCII only: spaces, slashes, quotes and the letters or digits of other scripts do not pass.
bool isVersionCharacter(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'-' ||
           c == u'+' || c == u'_' || c == u'~';
}

std::optional<HttpsFetch::Limits>& feedLimitsOverride() {
    static std::optional<HttpsFetch::Limits> limits;
    return limits;
}

} // namespace

UpdateChecker UpdateChecker::standard() {
    UpdateChecker checker{&UpdateChecker::fetchFeed, Defaults::standard()};
    return checker;
}

QString UpdateChecker::siteHost() {
    return BundleInfo::main().updateHost();
}

const QUrl& UpdateChecker::feedURL() {
    // Formed once; tests that replace the host replace it before the first use in their process.
    static const QUrl url = [] {
        QUrl formed;
        formed.setScheme(QStringLiteral("https"));
        formed.setHost(siteHost());
        formed.setPath(QStringLiteral("/appcast.xml"));
        return formed;
    }();
    return url;
}

HttpsFetch::Limits UpdateChecker::feedLimits() {
    // Looked up at each fetch, so an override set by a test applies from the next fetch on.
    if (feedLimitsOverride())
        return *feedLimitsOverride();
    HttpsFetch::Limits limits;
    limits.maxBytes = feedByteLimit;
    limits.transferTimeout = std::chrono::seconds(15);
    limits.wholeTimeout = std::chrono::seconds(30);
    return limits;
}

void UpdateChecker::setFeedLimitsForTesting(std::optional<HttpsFetch::Limits> limits) {
    feedLimitsOverride() = limits;
}

QCoro::Task<std::optional<QByteArray>> UpdateChecker::fetchFeed(QUrl url) {
    if (url.scheme() != u"https")
        co_return std::nullopt;
    // The expected host comes from the feed's own address, not from the argument, so an address on
    // another host fails.
    auto fetching = HttpsFetch::get(url, feedURL().host(), feedLimits());
    HttpsFetch::Result result = co_await std::move(fetching);
    if (result.outcome != HttpsFetch::Outcome::received)
        co_return std::nullopt;
    co_return std::move(result.body);
}

std::optional<QDateTime> UpdateChecker::lastSuccessfulCheck() const {
    const std::optional<double> seconds = defaults.doubleValue(lastCheckKey);
    if (!seconds)
        return std::nullopt;
    const double milliseconds = *seconds * 1000.0;
    // Tested before the cast, because converting NaN, infinity or an out-of-range double to an
    // integer is undefined.
    if (!std::isfinite(milliseconds) || std::abs(milliseconds) > farthestMilliseconds)
        return std::nullopt;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

bool UpdateChecker::isDue(qint64 runningBuild, const QDateTime& now) const {
    const std::optional<qint64> checkedFrom = defaults.integerValue(checkedFromBuildKey);
    // The stored outcome was worked out against another build, so a changed build is due at once,
    // however recent the last check.
    if (!checkedFrom || *checkedFrom != runningBuild)
        return true;
    const std::optional<QDateTime> last = lastSuccessfulCheck();
    if (!last)
        return true;
    return last->msecsTo(now) >= dueAfterSeconds * 1000;
}

QCoro::Task<Appcast::Verdict> UpdateChecker::check(qint64 runningBuild, QDateTime now) const {
    // The fields the check needs after its await, by value: the checker itself may be gone by then.
    const Transport fetch = transport;
    Defaults store = defaults;
    const QString lastCheck = lastCheckKey;
    const QString foundBuild = foundBuildKey;
    const QString foundVersion = foundVersionKey;
    const QString checkedFromBuild = checkedFromBuildKey;
    // Returns before anything is stored, so the check stays as due as it was.
    if (!fetch)
        co_return Appcast::Verdict::unknown();
    auto fetching = fetch(feedURL());
    const std::optional<QByteArray> bytes = co_await std::move(fetching);
    if (!bytes)
        co_return Appcast::Verdict::unknown();
    const Appcast::Verdict verdict = Appcast::verdict(Appcast::parse(*bytes), runningBuild);
    if (verdict.kind == Appcast::Verdict::Kind::unknown)
        co_return verdict;
    // The time is the one the caller passed in, not the moment the answer arrived.
    store.setDouble(lastCheck, double(now.toMSecsSinceEpoch()) / 1000.0);
    store.setInteger(checkedFromBuild, runningBuild);
    if (verdict.kind == Appcast::Verdict::Kind::upToDate) {
        // Read before the removal, which would erase the answer. Repeated up-to-date checks then
        // stay silent, and only the one that withdraws an offer posts.
        const bool hadBuild = store.contains(foundBuild);
        store.remove(foundBuild);
        store.remove(foundVersion);
        if (hadBuild)
            UpdateAvailabilityNotice::shared().post();
        co_return verdict;
    }
    const std::optional<qint64> stored = store.integerValue(foundBuild);
    // Only the build number counts as a change. With 41 stored, an answer of 42 posts; a second 42
    // does not, even if its version text differs, though that text is still stored.
    const bool changed = !stored || *stored != verdict.item.build;
    store.setInteger(foundBuild, verdict.item.build);
    store.setString(foundVersion, verdict.item.shortVersion);
    if (changed)
        UpdateAvailabilityNotice::shared().post();
    co_return verdict;
}

std::optional<UpdateChecker::Offer> UpdateChecker::available(qint64 runningBuild) const {
    const std::optional<qint64> build = defaults.integerValue(foundBuildKey);
    const std::optional<QString> version = defaults.stringValue(foundVersionKey);
    // Both halves of the offer must be there, and the version text is checked because it goes into
    // the banner's sentence.
    if (!build || !version || !isPlainVersion(*version))
        return std::nullopt;
    // An offer left over from before an update disappears here: once build 42 runs, a stored 42 is
    // no longer newer.
    if (*build <= runningBuild)
        return std::nullopt;
    const qint64 dismissed = defaults.integerValue(dismissedKey).value_or(0);
    // A dismissal covers its own build and older ones: dismissing 42 hides 42, while 43 shows
    // again. Without a dismissal the 0 rules out builds that are not positive.
    if (*build <= dismissed)
        return std::nullopt;
    return Offer{*build, *version};
}

bool UpdateChecker::isPlainVersion(const QString& version) {
    // An empty text counts as plain, and returning here also keeps front() from being called on
    // it.
    if (version.isEmpty())
        return true;
    const QChar first = version.front();
    // The two tests together leave ASCII letters and digits for the first character: "1.4-rc1"
    // passes, "-1.4" does not.
    const bool startsAlphanumeric = isVersionCharacter(first) && first.isLetterOrNumber();
    return version.size() <= longestVersion && startsAlphanumeric &&
           std::all_of(version.begin(), version.end(), isVersionCharacter);
}

// Takes one optional sign and then digits only; anything else gives 0 for the whole text. "+12"
// gives 12, "-12" gives -12 and "12a" gives 0.
qint64 UpdateChecker::buildFromText(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return 0;
    QStringView digits(*text);
    bool negative = false;
    if (digits.front() == u'+' || digits.front() == u'-') {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return 0;
    // Accumulated as a negative number, whose range holds the 64-bit minimum too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        // Tests for overflow before it can happen, as signed overflow is undefined. The division
        // rounds towards zero: with -922337203685477580 so far, a next digit of 8 reaches the
        // minimum exactly and passes, while 9 makes the bound -922337203685477579 and gives 0.
        if (value < (lowest + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart in 64 bits, so negating it would overflow.
        if (value == lowest)
            return 0;
        return -value;
    }
    return value;
}

qint64 UpdateChecker::runningBuild() {
    // A missing or unreadable build text counts as build 0.
    return buildFromText(BundleInfo::main().text(QString::fromLatin1(BundleInfo::buildKey)));
}

} // namespace tolvan
