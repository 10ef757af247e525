#include "platform/Trash.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tolvan {
namespace {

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
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(Trash, aMissingItemThrowsWithTheSystemsSentence) {
    try {
        Trash::system().moveToTrash(test::makeTempDirectory() + u"/absent.txt"_qs);
        FAIL() << "no error";
    } catch (const TrashError& error) {
        EXPECT_FALSE(error.description().isEmpty());
    }
}

} // namespace
} // namespace tolvan
