#pragma once

#include "support/TemporaryFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace tolvan::test {

// A fresh folder per test, with short helpers to lay out files and folders inside it.
class FolderFixture : public ::testing::Test, public TemporaryFolders {
public:
    void SetUp() override { makeRoot(QStringLiteral("folders")); }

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
};

} // namespace tolvan::test
