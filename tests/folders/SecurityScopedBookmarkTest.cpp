/*
 * Exercises bookmarks of files and folders on a real file system. Most tests make a bookmark,
 * change the tree, resolve the stored bytes and then check two things: the URL that comes back and
 * whether refreshedData holds new bytes to store. Expected failures mostly go through
 * resolveFailure, which turns the thrown error into comparable text. A counting backend can stand
 * in for the one that grants access, and faults make chosen paths fail with a chosen errno.
 * Backend and faults are both set through static calls, so they must be undone before the next
 * test.
 */
#include "folders/SecurityScopedBookmark.h"
#include "folders/BookmarkData.h"
#include "folders/BookmarkError.h"
#include "folders/BookmarkResolver.h"
#include "folders/FileSystemFaults.h"
#include "folders/FolderFixture.h"
#include "folders/FolderIdentity.h"
#include "folders/NativePath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {
namespace {

using test::FolderFixture;
using Problem = SecurityScopedBookmark::AccessProblem;

// Gives the error's text, or "(resolved)" when nothing was thrown, so one string comparison covers
// both outcomes. An exception of another type is not caught here and fails the calling test.
QString resolveFailure(const QByteArray& bytes) {
    try {
        SecurityScopedBookmark::resolve(bytes);
    } catch (const BookmarkError& error) {
        EXPECT_EQ(error.kind(), BookmarkError::Kind::couldNotResolve);
        return error.description();
    }
    return QStringLiteral("(resolved)");
}

// Counts starts and stops; refuses when asked to.
class CountingBackend final : public SecurityScopedBookmark::AccessBackend {
public:
    explicit CountingBackend(bool grant = true)
        : m_grant(grant) {}
    // The hook runs after the count and before the answer, so a test can change the file system
    // between the start of access and the work done under it.
    bool startAccessing(const QUrl& url) override {
        ++starts;
        if (onStart)
            onStart(url);
        return m_grant;
    }
    // Counts each stop, also one without a granted start, so an unbalanced stop shows in the
    // number.
    void stopAccessing(const QUrl&) override { ++stops; }
    int starts = 0;
    int stops = 0;
    std::function<void(const QUrl&)> onStart;

private:
    bool m_grant;
};

class BookmarkTest : public FolderFixture {
protected:
    // The backend is set through a static call, so without this it would carry over into the next
    // test.
    void TearDown() override { SecurityScopedBookmark::setAccessBackend(nullptr); }

    // The caller shares ownership of the backend, so its counters stay readable after another
    // backend has taken its place.
    std::shared_ptr<CountingBackend> installBackend(bool grant = true) {
        auto backend = std::make_shared<CountingBackend>(grant);
        SecurityScopedBookmark::setAccessBackend(backend);
        return backend;
    }
};

TEST_F(BookmarkTest, aFolderThatStayedResolvesToItsPathWithoutRefresh) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    EXPECT_EQ(resolved.url, url(QStringLiteral("Plans")));
    // The folder was found at the recorded path with the recorded identity, so the caller has no
    // new bytes to store.
    EXPECT_FALSE(resolved.refreshedData);
}

TEST_F(BookmarkTest, creationNormalisesThePath) {
    makeFolder(QStringLiteral("Plans"));
    // The path goes in with a "." component and a trailing slash, and has to be cleaned before it
    // is stored: the decoder refuses a path that ends in a slash.
    const QByteArray bookmark = SecurityScopedBookmark::create(QUrl::fromLocalFile(path(QStringLiteral("./Plans/"))));
    EXPECT_EQ(SecurityScopedBookmark::resolve(bookmark).url, url(QStringLiteral("Plans")));
}

// Moves within the volume that the search near the old place finds again.
struct MoveCase {
    const char* name;
    QStringList folders; // laid out before the bookmark is made
    const char* bookmarked;
    // Carried out in order, each pair naming the paths as they are at that moment. In the last
    // case work/Plans becomes work/Old plans first and then work becomes job, so the folder ends
    // up at job/Old plans.
    std::vector<std::pair<const char*, const char*>> moves;
    const char* expected;
};

