#include "services/ServicesRequest.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(ServicesRequest, aLineCarriesAnyByteOfANameAndReadsBackTheSame) {
    ServicesRequest request;
    request.verb = ServicesRequest::sendToFolder;
    request.startupId = "nautilus-42_TIME1234";
    request.items = {QUrl::fromLocalFile(u"/home/u/a b%20c.txt"_qs),
                     QUrl::fromLocalFile(u"/home/u/\u00E9t\u00E9 #1?.pdf"_qs),
                     QUrl::fromLocalFile(QFile::decodeName("/home/u/bad\xff\xfe.bin"))};
    const QByteArray line = request.line();
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_EQ(line.count(' '), 4);
    EXPECT_EQ(ServicesRequest::parse(line), request);
    EXPECT_EQ(ServicesRequest::parse("show-board -")->verb, ServicesRequest::showBoard);
    EXPECT_EQ(ServicesRequest::parse("show-board")->startupId, "-"); // an earlier version's launch
    EXPECT_EQ(ServicesRequest::parse(""), std::nullopt);
}

TEST(ServicesSelection, readsAbsolutePathsAndHostlessFileUrlsAndRefusesEverythingElse) {
    EXPECT_EQ(
        readSelection({u"/a/./b/../c.txt"_qs, u"file:///d/e%20f"_qs, u"notes/x.txt"_qs, u"../y"_qs}, u"/work/here"_qs),
        (QList<QUrl>{QUrl::fromLocalFile(u"/a/c.txt"_qs), QUrl::fromLocalFile(u"/d/e f"_qs),
                     QUrl::fromLocalFile(u"/work/here/notes/x.txt"_qs), QUrl::fromLocalFile(u"/work/y"_qs)}));
    for (const QString& bad : {u"https://example.com/a"_qs, u"file://host/a"_qs, QString(u"/a\0b"_qs), u""_qs})
        EXPECT_TRUE(readSelection({u"/fine"_qs, bad}, u"/w"_qs).isEmpty()) << qPrintable(bad);
    EXPECT_TRUE(checkedSelection({QUrl(u"https://example.com/a"_qs)}).isEmpty());
    EXPECT_TRUE(checkedSelection({QUrl(u"file://host/a"_qs)}).isEmpty());
    EXPECT_EQ(checkedSelection({QUrl::fromLocalFile(u"/a"_qs)}).size(), 1);
}

TEST(ServicesSelection, aFolderFollowsLinksAndCountsPackagesAndADeletedOneIsNone) {
    const QString root = test::makeTempDirectory();
    QDir().mkpath(root + u"/Folder"_qs);
    QDir().mkpath(root + u"/Notes.rtfd"_qs);
    QFile::link(root + u"/Folder"_qs, root + u"/Link"_qs);
    QFile file(root + u"/file.txt"_qs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(isExistingFolder(QUrl::fromLocalFile(root + u"/Folder"_qs)));
    EXPECT_TRUE(isExistingFolder(QUrl::fromLocalFile(root + u"/Notes.rtfd"_qs)));
    EXPECT_TRUE(isExistingFolder(QUrl::fromLocalFile(root + u"/Link"_qs)));
    EXPECT_FALSE(isExistingFolder(QUrl::fromLocalFile(root + u"/file.txt"_qs)));
    QDir(root + u"/Folder"_qs).removeRecursively();
    EXPECT_FALSE(isExistingFolder(QUrl::fromLocalFile(root + u"/Folder"_qs)));
}

} // namespace
} // namespace tolvan
