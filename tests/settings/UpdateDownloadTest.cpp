/*
 * Downloads archives from a local HTTPS server and checks what is left in the Updates folder of
 * the data home. A test tells the server its answers, fetches a version, and compares the returned
 * path or failure with the folder's entries and, in places, the server's list of requests. The
 * extra certificate, the port and the limits are settings of the whole process, so the fixture
 * sets what it needs before a test and clears them after it. The refusals matter as much as the
 * success: each must leave the disk as it was.
 */
#include "settings/UpdateDownload.h"
#include "platform/BundleInfo.h"
#include "settings/UpdateChecker.h"
#include "support/LocalHttpsServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tolvan;
using Failure = UpdateDownload::Failure;
using Response = test::LocalHttpsServer::Response;

namespace {

class UpdateDownloadTest : public testing::Test {
protected:
    // The host is asserted first because the archive addresses have to lead to the local server. A
    // failed ASSERT here ends SetUp, and gtest then skips the test's body.
    void SetUp() override {
        // The suite's site is "localhost" (set before any feed address is formed, in the transport's tests).
        ASSERT_EQ(UpdateChecker::feedURL().host(), u"localhost"_qs);
        HttpsFetch::setExtraTrustedCertificateForTesting(test::LocalHttpsServer::certificate());
        UpdateDownload::setSourcePortForTesting(server.port());
        // Two calls because the path may hold different things: the first clears a real folder,
        // the second takes away a plain file or a link standing in its place.
        QDir(updates()).removeRecursively();
        QFile::remove(updates());
    }
    // These settings are static and would carry over into the next test, such as the 1 MiB limit
    // of the size test.
    void TearDown() override {
        HttpsFetch::setExtraTrustedCertificateForTesting(std::nullopt);
        UpdateDownload::setSourcePortForTesting(std::nullopt);
        UpdateDownload::setLimitsForTesting(std::nullopt);
        QDir(updates()).removeRecursively();
        QFile::remove(updates());
    }
    // Whatever is at this path is deleted before and after each test, so XDG_DATA_HOME must name a
    // scratch directory.
    static QString updates() { return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(u"Tolvan/Updates"_qs); }
    std::variant<QString, Failure> fetch(const QString& version) { return test::await(UpdateDownload::fetch(version)); }

    // As a member it is constructed before SetUp runs, which needs its port.
    test::LocalHttpsServer server;
};

} // namespace

