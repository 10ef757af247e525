#include "settings/UpdateDownload.h"
#include "platform/BundleInfo.h"
#include "settings/UpdateChecker.h"
#include "support/LocalHttpsServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tolvan;
using Failure = UpdateDownload::Failure;
using Response = test::LocalHttpsServer::Response;

namespace {

class UpdateDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        // The suite's site is "localhost" (set before any feed address is formed, in the transport's tests).
        ASSERT_EQ(UpdateChecker::feedURL().host(), u"localhost"_qs);
        HttpsFetch::setExtraTrustedCertificateForTesting(test::LocalHttpsServer::certificate());
        UpdateDownload::setSourcePortForTesting(server.port());
        QDir(updates()).removeRecursively();
        QFile::remove(updates());
    }
    void TearDown() override {
        HttpsFetch::setExtraTrustedCertificateForTesting(std::nullopt);
        UpdateDownload::setSourcePortForTesting(std::nullopt);
        UpdateDownload::setLimitsForTesting(std::nullopt);
        QDir(updates()).removeRecursively();
        QFile::remove(updates());
    }
    static QString updates() { return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(u"Tolvan/Updates"_qs); }
    std::variant<QString, Failure> fetch(const QString& version) { return test::await(UpdateDownload::fetch(version)); }

    test::LocalHttpsServer server;
};

} // namespace

TEST_F(UpdateDownloadTest, theArchiveOfAVersionIsSavedInUpdatesWithoutAnExecuteBitAndReplacedByASecondDownload) {
    server.answer(u"/Tolvan-2.0.1.tar.gz"_qs, Response{200, "first archive"});
    const auto saved = fetch(u"2.0.1"_qs);
    const QString expected = updates() + u"/Tolvan-2.0.1.tar.gz"_qs;
    ASSERT_EQ(saved, (std::variant<QString, Failure>(expected)));
    EXPECT_EQ(server.requests(), QList<QString>{u"/Tolvan-2.0.1.tar.gz"_qs});
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "first archive");
    file.close();
    EXPECT_FALSE(QFileInfo(expected).isExecutable());
    // Even over a file of that name that was executable.
    QFile::setPermissions(expected, QFile::permissions(expected) | QFileDevice::ExeOwner);
    server.answer(u"/Tolvan-2.0.1.tar.gz"_qs, Response{200, "second archive"});
    ASSERT_EQ(fetch(u"2.0.1"_qs), (std::variant<QString, Failure>(expected)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second archive");
    EXPECT_FALSE(QFileInfo(expected).isExecutable());
    EXPECT_EQ(QDir(updates()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tolvan-2.0.1.tar.gz"_qs});
}

TEST_F(UpdateDownloadTest, onlyDigitsAndSingleInnerDotsUpTo32CharactersMakeAnAddress) {
    for (const QString& good : {u"2.10"_qs, u"1"_qs, u"1.4.2"_qs, QString(u"1.2.3.4.5.6.7.8.9.0.1.2.3.4.5.66"_qs)}) {
        SCOPED_TRACE(good.toStdString());
        EXPECT_EQ(UpdateDownload::usableVersion(good), good);
    }
    for (const QString& bad : {QString(), u".1"_qs, u"1."_qs, u"1..2"_qs, u"1.2-beta"_qs, u"1 2"_qs, u"v1"_qs,
                               u"../1"_qs, u"1.2.3.4.5.6.7.8.9.0.1.2.3.4.5.6.7"_qs}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(UpdateDownload::usableVersion(bad), std::nullopt);
        EXPECT_EQ(fetch(bad), (std::variant<QString, Failure>(Failure::unusableVersion)));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(updates()));
}

TEST_F(UpdateDownloadTest, anotherHostOrAStatusOtherThan200CannotBeReached) {
    server.answer(u"/Tolvan-3.0.tar.gz"_qs,
                  Response{302, {}, {"Location: " + server.url(u"/moved"_qs, u"127.0.0.1"_qs).toEncoded()}});
    server.answer(u"/moved"_qs, Response{200, "elsewhere"});
    EXPECT_EQ(fetch(u"3.0"_qs), (std::variant<QString, Failure>(Failure::couldNotReach)));
    EXPECT_EQ(fetch(u"3.1"_qs), (std::variant<QString, Failure>(Failure::couldNotReach))); // 404
    EXPECT_EQ(test::await(UpdateDownload::download(QUrl(u"https://example.invalid/Tolvan-3.0.tar.gz"_qs))),
              (std::variant<QByteArray, Failure>(Failure::unusableVersion)));
    EXPECT_FALSE(QFileInfo::exists(updates()));
}

TEST_F(UpdateDownloadTest, anArchiveOfTheLimitIsSavedAndOneByteMoreLeavesNothing) {
    // The limit shortened to 1 MiB, so the case runs in a moment; the rule is the same at 209,715,200.
    HttpsFetch::Limits limits = UpdateDownload::limits();
    EXPECT_EQ(limits.maxBytes, 209'715'200);
    EXPECT_EQ(limits.reservedBytes, 2'097'152);
    limits.maxBytes = 1 << 20;
    UpdateDownload::setLimitsForTesting(limits);
    const QByteArray limit(1 << 20, 'x');
    server.answer(u"/Tolvan-4.0.tar.gz"_qs, Response{200, limit});
    server.answer(u"/Tolvan-4.1.tar.gz"_qs, Response{200, limit + 'x'});
    EXPECT_TRUE(std::holds_alternative<QString>(fetch(u"4.0"_qs)));
    EXPECT_EQ(fetch(u"4.1"_qs), (std::variant<QString, Failure>(Failure::tooLarge)));
    EXPECT_EQ(QDir(updates()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tolvan-4.0.tar.gz"_qs});
}

TEST_F(UpdateDownloadTest, aFileInTheFoldersPlaceCannotBeWrittenOver) {
    QDir().mkpath(QFileInfo(updates()).absolutePath());
    QFile blocker(updates());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    server.answer(u"/Tolvan-5.0.tar.gz"_qs, Response{200, "archive"});
    EXPECT_EQ(fetch(u"5.0"_qs), (std::variant<QString, Failure>(Failure::couldNotWrite)));
    EXPECT_TRUE(QFileInfo(updates()).isFile());
}
