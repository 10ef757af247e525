/*
 * Checks the path helpers, the file URL builder, the owning file descriptor and the system error
 * type. The first table runs its inputs through the QString and the QByteArray overloads, so text
 * and native paths must split alike. The URL tests take QUrl::fromLocalFile as their reference.
 * The descriptor test asks the kernel whether a number is still open, because the owner's own
 * state cannot show that a close really took place.
 */
#include "folders/Paths.h"
#include "base/FileDescriptor.h"
#include "folders/FileUrl.h"
#include "folders/SystemError.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tolvan {
namespace {

TEST(Paths, lastComponentAndParentIgnoreTrailingSlashes) {
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
    };
    // A run of slashes counts as one separator, so "/a//b" splits into "b" and "/a". A lone name
    // has the parent ".", with or without a slash after it, and the root is both its own last
    // component and its own parent.
    const Case cases[] = {
        {"/Users/a/Plans", "Plans", "/Users/a"},
        {"/Users/a/Plans/", "Plans", "/Users/a"},
        {"/Users/a/Plans///", "Plans", "/Users/a"},
        {"/Plans", "Plans", "/"},
        {"/", "/", "/"},
        {"//", "/", "/"},
        {"/a//b", "b", "/a"},
        {"Plans", "Plans", "."},
        {"a/b", "b", "a"},
        {"a/", "a", "."},
        {"", "", "."},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(paths::lastComponent(path), QString::fromUtf8(c.last)) << c.path;
        EXPECT_EQ(paths::parent(path), QString::fromUtf8(c.parent)) << c.path;
        // Native paths follow the same rules.
        EXPECT_EQ(paths::lastComponent(QByteArray(c.path)), QByteArray(c.last)) << c.path;
        EXPECT_EQ(paths::parent(QByteArray(c.path)), QByteArray(c.parent)) << c.path;
    }
}

TEST(Paths, aFileUrlIsNamedByItsLastComponent) {
    EXPECT_EQ(paths::lastComponent(QUrl::fromLocalFile(QStringLiteral("/cards/Pl\u00E4ne 2/"))),
              QStringLiteral("Pl\u00E4ne 2"));
    EXPECT_EQ(paths::lastComponent(QUrl::fromLocalFile(QStringLiteral("/"))), QStringLiteral("/"));
}

TEST(Paths, aFileUrlIsTheSameAsTheToolkitsLocalFileUrl) {
    // Characters with a meaning in URLs must stay part of the path: "/work/a%20b" has to come back
    // with its literal %20, not with a space.
    const char* const cases[] = {
        "/",           "/Plans",        "/work/Card folder 12", "/work/Pl\u00E4ne",     "/work/100% done",
        "/work/a%20b", "/work/#1 ?why", "/work/[draft]",        "//server/share/Plans",
    };
    for (const char* path : cases) {
        const QString text = QString::fromUtf8(path);
        const QUrl url = fileUrl(text);
        EXPECT_EQ(url, QUrl::fromLocalFile(text)) << path;
        EXPECT_EQ(url.toLocalFile(), text) << path;
        EXPECT_EQ(url.toString(), QUrl::fromLocalFile(text).toString()) << path;
    }
    // Every URL is its own: changing one leaves the next one alone.
    QUrl first = fileUrl(QStringLiteral("/a"));
    // If calls shared one URL, the https scheme set here would show up in the next result.
    first.setScheme(QStringLiteral("https"));
    EXPECT_EQ(fileUrl(QStringLiteral("/b")).scheme(), QStringLiteral("file"));
}

TEST(Paths, aChildHasOneSlashBeforeItsName) {
    EXPECT_EQ(paths::child(QStringLiteral("/a"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(paths::child(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(paths::child(QStringLiteral("/"), QStringLiteral("b")), QStringLiteral("/b"));
    EXPECT_EQ(paths::child(QByteArray("/"), QByteArray("b")), QByteArray("/b"));
    EXPECT_EQ(paths::child(QByteArray("/a"), QByteArray("b")), QByteArray("/a/b"));
    EXPECT_EQ(paths::withoutTrailingSlashes(QStringLiteral("/a//")), QStringLiteral("/a"));
    EXPECT_EQ(paths::withoutTrailingSlashes(QStringLiteral("/")), QStringLiteral("/"));
}

// F_GETFD only reads the descriptor's flags, so the probe changes nothing. The answer is about the
// number: once another open reuses it, it counts as open again.
bool isOpenDescriptor(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptor, closesWhatItOwnsExactlyOnce) {
    int first = -1;
    {
        FileDescriptor owner(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        first = owner.get();
        ASSERT_TRUE(owner.isOpen());
        FileDescriptor moved(std::move(owner));
        // The moved-from owner must hold nothing, or both destructors would close the same number.
        EXPECT_FALSE(owner.isOpen());
        EXPECT_EQ(moved.get(), first);
        EXPECT_TRUE(isOpenDescriptor(first));
    }
    EXPECT_FALSE(isOpenDescriptor(first)); // closed when its last owner went

    FileDescriptor owner(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int second = owner.get();
    // The argument is opened before reset closes the old descriptor, so both are open for a moment
    // and cannot share a number.
    owner.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_NE(owner.get(), second);
    EXPECT_FALSE(isOpenDescriptor(second)); // the one it held before is closed
    // From here on the caller has to close the number itself.
    const int handed = owner.release();
    EXPECT_FALSE(owner.isOpen());
    EXPECT_TRUE(isOpenDescriptor(handed)); // released, not closed
    EXPECT_EQ(::close(handed), 0);
}

TEST(SystemError, isDescribedByTheSystemsText) {
    const SystemError error(ENOSPC);
    EXPECT_EQ(error.code(), ENOSPC);
    EXPECT_EQ(error.description(), QStringLiteral("No space left on device"));
    EXPECT_EQ(QString::fromUtf8(error.what()), error.description());
    EXPECT_EQ(describeError(std::make_exception_ptr(error)), QStringLiteral("No space left on device"));
    EXPECT_EQ(SystemError::describe(99999), QStringLiteral("Unknown error 99999"));
}

} // namespace
} // namespace tolvan
