/*
 * Moves real files to the desktop trash and checks both halves of the result: the item under
 * Trash/files and its record under Trash/info. The expected places are built from XDG_DATA_HOME,
 * so that variable has to be set when the tests run. All tests share this one trash, while each
 * source file comes from a fresh temporary directory. A test must therefore leave the trash usable
 * and cannot assume that it is empty. Failures are expected as a TrashError with a readable
 * description.
 */
#include "platform/Trash.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tolvan {
namespace {

// Creates the file or replaces its content, and returns the path so that the call can be nested in
// moveToTrash. A failed open is recorded without stopping the test.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(Trash, movesAFileIntoTheHomeTrashAndAnswersItsPathThere) {
    const QString folder = test::makeTempDirectory();
    const QString source = writeFile(folder + u"/notes.txt"_qs, "plans");

    const std::optional<QString> trashed = Trash::system().moveToTrash(source);

    EXPECT_FALSE(QFileInfo::exists(source));
    ASSERT_TRUE(trashed.has_value());
    EXPECT_TRUE(trashed->startsWith(qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash/files/"_qs))
        << qPrintable(*trashed);
    QFile inTrash(*trashed);
    ASSERT_TRUE(inTrash.open(QIODevice::ReadOnly));
    EXPECT_EQ(inTrash.readAll(), "plans");
}

// The two files lie in different folders but share a name, so they collide only inside the trash.
// Both must still exist afterwards, which rules out the second replacing the first.
TEST(Trash, aSecondItemOfTheSameNameGetsItsOwnPlace) {
    const QString first =
        Trash::system().moveToTrash(writeFile(test::makeTempDirectory() + u"/same.txt"_qs, "1")).value();
    const QString second =
        Trash::system().moveToTrash(writeFile(test::makeTempDirectory() + u"/same.txt"_qs, "2")).value();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST(Trash, aSymbolicLinkGoesItselfAndItsTargetStays) {
    const QString folder = test::makeTempDirectory();
    const QString target = writeFile(folder + u"/target.txt"_qs, "kept");
    const QString link = folder + u"/link.txt"_qs;
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

    const QString trashed = Trash::system().moveToTrash(link).value();

    EXPECT_TRUE(QFileInfo(trashed).isSymLink());
    // isSymLink looks at the entry itself, whereas exists follows a link and would answer for the
    // target. That is why the link is checked with the first and the target with the second.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(Trash, aMissingItemThrowsWithTheSystemsSentence) {
    try {
        Trash::system().moveToTrash(test::makeTempDirectory() + u"/absent.txt"_qs);
        FAIL() << "no error";
    } catch (const TrashError& error) {
        // Only a non-empty text is required, because the wording comes from the system. An
        // exception of another type is not caught here and fails the test.
        EXPECT_FALSE(error.description().isEmpty());
    }
}

QString trashFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash"_qs;
}

// The info file that belongs to a trashed item.
QByteArray infoOf(const QString& trashed) {
    // The record is found by the name the item has in the trash, not by its original name; the two
    // differ after a collision or a shortening. The marker text returned for a missing file makes
    // that case readable in a failure message.
    QFile info(trashFolder() + u"/info/"_qs + QFileInfo(trashed).fileName() + u".trashinfo"_qs);
    return info.open(QIODevice::ReadOnly) ? info.readAll() : QByteArray("<absent>");
}

TEST(Trash, aNameTooLongForItsInfoFileIsShortenedInTheTrashWhileTheInfoKeepsTheWholePath) {
    struct Case {
        const char* name;
        QString fileName;
        QString shortenedEnd; // the end of the trashed name
    };
    // A file name may have 255 bytes and ".trashinfo" takes 10, so 245 remain for the trashed
    // name. The first case has 242 + 4 = 246 bytes, just one too many. The third has 125 letters
    // of two bytes plus 4, so 254 bytes in only 129 characters, and shows that bytes count. In the
    // last, the extension alone is longer than 245 bytes and has to be cut as well.
    const Case cases[] = {
        {"246 ASCII bytes", QString(242, u'a') + u".txt"_qs, u".txt"_qs},
        {"255 ASCII bytes", QString(251, u'b') + u".pdf"_qs, u".pdf"_qs},
        {"two-byte letters", QString(125, u'\u00E9') + u".txt"_qs, u".txt"_qs},
        {"an extension that cannot be kept", u"c."_qs + QString(250, u'd'), u"d"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = writeFile(test::makeTempDirectory() + u'/' + c.fileName, "long");
        const QString trashed = Trash::system().moveToTrash(source).value();

        EXPECT_FALSE(QFileInfo::exists(source));
        const QByteArray trashedName = QFile::encodeName(QFileInfo(trashed).fileName());
        EXPECT_LE(trashedName.size() + qsizetype(sizeof ".trashinfo" - 1), 255);
        // A cut in the middle of a two-byte letter leaves a broken sequence, which decodes to a
        // replacement character and no longer encodes back to the same bytes.
        EXPECT_EQ(QFile::decodeName(trashedName).toUtf8(), trashedName) << "cut inside a letter";
        EXPECT_TRUE(QFileInfo(trashed).fileName().endsWith(c.shortenedEnd));
        // The name is shortened only in the trash. The record must hold the full original path, or
        // the item could not be put back under its own name.
        EXPECT_TRUE(infoOf(trashed).contains("\nPath=" + QFile::encodeName(source).toPercentEncoding("/") + '\n'))
            << infoOf(trashed).constData();
        // Again under the same name: a numbered name, shortened as well.
        const QString again = writeFile(source, "again");
        const QString second = Trash::system().moveToTrash(again).value();
        EXPECT_NE(second, trashed);
        // The 10 is again the length of ".trashinfo". The number that sets this name apart has to
        // fit within the limit too.
        EXPECT_LE(QFile::encodeName(QFileInfo(second).fileName()).size() + 10, 255);
    }
}

TEST(Trash, theInfoFileNamesTheOriginalPathPercentEncodedAndTheDeletionDate) {
    const QString source = writeFile(test::makeTempDirectory() + u"/a b%\nr\u00E9sum\u00E9.txt"_qs, "cv");
    const QString trashed = Trash::system().moveToTrash(source).value();

    EXPECT_TRUE(trashed.startsWith(trashFolder() + u"/files/"_qs));
    const QList<QByteArray> lines = infoOf(trashed).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    // Slashes stay as they are, while the space becomes %20, the percent sign %25, the line break
    // %0A and each é the two bytes %C3%A9. A raw line break would split the entry and push the
    // date off the third line.
    EXPECT_EQ(lines[1], "Path=" + QFile::encodeName(QFileInfo(source).path()).toPercentEncoding("/") +
                            "/a%20b%25%0Ar%C3%A9sum%C3%A9.txt");
    EXPECT_TRUE(QRegularExpression(u"^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"_qs)
                    .match(QString::fromLatin1(lines[2]))
                    .hasMatch())
        << lines[2].constData();
}

TEST(Trash, aTrashThatCannotRecordTheItemFailsAtOnceWithASentenceAndLeavesTheItem) {
    // Something that is no folder where the trash keeps its info files.
    QDir().mkpath(trashFolder());
    // Earlier tests may have left a real info folder, which has to go before a plain file can take
    // its place.
    QDir(trashFolder() + u"/info"_qs).removeRecursively();
    writeFile(trashFolder() + u"/info"_qs, "not a folder");
    const QString source = writeFile(test::makeTempDirectory() + u"/kept.txt"_qs, "kept");
    try {
        Trash::system().moveToTrash(source);
        // Records the failure without leaving the test, so the blocking file is still removed
        // below and the shared trash works for other tests.
        ADD_FAILURE() << "trashed";
    } catch (const TrashError& error) {
        EXPECT_TRUE(error.description().endsWith(u": Not a directory"_qs)) << qPrintable(error.description());
    }
    QFile::remove(trashFolder() + u"/info"_qs);
    QFile kept(source);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
}

} // namespace
} // namespace tolvan
