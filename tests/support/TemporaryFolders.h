#pragma once

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <unistd.h>

namespace tolvan::test {

// Laying out folders and files on disk for the suites that read them. A failure to make one fails the test.

// Makes the folder at the path with the folders above it; the path.
inline QString makeFolderAt(const QString& path) {
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return path;
}

// Writes the file at the path, replacing one that is there, with the folders above it made first; the path.
inline QString writeFileAt(const QString& path, const QByteArray& contents = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
    return path;
}

// A fresh folder of a fixture's own in the temporary home, and its items by their paths relative to it.
class TemporaryFolders {
public:
    // Makes the fresh folder, its name starting with the prefix; call from the fixture's SetUp.
    void makeRoot(const QString& prefix) { m_root = makeTempDirectory(prefix); }

    QString path(const QString& relative) const { return m_root + u'/' + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    QString makeFolder(const QString& relative) const { return makeFolderAt(path(relative)); }
    QString writeFile(const QString& relative, const QByteArray& contents = "x") const {
        return writeFileAt(path(relative), contents);
    }
    // A symbolic link at the relative path to the target as given.
    void makeLink(const QString& target, const QString& relative) const {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0)
            << relative.toStdString();
    }

    QString m_root;
};

} // namespace tolvan::test