class BookmarkMoveTest : public BookmarkTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(BookmarkMoveTest, aMovedFolderIsFoundAgainAndTheBookmarkRefreshed) {
    const MoveCase& c = GetParam();
    for (const QString& folder : c.folders)
        makeFolder(folder);
    writeFile(QString::fromUtf8(c.bookmarked) + QStringLiteral("/notes.md"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QString::fromUtf8(c.bookmarked)));
    for (const auto& [from, to] : c.moves)
        move(QString::fromUtf8(from), QString::fromUtf8(to));

    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    EXPECT_EQ(resolved.url, url(QString::fromUtf8(c.expected)));
    // The value is dereferenced below, so the test has to end here if it is missing.
    ASSERT_TRUE(resolved.refreshedData);
    // The refreshed bookmark points straight at the new place.
    const ResolvedBookmark again = SecurityScopedBookmark::resolve(*resolved.refreshedData);
    // Resolving the new bytes must need no search and no further refresh. Otherwise a caller would
    // have to store a new bookmark each time it resolves one.
    EXPECT_EQ(again.url, url(QString::fromUtf8(c.expected)));
    EXPECT_FALSE(again.refreshedData);
}

// The cases vary where the folder goes: a new name in the same parent, one level up, into a
// sibling, or into a folder beside its parent. In parentRenamed the folder's own entry is
// untouched and only the path above it changes, so a search that starts from the old parent's path
// finds nothing there and has to begin higher up.
INSTANTIATE_TEST_SUITE_P(
    Moves, BookmarkMoveTest,
    ::testing::Values(
        MoveCase{"renamed", {"work/Plans"}, "work/Plans", {{"work/Plans", "work/Plans 2027"}}, "work/Plans 2027"},
        MoveCase{"movedUpOneLevel", {"work/Plans"}, "work/Plans", {{"work/Plans", "Plans"}}, "Plans"},
        MoveCase{"movedIntoASiblingFolder",
                 {"work/Plans", "work/Archive"},
                 "work/Plans",
                 {{"work/Plans", "work/Archive/Plans"}},
                 "work/Archive/Plans"},
        MoveCase{"parentRenamed", {"work/Plans"}, "work/Plans", {{"work", "job"}}, "job/Plans"},
        MoveCase{"movedBesideItsParent",
                 {"a/work/Plans", "a/other"},
                 "a/work/Plans",
                 {{"a/work/Plans", "a/other/Plans"}},
                 "a/other/Plans"},
        MoveCase{"renamedAndParentRenamed",
                 {"work/Plans"},
                 "work/Plans",
                 {{"work/Plans", "work/Old plans"}, {"work", "job"}},
                 "job/Old plans"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookmarkTest, aFolderMovedToTheTrashIsFoundThere) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    // The trash is looked for under XDG_DATA_HOME, so the variable must be set for this test. It
    // must also lie on the same volume as the folder, because rename cannot cross file systems.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    ASSERT_TRUE(QDir().mkpath(trash));
    ASSERT_EQ(std::rename(QFile::encodeName(path(QStringLiteral("Plans"))).constData(),
                          QFile::encodeName(trash + QStringLiteral("/Plans.2")).constData()),
              0);
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    // The name in the trash differs from the bookmarked one, so the folder has to be recognised by
    // its identity and not by its name.
    EXPECT_EQ(resolved.url, QUrl::fromLocalFile(trash + QStringLiteral("/Plans.2")));
    EXPECT_TRUE(resolved.refreshedData);
}

TEST_F(BookmarkTest, aDifferentFolderAtTheOldPathIsNotTakenForTheBookmarkedOne) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    remove(QStringLiteral("Plans"));
    makeFolder(QStringLiteral("Plans")); // on ext4 this often reuses the inode number; the birth time differs
    // This error needs two things together: the bookmarked folder is not found, and another folder
    // stands at its path. With nothing at the path, resolve returns the old path instead of
    // throwing.
    EXPECT_EQ(resolveFailure(bookmark),
              QStringLiteral("Could not resolve a bookmark: The original folder can no longer be found, and a "
                             "different folder now has its name."));
}

