#pragma once

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cstdio>

namespace tolvan::test {

// A fresh folder per test, with short helpers to lay out files and folders inside it.
class FolderFixture : public ::testing::Test {
public:
    void SetUp() override { m_root = makeTempDirectory(QStringLiteral("folders")); }

    QString path(const QString& relative) const { return m_root + u'/' + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    QString makeFolder(const QString& relative) const {
        EXPECT_TRUE(QDir().mkpath(path(relative))) << relative.toStdString();
        return path(relative);
    }
    QString writeFile(const QString& relative, const QByteArray& contents = "x") const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(contents);
        return path(relative);
    }
    // A rename that keeps the item's identity, as a move within a volume does.
    void move(const QString& from, const QString& to) const {
        ASSERT_EQ(std::rename(QFile::encodeName(path(from)).constData(), QFile::encodeName(path(to)).constData()), 0)
            << from.toStdString() << " -> " << to.toStdString();
    }
    void remove(const QString& relative) const {
        QFileInfo info(path(relative));
        if (info.isDir() && !info.isSymLink())
            EXPECT_TRUE(QDir(path(relative)).removeRecursively());
        else
            EXPECT_TRUE(QFile::remove(path(relative)));
    }

    QString m_root;
};

} // namespace tolvan::test