TEST_F(UpdateDownloadTest, theArchiveOfAVersionIsSavedInUpdatesWithoutAnExecuteBitAndReplacedByASecondDownload) {
    server.answer(u"/Tolvan-2.0.1.tar.gz"_qs, Response{200, "first archive"});
    const auto saved = fetch(u"2.0.1"_qs);
    const QString expected = updates() + u"/Tolvan-2.0.1.tar.gz"_qs;
    ASSERT_EQ(saved, (std::variant<QString, Failure>(expected)));
    // Exactly one request: nothing is asked for before or after the archive itself.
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
    // Hidden files are listed too, so a partial file left beside the archive would show up here.
    EXPECT_EQ(QDir(updates()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tolvan-2.0.1.tar.gz"_qs});
}

TEST_F(UpdateDownloadTest, onlyDigitsAndSingleInnerDotsUpTo32CharactersMakeAnAddress) {
    // The last text is exactly 32 characters: fifteen digits each followed by a dot make 30, and
    // "66" makes 32.
    for (const QString& good : {u"2.10"_qs, u"1"_qs, u"1.4.2"_qs, QString(u"1.2.3.4.5.6.7.8.9.0.1.2.3.4.5.66"_qs)}) {
        SCOPED_TRACE(good.toStdString());
        EXPECT_EQ(UpdateDownload::usableVersion(good), good);
    }
    // The last text is 33 characters, 17 digits and 16 dots, so its length alone rules it out.
    // "../1" would otherwise climb out of the folder when made into a file name.
    for (const QString& bad : {QString(), u".1"_qs, u"1."_qs, u"1..2"_qs, u"1.2-beta"_qs, u"1 2"_qs, u"v1"_qs,
                               u"../1"_qs, u"1.2.3.4.5.6.7.8.9.0.1.2.3.4.5.6.7"_qs}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(UpdateDownload::usableVersion(bad), std::nullopt);
        EXPECT_EQ(fetch(bad), (std::variant<QString, Failure>(Failure::unusableVersion)));
    }
    // Refused versions end before a request is sent and before the folder is created.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(updates()));
}

TEST_F(UpdateDownloadTest, anotherHostOrAStatusOtherThan200CannotBeReached) {
    // The redirect leads to the same server under another host name, where a good answer with
    // status 200 waits. Only the change of host can make this fetch fail.
    server.answer(u"/Tolvan-3.0.tar.gz"_qs,
                  Response{302, {}, {"Location: " + server.url(u"/moved"_qs, u"127.0.0.1"_qs).toEncoded()}});
    server.answer(u"/moved"_qs, Response{200, "elsewhere"});
    EXPECT_EQ(fetch(u"3.0"_qs), (std::variant<QString, Failure>(Failure::couldNotReach)));
    EXPECT_EQ(fetch(u"3.1"_qs), (std::variant<QString, Failure>(Failure::couldNotReach))); // 404
    // Calls download directly, past the check of the version text. An address on a foreign host is
    // answered with unusableVersion, not with couldNotReach.
    EXPECT_EQ(test::await(UpdateDownload::download(QUrl(u"https://example.invalid/Tolvan-3.0.tar.gz"_qs))),
              (std::variant<QByteArray, Failure>(Failure::unusableVersion)));
    EXPECT_FALSE(QFileInfo::exists(updates()));
}

TEST_F(UpdateDownloadTest, anArchiveOfTheLimitIsSavedAndOneByteMoreLeavesNothing) {
    // The limit shortened to 1 MiB, so the case runs in a moment; the rule is the same at 209,715,200.
    HttpsFetch::Limits limits = UpdateDownload::limits();
    // Read before the override below, so these are the limits in ordinary use: 200 MiB for the
    // body (200 × 1,048,576) and 2 MiB reserved.
    EXPECT_EQ(limits.maxBytes, 209'715'200);
    EXPECT_EQ(limits.reservedBytes, 2'097'152);
    limits.maxBytes = 1 << 20;
    UpdateDownload::setLimitsForTesting(limits);
    // Exactly 1,048,576 bytes, which is still allowed; the second archive has 1,048,577.
    const QByteArray limit(1 << 20, 'x');
    server.answer(u"/Tolvan-4.0.tar.gz"_qs, Response{200, limit});
    server.answer(u"/Tolvan-4.1.tar.gz"_qs, Response{200, limit + 'x'});
    EXPECT_TRUE(std::holds_alternative<QString>(fetch(u"4.0"_qs)));
    EXPECT_EQ(fetch(u"4.1"_qs), (std::variant<QString, Failure>(Failure::tooLarge)));
    EXPECT_EQ(QDir(updates()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tolvan-4.0.tar.gz"_qs});
}

TEST_F(UpdateDownloadTest, aFileInTheFoldersPlaceCannotBeWrittenOver) {
    // The parent has to exist before a plain file can be created at the folder's path.
    QDir().mkpath(QFileInfo(updates()).absolutePath());
    QFile blocker(updates());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    server.answer(u"/Tolvan-5.0.tar.gz"_qs, Response{200, "archive"});
    EXPECT_EQ(fetch(u"5.0"_qs), (std::variant<QString, Failure>(Failure::couldNotWrite)));
    // The file in the way is neither deleted nor replaced to make room for a folder.
    EXPECT_TRUE(QFileInfo(updates()).isFile());
}

// In both cases the path of the archive leads to a file outside the Updates folder. Following the
// link would overwrite that file or change its mode, so the download has to stop with linkInTheWay
// and leave both the link and its target alone.
TEST_F(UpdateDownloadTest, aLinkAtTheUpdatesFolderOrTheArchivesNameIsRefusedAndNothingOutsideIsTouched) {
    struct Case {
        const char* name;
        bool folderIsLink; // else the archive's name in a real folder
    };
    const Case cases[] = {{"a link at the archive's name", false}, {"the Updates folder a link", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp ran once for both cases, so what the previous round left has to be cleared here.
        QDir(updates()).removeRecursively();
        QFile::remove(updates());
        const QString outside = test::makeTempDirectory(u"outside"_qs);
        const QString victim = outside + u"/Tolvan-6.0.tar.gz"_qs;
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
        file.close();
        // The execute bit is a tell-tale: a saved archive loses it, so a mode change made through
        // the link would be seen below.
        ASSERT_TRUE(
            QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QDir().mkpath(QFileInfo(updates()).absolutePath());
        if (c.folderIsLink) {
            ASSERT_TRUE(QFile::link(outside, updates()));
        } else {
            QDir().mkpath(updates());
            ASSERT_TRUE(QFile::link(victim, updates() + u"/Tolvan-6.0.tar.gz"_qs));
        }
        server.answer(u"/Tolvan-6.0.tar.gz"_qs, Response{200, "archive"});

        const auto fetched = fetch(u"6.0"_qs);

        EXPECT_EQ(fetched, (std::variant<QString, Failure>(Failure::linkInTheWay)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "the user's own file");
        file.close();
        EXPECT_TRUE(QFileInfo(victim).isExecutable()) << "its mode was changed";
        // A second entry here would be a temporary file written through the linked folder.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"Tolvan-6.0.tar.gz"_qs});
        // The link itself must survive too: replacing it with the archive would spare the target
        // but still remove something the user put there.
        const QFileInfo kept(c.folderIsLink ? updates() : updates() + u"/Tolvan-6.0.tar.gz"_qs);
        EXPECT_TRUE(kept.isSymLink());
        if (!c.folderIsLink) {
            EXPECT_EQ(QDir(updates()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{u"Tolvan-6.0.tar.gz"_qs});
        }
        EXPECT_TRUE(UpdateDownload::failureText(Failure::linkInTheWay).contains(u"symbolic link"_qs));
    }
}

TEST_F(UpdateDownloadTest, anUpdatesFolderOfAnotherUserOrSomethingButAFileAtTheNameIsNotWrittenInto) {
    server.answer(u"/Tolvan-7.0.tar.gz"_qs, Response{200, "archive"});
    // A folder under the archive's own name: it cannot be replaced by a file and has to stay as it
    // is.
    QDir().mkpath(updates() + u"/Tolvan-7.0.tar.gz"_qs);
    EXPECT_EQ(fetch(u"7.0"_qs), (std::variant<QString, Failure>(Failure::couldNotWrite)));
    EXPECT_TRUE(QFileInfo(updates() + u"/Tolvan-7.0.tar.gz"_qs).isDir());
    EXPECT_EQ(QDir(updates()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{u"Tolvan-7.0.tar.gz"_qs});

    QDir(updates()).removeRecursively();
    QDir().mkpath(updates());
    // Giving a folder away normally takes root, for whom the folder's mode is no barrier, so the
    // refusal below has to come from looking at the owner. An ordinary user ends with a skip here,
    // after the first half has already been checked.
    if (::chown(QFile::encodeName(updates()).constData(), ::geteuid() + 4321, ::getegid()) != 0)
        GTEST_SKIP() << "the folder cannot be given to another user here";
    EXPECT_EQ(fetch(u"7.0"_qs), (std::variant<QString, Failure>(Failure::couldNotWrite)));
    EXPECT_TRUE(QDir(updates()).isEmpty());
}