TEST_F(BookmarkTest, aRenamedFolderWinsOverANewFolderWithItsOldName) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    move(QStringLiteral("Plans"), QStringLiteral("Plans old"));
    // The old path now leads to a folder with another identity. Resolve must not stop at that hit,
    // and must not report a different folder before it has searched for the renamed one.
    makeFolder(QStringLiteral("Plans"));
    EXPECT_EQ(SecurityScopedBookmark::resolve(bookmark).url, url(QStringLiteral("Plans old")));
}

TEST_F(BookmarkTest, aDeletedFolderResolvesToItsOldPathWhereNothingIs) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    remove(QStringLiteral("Plans"));
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    // A missing folder is no resolution error. The caller gets the old path, and accessProblem
    // then tells why it cannot be used.
    EXPECT_EQ(resolved.url, url(QStringLiteral("Plans")));
    EXPECT_FALSE(resolved.refreshedData);
    EXPECT_EQ(SecurityScopedBookmark::accessProblem(resolved.url, true), Problem::missing());
}

TEST_F(BookmarkTest, aFolderReplacedByAFileResolvesToThePathWithoutTakingTheFile) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    remove(QStringLiteral("Plans"));
    writeFile(QStringLiteral("Plans"));
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    // A file at the path of a bookmarked folder is neither accepted as the item nor reported as an
    // error by resolve. The wrong kind only comes to light in accessProblem, which is told that a
    // folder is expected.
    EXPECT_EQ(resolved.url, url(QStringLiteral("Plans")));
    EXPECT_FALSE(resolved.refreshedData); // the stored bookmark still describes the folder
    EXPECT_EQ(SecurityScopedBookmark::accessProblem(resolved.url, true),
              Problem::unreachable(QStringLiteral("A file is at this path, not a folder.")));
}

TEST_F(BookmarkTest, aFileSavedByReplacementIsTheSameFileAndTheBookmarkTakesItsNewIdentity) {
    writeFile(QStringLiteral("notes.md"), "one");
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("notes.md")));
    writeFile(QStringLiteral("notes.md.tmp"), "two");
    // Renaming a finished temporary file over the old one is a common way to save, and it puts a
    // new inode at the path. For a file, the path therefore outweighs the identity, while a
    // different folder at a bookmarked folder's path is refused.
    move(QStringLiteral("notes.md.tmp"), QStringLiteral("notes.md"));
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    EXPECT_EQ(resolved.url, url(QStringLiteral("notes.md")));
    ASSERT_TRUE(resolved.refreshedData);
    // The new bytes carry the identity of the replacement, so a second resolve finds a full match
    // and has nothing to refresh.
    EXPECT_FALSE(SecurityScopedBookmark::resolve(*resolved.refreshedData).refreshedData);
}

TEST_F(BookmarkTest, aRenamedFileIsFoundAgain) {
    writeFile(QStringLiteral("notes.md"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("notes.md")));
    // Nothing is left at the old path, so unlike a file saved by replacement this one has to be
    // found by its identity under a new name.
    move(QStringLiteral("notes.md"), QStringLiteral("plan.md"));
    EXPECT_EQ(SecurityScopedBookmark::resolve(bookmark).url, url(QStringLiteral("plan.md")));
}

TEST_F(BookmarkTest, aFolderOnAVolumeThatIsNotMountedFailsWithoutLookingFurther) {
    // A bookmark whose volume root is an ordinary folder: that volume is not mounted now.
    makeFolder(QStringLiteral("media/Backup/Plans"));
    // Decoding, changing only the volume root and encoding again gives well-formed bytes, so the
    // failure below comes from the volume check and not from the parser.
    BookmarkData data =
        *BookmarkData::decode(SecurityScopedBookmark::create(url(QStringLiteral("media/Backup/Plans"))));
    data.volumeRoot = QFile::encodeName(path(QStringLiteral("media/Backup")));
    // The folder goes as well, so the recorded path leads nowhere and resolve has to decide what
    // its absence means.
    remove(QStringLiteral("media/Backup/Plans"));
    // On a mounted volume a missing folder resolves to its old path. Here it must be an error,
    // because the folder may still exist on the volume that is away.
    EXPECT_EQ(resolveFailure(data.encode()),
              QStringLiteral("Could not resolve a bookmark: The volume that holds the item is not mounted."));

    // This time the mount point itself does not exist, which must give the same answer as a mount
    // point that is just an ordinary folder.
    data.volumeRoot = QFile::encodeName(path(QStringLiteral("media/Gone")));
    EXPECT_EQ(resolveFailure(data.encode()),
              QStringLiteral("Could not resolve a bookmark: The volume that holds the item is not mounted."));
}

TEST_F(BookmarkTest, aRefreshThatFailsLeavesTheLocationWithoutNewBytes) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    move(QStringLiteral("Plans"), QStringLiteral("Plans 2"));
    // Installed after the bookmark was made, so creation cannot add to the counts checked below.
    auto backend = installBackend();
    // The new place becomes unreadable just as the refresh starts.
    backend->onStart = [](const QUrl& location) {
        // The fault is consulted after this hook has returned, so its function captures its own
        // copy of the path.
        const QByteArray blocked = QFile::encodeName(location.toLocalFile());
        // The function receives a path's bytes and returns the errno to fail with, or 0 to let the
        // access go ahead.
        FileSystemFaults::install([blocked](const QByteArray& p) { return p == blocked ? EACCES : 0; });
    };
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    // This fault has no guard object, so it must be cleared by hand before later file access,
    // including the fixture's clean-up.
    FileSystemFaults::clear();
    EXPECT_EQ(resolved.url, url(QStringLiteral("Plans 2")));
    // The search had already succeeded, so a failed refresh costs only the new bytes and not the
    // location.
    EXPECT_FALSE(resolved.refreshedData);
    EXPECT_EQ(backend->starts, 1);
    // Access that was granted must be stopped on the failing path too, or starts and stops drift
    // apart.
    EXPECT_EQ(backend->stops, 1);
}

TEST_F(BookmarkTest, theRefreshStopsOnlyAccessThatWasGranted) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    move(QStringLiteral("Plans"), QStringLiteral("Plans 2"));
    auto backend = installBackend(false);
    // A refused start does not prevent the refresh: the new bytes are still made, and only the
    // stop is left out.
    EXPECT_TRUE(SecurityScopedBookmark::resolve(bookmark).refreshedData);
    EXPECT_EQ(backend->starts, 1);
    EXPECT_EQ(backend->stops, 0);
}

TEST_F(BookmarkTest, aFolderThatCannotBeLookedAtResolvesToItsPath) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray bookmark = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    const QByteArray blocked = QFile::encodeName(path(QStringLiteral("Plans")));
    // An injected error also works when the tests run as root, for whom permission bits would
    // block nothing.
    ScopedFileSystemFault fault([blocked](const QByteArray& p) { return p == blocked ? EACCES : 0; });
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    // The identity cannot be compared while the path is unreadable. Resolve then trusts the
    // recorded path and leaves the reason to accessProblem, so a passing lack of permission does
    // not turn into a lost folder.
    EXPECT_EQ(resolved.url, url(QStringLiteral("Plans")));
    EXPECT_EQ(SecurityScopedBookmark::accessProblem(resolved.url, true),
              Problem::unreachable(QStringLiteral("Tolvan does not currently have permission to read this folder.")));
}

TEST_F(BookmarkTest, creationFailsWithThePathAndTheReason) {
    try {
        SecurityScopedBookmark::create(url(QStringLiteral("Absent")));
        FAIL() << "created a bookmark of nothing";
    } catch (const BookmarkError& error) {
        EXPECT_EQ(error.kind(), BookmarkError::Kind::couldNotCreate);
        // The message gives the full path first, and the reason after the colon names only the
        // last component.
        EXPECT_EQ(error.description(), QStringLiteral("Could not bookmark ") + path(QStringLiteral("Absent")) +
                                           QStringLiteral(": The file “Absent” couldn’t be opened because there "
                                                          "is no such file."));
    }
    // Only file URLs can be bookmarked. Another scheme and an empty URL must end in the same
    // exception type, so callers need a single handler.
    EXPECT_THROW(SecurityScopedBookmark::create(QUrl(QStringLiteral("https://example.com/x"))), BookmarkError);
    EXPECT_THROW(SecurityScopedBookmark::create(QUrl()), BookmarkError);
}

