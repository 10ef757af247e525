/*
 * Follows a file selection from command-line arguments into the running instance. readSelection
 * turns the arguments and a working folder into file URLs, ServicesRequest writes them as one line
 * and parses that line back, and checkedSelection filters what arrived. The recurring concern is
 * names that are not UTF-8: their bytes must survive each of these steps, because a detour through
 * text would replace them. Several tests create real files and folders to check what is then found
 * on disk.
 */
#include "services/ServicesRequest.h"

#include "folders/NativePath.h"
#include "services/BoardRelocationEnvironment.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolvan {
namespace {

TEST(ServicesRequest, aLineCarriesAnyByteOfANameAndReadsBackTheSame) {
    ServicesRequest request;
    request.verb = ServicesRequest::sendToFolder;
    request.startupId = "nautilus-42_TIME1234";
    // The names hold what could break a line or a URL: blanks, a literal %20 that must not turn
    // into a blank, a # and a question mark.
    request.items = {QUrl::fromLocalFile(u"/home/u/a b%20c.txt"_qs),
                     QUrl::fromLocalFile(u"/home/u/\u00E9t\u00E9 #1?.pdf"_qs),
                     QUrl::fromLocalFile(QFile::decodeName("/home/u/bad\xff\xfe.bin"))};
    const QByteArray line = request.line();
    EXPECT_FALSE(line.contains('\n'));
    // Five fields, namely the verb, the startup id and three items, are parted by four blanks, so
    // a blank inside a name has to be escaped.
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
    // One bad argument empties the whole result, even though /fine is acceptable by itself.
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
    // Without the file on disk, the check for file.txt below would pass merely because nothing is
    // there.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(isExistingFolder(QUrl::fromLocalFile(root + u"/Folder"_qs)));
    EXPECT_TRUE(isExistingFolder(QUrl::fromLocalFile(root + u"/Notes.rtfd"_qs)));
    EXPECT_TRUE(isExistingFolder(QUrl::fromLocalFile(root + u"/Link"_qs)));
    EXPECT_FALSE(isExistingFolder(QUrl::fromLocalFile(root + u"/file.txt"_qs)));
    // The same path counted as a folder a few lines up, so the answer has to come from the disk at
    // each call.
    QDir(root + u"/Folder"_qs).removeRecursively();
    EXPECT_FALSE(isExistingFolder(QUrl::fromLocalFile(root + u"/Folder"_qs)));
}

// Each argument is the bytes a file manager or a shell passed; the name need not be UTF-8.
TEST(ServicesSelection, aNameThatIsNotUtf8KeepsItsBytesFromTheArgumentsThroughTheLineIntoTheInstance) {
    struct Case {
        const char* name;
        QByteArray argument;
        QByteArray workingFolder;
        QByteArray path;
    };
    // With dot components, the lone dot goes, y and the two dots cancel out and the trailing slash
    // is dropped, which leaves /x/ and the two bytes. When adding a case, mind that a hex escape
    // takes in all hex digits that follow it, so a byte followed by a letter from a to f needs a
    // split literal.
    const std::vector<Case> cases{
        {"a byte that is no UTF-8 at the root", "/\xFE", "/w", "/\xFE"},
        {"a relative name", "bad-\xFF\xFE", "/home/u", "/home/u/bad-\xFF\xFE"},
        {"in a working folder that is not UTF-8", "notes", "/home/\xE9t\xE9", "/home/\xE9t\xE9/notes"},
        {"with dot components", "/x/./y/../\xFE\xFD/", "/w", "/x/\xFE\xFD"},
        {"with a percent sign", "/100%\xFF", "/w", "/100%\xFF"},
        {"an overlong encoding of a slash", "/a\xC0\xAF", "/w", "/a\xC0\xAF"},
        {"UTF-8", "/\xC3\xA9t\xC3\xA9", "/w", "/\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QUrl> items = readSelection(QByteArrayList{c.argument}, c.workingFolder);
        // Calling front() on an empty list is undefined, so the size is asserted first. A failure
        // here ends the whole test, not just this case.
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(NativePath::of(items.front()), c.path);
        ServicesRequest request;
        request.verb = ServicesRequest::addToBoard;
        request.items = items;
        const std::optional<ServicesRequest> received = ServicesRequest::parse(request.line());
        ASSERT_TRUE(received);
        const QList<QUrl> checked = checkedSelection(received->items);
        ASSERT_EQ(checked.size(), 1);
        EXPECT_EQ(NativePath::of(checked.front()), c.path);
    }
    // The bytes travel as escapes of the item's URL, itself percent-encoded as a field of the line.
    ServicesRequest request;
    request.verb = ServicesRequest::addToBoard;
    request.items = readSelection(QByteArrayList{"/\xFE"}, "/w");
    // Byte FE is %FE in the item's URL, and encoding the field turns that percent sign into %25,
    // hence %25FE. The dash fills the place of the startup id, which is not set here.
    EXPECT_EQ(request.line(), "add-to-board - file%3A%2F%2F%2F%25FE");
    // A UTF-8 name gives the very URL it gave before.
    EXPECT_EQ(readSelection(QByteArrayList{"/\xC3\xA9 #1"}, "/w"), QList<QUrl>{QUrl::fromLocalFile(u"/\u00E9 #1"_qs)});
}

TEST(ServicesSelection, anExistingFolderWhoseNameIsNotUtf8IsAFolder) {
    const QByteArray root = QFile::encodeName(test::makeTempDirectory());
    const QByteArray folder = root + "/bad-\xFF\xFE";
    // QDir takes its paths as text and could not create this name, hence the system call. The test
    // needs a file system that accepts names that are not UTF-8.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QList<QUrl> items = readSelection(QByteArrayList{"bad-\xFF\xFE"}, root);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(isExistingFolder(items.front()));
    ServicesRequest request;
    request.verb = ServicesRequest::addToBoard;
    request.items = items;
    const std::optional<ServicesRequest> received = ServicesRequest::parse(request.line());
    ASSERT_TRUE(received);
    EXPECT_TRUE(isExistingFolder(received->items.front()));
    // The name's text, where each of its bytes became U+FFFD, names no folder.
    EXPECT_FALSE(isExistingFolder(QUrl::fromLocalFile(QFile::decodeName(folder))));
    ::rmdir(folder.constData()); // the temporary folder's clean-up goes by text, which cannot name it
}

TEST(ServicesSelection, aSentFileWhoseNameIsNotUtf8ArrivesByItsBytesAndIsRefusedAsUnreadable) {
    const QByteArray root = QFile::encodeName(test::makeTempDirectory());
    const QByteArray file = root + "/bad-\xFF\xFE.txt";
    // close fails on the -1 that a failed open returns, so this one assertion covers both calls.
    ASSERT_TRUE(::close(::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)) == 0);
    ASSERT_EQ(::mkdir((root + "/Card").constData(), 0700), 0);
    const QList<QUrl> items = readSelection(QByteArrayList{file}, root);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(NativePath::of(items.front()), file);
    // The copy and the Trash go by text paths, which cannot name the file: it is refused as unreadable rather than
    // taken for another item.
    const SourceFacts facts =
        BoardRelocationEnvironment(QUrl::fromLocalFile(QFile::decodeName(root + "/Card"))).facts(items.front());
    EXPECT_FALSE(facts.isReadable);
    // Even a refused item keeps its own URL, so the result still refers to the exact bytes that
    // were sent.
    EXPECT_EQ(facts.url, items.front());
    ::unlink(file.constData()); // the temporary folder's clean-up goes by text, which cannot name it
}

} // namespace
} // namespace tolvan
