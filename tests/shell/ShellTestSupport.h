#pragma once

#include "platform/BundleInfo.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace tolvan::test {

// Gives each test an App Group of its own (its container is $XDG_DATA_HOME/<identifier>, inside the test home).
class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        identifier = QStringLiteral("T.group.") + QUuid::createUuid().toString(QUuid::Id128);
        BundleInfo::setMainForTesting(
            BundleInfo(QVariantMap{{QString::fromLatin1(BundleInfo::appGroupIdentifierKey), identifier}}));
    }
    void TearDown() override { BundleInfo::setMainForTesting(std::nullopt); }

    QString containerPath() const { return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(identifier); }
    QString databasePath() const { return QDir(containerPath()).filePath(QStringLiteral("Tolvan.sqlite")); }

    // Leaves a database of this build's schema in the container, as an earlier run would have left it.
    void writeCurrentDatabase() const {
        QDir().mkpath(containerPath());
        openStoreFile(databasePath());
    }

    // Leaves a database written by a newer build in the container.
    void writeNewerDatabase() const {
        QDir().mkpath(containerPath());
        openStoreFile(databasePath())->execute(QStringLiteral("PRAGMA user_version = 12"));
    }

    QString identifier;
};

inline const QString newerDatabaseText =
    QStringLiteral("This database is at schema version 12 but this build only understands version 11. It was "
                   "written by a newer version of Tolvan.");

} // namespace tolvan::test