// Bookmark bytes come from a database the user may edit: anything malformed fails cleanly.
struct MalformedCase {
    const char* name;
    // Receives the bytes of a working bookmark. Some cases ignore them, others damage them in one
    // place and keep the rest intact.
    std::function<QByteArray(const QByteArray& valid)> make;
};

class MalformedBookmarkTest : public BookmarkTest, public ::testing::WithParamInterface<MalformedCase> {};

// Works on its own copy and overwrites as many bytes as the patch holds. The total length stays
// the same as long as the patch lies within the bytes, so a header patch cannot fail merely for a
// wrong size.
QByteArray patched(QByteArray bytes, int at, QByteArray with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

// Goes through the encoder, so the stored length fits the new path and only the path itself breaks
// a rule. This needs encode to write paths that decode refuses.
QByteArray withPath(const QByteArray& valid, const QByteArray& newPath) {
    BookmarkData data = *BookmarkData::decode(valid);
    data.path = newPath;
    QByteArray bytes = data.encode();
    return bytes;
}

TEST_P(MalformedBookmarkTest, failsWithTheResolutionError) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray valid = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    // Shows first that the untouched bytes resolve, so the failure below can only come from the
    // damage.
    ASSERT_EQ(resolveFailure(valid), QStringLiteral("(resolved)"));
    const QByteArray bytes = GetParam().make(valid);
    // The decoder itself must refuse the bytes. A failing resolve alone could also have its cause
    // in the file system.
    EXPECT_FALSE(BookmarkData::decode(bytes));
    EXPECT_EQ(resolveFailure(bytes),
              QStringLiteral("Could not resolve a bookmark: The bookmark data isn’t in the correct format."));
}

