/*
 * Runs the checker's real feed transport against a local HTTPS server. The site's host is set to
 * localhost by a constant initialised before the tests run, because the feed address is formed
 * from it. One test follows a whole check through to the stored build; the others point the fetch
 * at chosen paths to show which replies count as none: failed statuses, redirects to another host
 * or to http, bodies over the limit and bodies that take too long.
 */
#include "platform/BundleInfo.h"
#include "settings/LocalUpdateChecker.h"
#include "settings/UpdateChecker.h"
#include "support/LocalHttpsServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace tolvan;
using Response = test::LocalHttpsServer::Response;

namespace {

// The product's site is "localhost" in this suite, before anything forms the feed address.
const bool siteIsLocal = [] {
    // The download tests assert this same host in their SetUp, so they depend on this initialiser
    // being part of the same program.
    BundleInfo::setMainForTesting(BundleInfo(QVariantMap{
        {QString::fromLatin1(BundleInfo::buildKey), u"57"_qs},
        {QString::fromLatin1(BundleInfo::updateHostKey), u"localhost"_qs},
    }));
    return true;
}();

class UpdateTransportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(siteIsLocal);
        HttpsFetch::setExtraTrustedCertificateForTesting(test::LocalHttpsServer::certificate());
    }
    void TearDown() override {
        HttpsFetch::setExtraTrustedCertificateForTesting(std::nullopt);
        UpdateChecker::setFeedLimitsForTesting(std::nullopt);
    }

    // Goes past the feed address and the checker, so a test can try any path and see the raw body
    // or nothing.
    std::optional<QByteArray> fetch(const QString& path) {
        return test::await(UpdateChecker::fetchFeed(server.url(path)));
    }
    UpdateChecker checker() { return test::localUpdateChecker(defaultsPath, server.port()); }

    test::LocalHttpsServer server;
    QString defaultsPath = QDir(test::makeTempDirectory(u"transport"_qs)).filePath(u"defaults.json"_qs);
};

const QByteArray offering120 =
    R"(<rss><channel><item><enclosure sparkle:version="120" sparkle:shortVersionString="1.6"/></item></channel></rss>)";

} // namespace

TEST_F(UpdateTransportTest, theFeedIsFetchedOverHttpsFromTheSitesHostAndStored) {
    EXPECT_EQ(UpdateChecker::feedURL(), QUrl(u"https://localhost/appcast.xml"_qs));
    server.answer(u"/appcast.xml"_qs, Response{200, offering120});
    const Appcast::Verdict verdict = test::await(checker().check(119, QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(verdict, Appcast::Verdict::updateAvailable({120, u"1.6"_qs}));
    EXPECT_EQ(server.requests(), QList<QString>{u"/appcast.xml"_qs});
    EXPECT_EQ(Defaults(defaultsPath).integerValue(u"tolvan.update.availableBuild"_qs), 120);
}

TEST_F(UpdateTransportTest, failedFetchesEndUnknownAndWriteNothing) {
    // Two of these carry or lead to a perfectly good feed, so the 404 status or the foreign host
    // alone must cause the failure.
    server.answer(u"/empty"_qs, Response{200, {}});
    server.answer(u"/missing"_qs, Response{404, offering120});
    server.answer(u"/elsewhere"_qs,
                  Response{302, {}, {"Location: " + server.url(u"/feed"_qs, u"127.0.0.1"_qs).toEncoded()}});
    server.answer(u"/clear"_qs,
                  Response{302, {}, {"Location: http://localhost:" + QByteArray::number(server.port()) + "/feed"}});
    server.answer(u"/feed"_qs, Response{200, offering120});
    for (const QString& path : {u"/empty"_qs, u"/missing"_qs, u"/elsewhere"_qs, u"/clear"_qs}) {
        SCOPED_TRACE(path.toStdString());
        UpdateChecker made = checker();
        // The transport ignores the feed address it is given and fetches this case's path. The
        // address is captured by value.
        made.transport = [url = server.url(path)](QUrl) { return UpdateChecker::fetchFeed(url); };
        EXPECT_EQ(test::await(made.check(119, QDateTime::currentDateTimeUtc())), Appcast::Verdict::unknown());
        EXPECT_TRUE(Defaults(defaultsPath).dictionaryRepresentation().isEmpty());
    }
    // The redirect to 127.0.0.1 was followed (the certificate holds that address too) and its answer dropped for its
    // host; the one to http was never followed.
    const QList<QString>& requests = server.requests();
    // Only "/elsewhere" led to "/feed". Since "/clear" is fetched last and is also the last
    // request seen, its redirect caused none.
    EXPECT_EQ(requests.count(u"/feed"_qs), 1);
    EXPECT_GT(requests.indexOf(u"/feed"_qs), requests.indexOf(u"/elsewhere"_qs));
    EXPECT_EQ(requests.last(), u"/clear"_qs);
}

TEST_F(UpdateTransportTest, aFeedAddressThatIsNotHttpsMakesNoRequest) {
    server.answer(u"/appcast.xml"_qs, Response{200, offering120});
    // Host, port and path stay those of the working feed, so only the scheme can be the reason for
    // refusing it.
    QUrl plain = server.url(u"/appcast.xml"_qs);
    plain.setScheme(u"http"_qs);
    EXPECT_EQ(test::await(UpdateChecker::fetchFeed(plain)), std::nullopt);
    // The condition never holds, so this waits out the 200 ms, giving a stray request time to
    // reach the server.
    test::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateTransportTest, aBodyOfTheLimitIsReadAndOneByteMoreIsNot) {
    // 524,288 bytes are 512 KiB, the largest body accepted; one more byte loses the whole body
    // instead of cutting it short.
    const QByteArray limit(524'288, 'x');
    server.answer(u"/limit"_qs, Response{200, limit});
    server.answer(u"/over"_qs, Response{200, limit + 'x'});
    EXPECT_EQ(fetch(u"/limit"_qs), limit);
    EXPECT_EQ(fetch(u"/over"_qs), std::nullopt);
}

TEST_F(UpdateTransportTest, aBodyThatStallsEndsAtTheWholeFetchBound) {
    HttpsFetch::Limits limits = UpdateChecker::feedLimits();
    limits.wholeTimeout = std::chrono::milliseconds(800);
    UpdateChecker::setFeedLimitsForTesting(limits);
    // At 4,000 bytes the body is far below the size limit, so only the time can end this fetch.
    server.answer(u"/slow"_qs, Response{200, QByteArray(4000, 'x'), {}, 100});
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(fetch(u"/slow"_qs), std::nullopt);
    // The bounds are loose around 800 ms: the lower one shows that the fetch did not fail at once,
    // the upper one leaves room for a slow machine.
    EXPECT_GE(elapsed.elapsed(), 700);
    EXPECT_LT(elapsed.elapsed(), 5000);
}
