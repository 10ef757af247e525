/*
 * Reads a temporary folder through DirectoryListing, opened by path, from a descriptor or as a
 * copy of one, and compares the names found. The tests also look at errno, which tells the end of
 * a listing from an error, and use fcntl to see which descriptors are still open.
 */
#include "base/DirectoryListing.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>

namespace tolvan {
namespace {

// Reads on from the listing's current position until next() returns null, leaving it at its end.
// The names go into a set because a directory has no defined order.
std::set<std::string> namesOf(DirectoryListing& listing) {
    std::set<std::string> names;
    while (const dirent* entry = listing.next()) {
        if (!isDotOrDotDot(entry->d_name))
            names.insert(entry->d_name);
    }
    return names;
}

class DirectoryListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // "..c" starts like the parent entry but is an ordinary name, so it is lost if the dot
        // filter compares just the first two characters.
        for (const char* name : {"a", "b", "..c"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        native = QFile::encodeName(folder.path());
    }

    QTemporaryDir folder;
    QByteArray native;
    const std::set<std::string> expected{"a", "b", "..c"};
};

// Descriptors made by dup share one read position. The first copy is read to its end, so the
// second would come out empty if it went on from there.
TEST_F(DirectoryListingTest, aCopyListsFromTheStartThoughTheOriginalWasReadToItsEnd) {
    FileDescriptor original(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(original.isOpen());
    {
        DirectoryListing first = DirectoryListing::copyOf(original.get());
        ASSERT_TRUE(first.isOpen());
        EXPECT_EQ(namesOf(first), expected);
        EXPECT_EQ(errno, 0);
    }
    DirectoryListing second = DirectoryListing::copyOf(original.get());
    ASSERT_TRUE(second.isOpen());
    EXPECT_EQ(namesOf(second), expected);
    // F_GETFD fails on a closed descriptor, so a result of 0 or more means that it is open.
    EXPECT_GE(::fcntl(original.get(), F_GETFD), 0) << "the original stays open";
}

TEST_F(DirectoryListingTest, aListingThatCannotOpenSaysWhyAndClosesTheDescriptorItWasGiven) {
    const QByteArray file = native + "/a";
    // Opened without O_DIRECTORY, so the open succeeds on a plain file and the failure comes from
    // the listing.
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const DirectoryListing overFile{FileDescriptor(fd)};
    EXPECT_FALSE(overFile.isOpen());
    EXPECT_EQ(errno, ENOTDIR);
    // Has to come before the next open, which could be given the same number again.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed";

    const DirectoryListing missing = DirectoryListing::open((native + "/missing").constData());
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(DirectoryListingTest, aListingOpenedByPathSeesEveryEntry) {
    DirectoryListing listing = DirectoryListing::open(native.constData());
    ASSERT_TRUE(listing.isOpen());
    EXPECT_EQ(namesOf(listing), expected);
    EXPECT_EQ(errno, 0) << "the end, not an error";
}

} // namespace
} // namespace tolvan