// The patches aim at fixed header offsets: 0 for the magic, 4 for the version, 6 for the flags, 32
// for the nanoseconds and 36 for the path length. Numbers are little-endian, so the bytes ff ff ff
// 7f make a length of 2147483647, where adding a header size would overflow a 32-bit int.
// Nanoseconds of 4294967295 exceed the 999999999 that fit in a second. Byte arrays with a NUL
// inside pass their length, such as 8 for "/tmp/a\0b", because a plain C string would end at the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Blobs, MalformedBookmarkTest,
    ::testing::Values(
        MalformedCase{"empty", [](const QByteArray&) { return QByteArray(); }},
        MalformedCase{"garbage", [](const QByteArray&) { return QByteArray("not a bookmark at all, just text"); }},
        MalformedCase{"zeros", [](const QByteArray& v) { return QByteArray(v.size(), '\0'); }},
        MalformedCase{"magicOnly", [](const QByteArray&) { return QByteArray("TLVB"); }},
        MalformedCase{"truncatedHeader", [](const QByteArray& v) { return v.left(30); }},
        MalformedCase{"truncatedPath", [](const QByteArray& v) { return v.left(50); }},
        MalformedCase{"lastByteMissing", [](const QByteArray& v) { return v.chopped(1); }},
        MalformedCase{"trailingBytes", [](const QByteArray& v) { return v + "xyz"; }},
        MalformedCase{"wrongMagic", [](const QByteArray& v) { return patched(v, 0, "BOOK"); }},
        MalformedCase{"laterVersion", [](const QByteArray& v) { return patched(v, 4, QByteArray("\x02\x00", 2)); }},
        MalformedCase{"unknownFlag", [](const QByteArray& v) { return patched(v, 6, QByteArray("\x07\x00", 2)); }},
        MalformedCase{"nanosecondsOutOfRange",
                      [](const QByteArray& v) { return patched(v, 32, QByteArray("\xff\xff\xff\xff", 4)); }},
        MalformedCase{"hugePathLength",
                      [](const QByteArray& v) { return patched(v, 36, QByteArray("\xff\xff\xff\x7f", 4)); }},
        MalformedCase{"relativePath", [](const QByteArray& v) { return withPath(v, "relative/Plans"); }},
        MalformedCase{"parentComponent", [](const QByteArray& v) { return withPath(v, "/tmp/../etc"); }},
        MalformedCase{"emptyComponent", [](const QByteArray& v) { return withPath(v, "/tmp//Plans"); }},
        MalformedCase{"trailingSlash", [](const QByteArray& v) { return withPath(v, "/tmp/Plans/"); }},
        MalformedCase{"nulInPath", [](const QByteArray& v) { return withPath(v, QByteArray("/tmp/a\0b", 8)); }},
        MalformedCase{"emptyPath", [](const QByteArray& v) { return withPath(v, QByteArray()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookmarkTest, randomDamageNeverCrashesResolution) {
    makeFolder(QStringLiteral("Plans"));
    const QByteArray valid = SecurityScopedBookmark::create(url(QStringLiteral("Plans")));
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    QRandomGenerator random(20261221);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = valid;
        // bounded(4) yields 0 to 3, so one to four bytes are overwritten. A new value may equal
        // the old one, so a round can also leave the bytes intact.
        const int flips = 1 + random.bounded(4);
        for (int i = 0; i < flips; ++i)
            bytes[random.bounded(bytes.size())] = static_cast<char>(random.bounded(256));
        // About one round in four is also cut, to a length from 0 up to one byte less than before.
        if (random.bounded(4) == 0)
            bytes.truncate(random.bounded(bytes.size()));
        // A result and a BookmarkError are both fine, since some damage still decodes. Another
        // exception type leaves the loop and fails the test.
        try {
            SecurityScopedBookmark::resolve(bytes);
        } catch (const BookmarkError&) {
        }
    }
}

TEST_F(BookmarkTest, scopedAccessStopsOnceAndOnlyWhenGranted) {
    auto granting = installBackend(true);
    {
        // No folder is made for this test: the counting backend answers without looking at the
        // disk.
        SecurityScopedBookmark::ScopedAccess access(url(QStringLiteral("Plans")));
        EXPECT_TRUE(access.didStart());
        EXPECT_EQ(access.url(), url(QStringLiteral("Plans")));
        // Access must last as long as the object, so no stop may have happened inside the scope.
        EXPECT_EQ(granting->stops, 0);
    }
    EXPECT_EQ(granting->starts, 1);
    EXPECT_EQ(granting->stops, 1);

    auto refusing = installBackend(false);
    {
        auto access = std::make_shared<SecurityScopedBookmark::ScopedAccess>(url(QStringLiteral("Plans")));
        // Owners share one access object through the pointer instead of copying it, so its
        // destructor runs once, when the last of them goes.
        auto secondOwner = access;
        EXPECT_FALSE(access->didStart());
    }
    EXPECT_EQ(refusing->starts, 1);
    // The destructor has to remember that the start was refused. A stop here would have no start
    // to match.
    EXPECT_EQ(refusing->stops, 0);
}

TEST_F(BookmarkTest, scopedAccessStopsWithTheBackendThatStartedIt) {
    auto first = installBackend(true);
    auto access = std::make_unique<SecurityScopedBookmark::ScopedAccess>(url(QStringLiteral("Plans")));
    // The backend is exchanged while access is still open. The access must keep hold of the one it
    // started with: asking for the current backend at the end would leave the first without its
    // stop and give the second one it never started.
    auto second = installBackend(true);
    access.reset();
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(second->stops, 0);
}

TEST_F(BookmarkTest, theStandardBackendGrantsAccess) {
    // TearDown removes test backends, so this access goes to the one in place by default.
    SecurityScopedBookmark::ScopedAccess access(url(QStringLiteral("Plans")));
    EXPECT_TRUE(access.didStart());
}

// The access question, situation by situation.
struct AccessCase {
    const char* name;
    // Receives the item's full path and puts there whatever the case needs.
    std::function<void(const QString& item)> layout;
    bool expectsFolder;
    // 0 stands for no injected error, so the answer comes from what the layout made.
    int forcedErrno;
    // An empty value means that there is no problem to report.
    std::optional<Problem> expected;
};

class AccessProblemTest : public FolderFixture, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessProblemTest, reportsTheSituation) {
    const AccessCase& c = GetParam();
    // The layout runs before the fault is installed, so the injected error cannot get in the way
    // of building the tree.
    c.layout(path(QStringLiteral("item")));
    const QByteArray item = QFile::encodeName(path(QStringLiteral("item")));
    const int forced = c.forcedErrno;
    // Only the item's exact path gets the error. Its parent and other paths behave as usual.
    ScopedFileSystemFault fault([item, forced](const QByteArray& p) { return p == item ? forced : 0; });
    EXPECT_EQ(SecurityScopedBookmark::accessProblem(url(QStringLiteral("item")), c.expectsFolder), c.expected);
}

const QString kFileText = QStringLiteral("A file is at this path, not a folder.");
const QString kFolderText = QStringLiteral("A folder is at this path, not a file.");
// The same text is expected for a file that may not be read, as the case permissionDeniedForAFile
// shows.
const QString kPermissionText = QStringLiteral("Tolvan does not currently have permission to read this folder.");

// The layout functions return void because ASSERT macros leave the enclosing function with a plain
// return.
void layoutFolder(const QString& item) {
    ASSERT_TRUE(QDir().mkpath(item));
}
void layoutFile(const QString& item) {
    QFile file(item);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
void layoutNothing(const QString&) {}
// The target is relative, so it is looked up beside the link, where nothing has that name.
void layoutDanglingLink(const QString& item) {
    ASSERT_EQ(::symlink("gone", QFile::encodeName(item).constData()), 0);
}

// Only EACCES and EPERM count as a lack of permission; EIO comes out as missing, just like an
// absent item. The kind is compared in both directions, file for folder and folder for file. A
// dangling link is no problem even where a folder is expected: something is at the path, and it is
// neither reported as missing nor as a file.
INSTANTIATE_TEST_SUITE_P(
    Situations, AccessProblemTest,
    ::testing::Values(AccessCase{"folderAsFolder", layoutFolder, true, 0, std::nullopt},
                      AccessCase{"fileAsFolder", layoutFile, true, 0, Problem::unreachable(kFileText)},
                      AccessCase{"fileAsFile", layoutFile, false, 0, std::nullopt},
                      AccessCase{"folderAsFile", layoutFolder, false, 0, Problem::unreachable(kFolderText)},
                      AccessCase{"danglingLink", layoutDanglingLink, true, 0, std::nullopt},
                      AccessCase{"absent", layoutNothing, true, 0, Problem::missing()},
                      AccessCase{"permissionDenied", layoutFolder, true, EACCES, Problem::unreachable(kPermissionText)},
                      AccessCase{"notPermitted", layoutFolder, true, EPERM, Problem::unreachable(kPermissionText)},
                      AccessCase{"permissionDeniedForAFile", layoutFile, false, EACCES,
                                 Problem::unreachable(kPermissionText)},
                      AccessCase{"otherError", layoutFolder, true, EIO, Problem::missing()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookmarkTest, aPathWhoseParentWasDeletedIsMissing) {
    makeFolder(QStringLiteral("work/Plans"));
    const QUrl plans = url(QStringLiteral("work/Plans"));
    // Removing the parent makes the lookup fail before it reaches the last component. That must
    // read the same as a missing item in an existing folder.
    remove(QStringLiteral("work"));
    EXPECT_EQ(SecurityScopedBookmark::accessProblem(plans, true), Problem::missing());
}

TEST_F(BookmarkTest, folderIdentityTellsWhetherTwoLocationsAreTheSameFolder) {
    makeFolder(QStringLiteral("Plans"));
    makeFolder(QStringLiteral("Other"));
    makeLink(QStringLiteral("Plans"), QStringLiteral("link"));
    const auto plans = FolderIdentity::of(url(QStringLiteral("Plans")));
    // A symbolic link has an inode of its own, so the identity must be taken from the folder it
    // points to for the two to match.
    const auto viaLink = FolderIdentity::of(url(QStringLiteral("link")));
    const auto other = FolderIdentity::of(url(QStringLiteral("Other")));
    ASSERT_TRUE(plans && viaLink && other);
    EXPECT_TRUE(plans->volume.has_value());
    EXPECT_TRUE(FolderIdentity::sameFolder(*plans, *viaLink));
    EXPECT_FALSE(FolderIdentity::sameFolder(*plans, *other));
    // A location that does not exist and a URL that is no file URL both give an empty result
    // instead of an exception.
    EXPECT_FALSE(FolderIdentity::of(url(QStringLiteral("Absent"))));
    EXPECT_FALSE(FolderIdentity::of(QUrl(QStringLiteral("https://example.com/"))));
}

// The first numbers must be equal as well, as the last check shows. A volume known on one side
// only counts as a difference in either order, so {7, 1} and {7, nullopt} are not the same folder
// although the 7 agrees.
TEST(FolderIdentityRule, volumesMustBeBothAbsentOrBothEqual) {
    EXPECT_TRUE(FolderIdentity::sameFolder({7, std::nullopt}, {7, std::nullopt}));
    EXPECT_TRUE(FolderIdentity::sameFolder({7, 1}, {7, 1}));
    EXPECT_FALSE(FolderIdentity::sameFolder({7, 1}, {7, std::nullopt}));
    EXPECT_FALSE(FolderIdentity::sameFolder({7, std::nullopt}, {7, 1}));
    EXPECT_FALSE(FolderIdentity::sameFolder({7, 1}, {7, 2}));
    EXPECT_FALSE(FolderIdentity::sameFolder({7, 1}, {8, 1}));
}

// A name is bytes; these are no UTF-8, and the name's text (each byte a U+FFFD) names nothing.
TEST(SecurityScopedBookmarkBytes, aFolderWhoseNameIsNotUtf8IsBookmarkedAndResolvedByItsBytes) {
    // The bytes FF and FE occur in no valid UTF-8 text, so this name cannot survive a trip through
    // QString.
    const QByteArray folder = QFile::encodeName(test::makeTempDirectory()) + "/bad-\xFF\xFE";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // Built from the bytes, because QUrl::fromLocalFile takes text and the name would already be
    // lost there.
    const QUrl url = NativePath::fileUrl(folder);
    EXPECT_EQ(NativePath::of(url), folder);
    const std::optional<FolderIdentity> identity = FolderIdentity::of(url);
    ASSERT_TRUE(identity);

    const QByteArray bookmark = SecurityScopedBookmark::create(url);
    const std::optional<BookmarkData::View> view = BookmarkData::parse(bookmark);
    ASSERT_TRUE(view);
    // The bookmark must store the bytes as they are. Had they passed through text, each of the two
    // would have become U+FFFD, which is EF BF BD in UTF-8, and the path would name nothing.
    EXPECT_EQ(view->path.toByteArray(), folder);
    const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
    EXPECT_EQ(NativePath::of(resolved.url), folder);
    // Also when the caller's path for it is the name's text, which reads the same as the bytes decoded.
    const BookmarkResolver::Resolved known = BookmarkResolver::resolve(bookmark, QFile::decodeName(folder));
    // The given text and the decoded bytes compare equal, yet only the bytes lead to the folder.
    // The result must therefore be built from the bookmark's path and not from the caller's.
    EXPECT_EQ(NativePath::of(known.bookmark.url), folder);
    const std::optional<FolderIdentity> resolvedIdentity = FolderIdentity::of(resolved.url);
    ASSERT_TRUE(resolvedIdentity);
    EXPECT_TRUE(FolderIdentity::sameFolder(*resolvedIdentity, *identity));
    // The URL that comes back must be usable as well: the access check has to reach the folder
    // through the same bytes.
    EXPECT_FALSE(SecurityScopedBookmark::accessProblem(resolved.url, true));
    ::rmdir(folder.constData()); // the temporary folder's clean-up goes by text, which cannot name it
}

} // namespace
} // namespace tolvan
