/*
 * Lists real temporary folders with FolderEntry::list() and checks order, hidden entries, symbolic
 * links, names outside ASCII, the empty folder and the errors thrown. Each test lays out a folder
 * called card with the fixture's helpers, lists it and compares names or whole entries. The
 * failures run as a parameterised test, which can force an errno for the listed path alone.
 */
#include "folders/FolderEntry.h"
#include "folders/FileSystemError.h"
#include "folders/FileSystemFaults.h"
#include "folders/FolderFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cerrno>
#include <unistd.h>

namespace tolvan {
namespace {

using test::FolderFixture;
using FolderEntryTest = FolderFixture;

// Keeps the order of the listing, so one comparison checks both the order and that nothing is
// missing or extra.
QStringList names(const QList<FolderEntry>& entries) {
    QStringList result;
    for (const FolderEntry& entry : entries)
        result.append(entry.name);
    return result;
}

TEST_F(FolderEntryTest, listsFoldersFirstThenFilesInNaturalOrderWithoutHiddenEntries) {
    // Neither creation order nor plain character order gives the expected list: "a 10.md" is
    // written before "a 2.md" and also sorts before it character by character.
    for (const char* file : {"b.txt", "a 10.md", "a 2.md", ".hidden"})
        writeFile(QStringLiteral("card/") + QString::fromUtf8(file));
    makeFolder(QStringLiteral("card/Zeta"));
    makeFolder(QStringLiteral("card/alpha"));
    makeFolder(QStringLiteral("card/.git"));

    const QList<FolderEntry> entries = FolderEntry::list(url(QStringLiteral("card")));
    EXPECT_EQ(names(entries), (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("a 2.md"),
                                           QStringLiteral("a 10.md"), QStringLiteral("b.txt")}));
    // Asserted before the indexing below, which would run past the end of a shorter list.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0], (FolderEntry{url(QStringLiteral("card/alpha")), QStringLiteral("alpha"), true}));
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[4], (FolderEntry{url(QStringLiteral("card/b.txt")), QStringLiteral("b.txt"), false}));
}

TEST_F(FolderEntryTest, aSymbolicLinkToAFolderIsNotAFolder) {
    makeFolder(QStringLiteral("card/real"));
    makeLink(QStringLiteral("real"), QStringLiteral("card/link"));
    const QList<FolderEntry> entries = FolderEntry::list(url(QStringLiteral("card")));
    // By name alone "link" would come before "real"; it comes second because the link is grouped
    // with the files.
    EXPECT_EQ(names(entries), (QStringList{QStringLiteral("real"), QStringLiteral("link")}));
    EXPECT_FALSE(entries[1].isDirectory);
}

TEST_F(FolderEntryTest, namesOutsideAsciiKeepTheirForm) {
    writeFile(QStringLiteral("card/Ärger 2.md"));
    writeFile(QStringLiteral("card/ärger 10.md"));
    // Ä and ä count as the same letter, so the digit runs decide and 2 comes before 10, while each
    // name keeps its own case.
    EXPECT_EQ(names(FolderEntry::list(url(QStringLiteral("card")))),
              (QStringList{QStringLiteral("Ärger 2.md"), QStringLiteral("ärger 10.md")}));
}

TEST_F(FolderEntryTest, anEmptyFolderListsAsNothing) {
    makeFolder(QStringLiteral("card"));
    EXPECT_TRUE(FolderEntry::list(url(QStringLiteral("card"))).isEmpty());
}

// One way for a listing to fail. makeFile puts a plain file where the folder should be, a nonzero
// forcedErrno is injected for a folder that does exist, and with neither set nothing is at the
// path.
struct ListingFailure {
    const char* name;
    bool makeFile;
    int forcedErrno;
    int expectedCode;
    const char* expectedText; // with %1 for the folder name in quotes
};

class FolderListingFailureTest : public FolderFixture, public ::testing::WithParamInterface<ListingFailure> {};

TEST_P(FolderListingFailureTest, throwsTheFileSystemError) {
    const ListingFailure& c = GetParam();
    if (c.makeFile)
        writeFile(QStringLiteral("card"));
    else if (c.forcedErrno)
        makeFolder(QStringLiteral("card"));
    const QByteArray target = QFile::encodeName(path(QStringLiteral("card")));
    const int forced = c.forcedErrno;
    // Answers for the listed folder's exact path only. When forced is 0 nothing is injected, so
    // the cases for an absent folder and for a file get their errno from the real file system.
    ScopedFileSystemFault fault([target, forced](const QByteArray& p) { return p == target ? forced : 0; });
    try {
        FolderEntry::list(url(QStringLiteral("card")));
        FAIL() << "listed";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.code(), c.expectedCode);
        EXPECT_EQ(error.description(), QString::fromUtf8(c.expectedText).arg(QStringLiteral("“card”")));
    }
}

// Real folder permissions would not stop a process running as root, whereas the forced EACCES
// gives the same result for every user.
INSTANTIATE_TEST_SUITE_P(
    Failures, FolderListingFailureTest,
    ::testing::Values(ListingFailure{"absent", false, 0, ENOENT, "The folder %1 doesn’t exist."},
                      ListingFailure{"aFile", true, 0, ENOTDIR,
                                     "The item %1 couldn’t be opened because it isn’t a folder."},
                      ListingFailure{"noPermission", false, EACCES, EACCES,
                                     "The folder %1 couldn’t be opened because you don’t have permission to view it."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvan
