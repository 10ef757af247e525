#include "shell/AppModel.h"
#include "shell/ShellTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace tolvan {
namespace {

using Phase = AppModel::Startup::Phase;

class AppModelTest : public test::ShellTest {};

TEST_F(AppModelTest, startsAsStartingAndOpensNothingUntilAsked) {
    AppModel app;
    EXPECT_EQ(app.startup(), AppModel::Startup::starting());
    EXPECT_FALSE(app.services());
    EXPECT_FALSE(QFile::exists(containerPath()));
}

TEST_F(AppModelTest, aSuccessfulStartOpensTheMigratedDatabaseInTheContainer) {
    AppModel app;
    QSignalSpy changes(&app, &AppModel::startupChanged);
    auto task = app.start();
    // The schema work runs on the executor: the caller has the event loop back before the app is ready.
    EXPECT_EQ(app.startup().phase, Phase::starting);
    EXPECT_TRUE(app.isStarting());
    test::await(std::move(task));
    EXPECT_EQ(app.startup(), AppModel::Startup::ready());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(app.isStarting());
    ASSERT_TRUE(app.services());
    const TolvanServices& services = *app.services();
    EXPECT_EQ(services.container.identifier, identifier);
    EXPECT_EQ(services.container.route, AppGroupContainer::Route::entitlement);
    EXPECT_EQ(services.container.path(), containerPath());
    EXPECT_EQ(services.notifier.name(), identifier + u".databaseDidChange"_qs);
    ASSERT_TRUE(services.database);
    EXPECT_EQ(services.database->path(), databasePath());
    EXPECT_EQ(services.database->changeNotifier(), services.notifier);
    EXPECT_EQ(services.migration.fromVersion, 0);
    EXPECT_EQ(services.migration.toVersion, 11);
    EXPECT_EQ(services.migration.applied.size(), 11);

    auto check = services.database->run([](SQLiteConnection& c) {
        return std::make_tuple(*c.scalarInt(u"PRAGMA user_version"_qs), *c.scalarText(u"PRAGMA journal_mode"_qs),
                               *c.scalarInt(u"PRAGMA foreign_keys"_qs));
    });
    EXPECT_EQ(test::await(std::move(check)), std::make_tuple(qint64(11), u"wal"_qs, qint64(1)));
}

TEST_F(AppModelTest, aSecondStartAfterSuccessReturnsAtOnceAndBuildsNothingAgain) {
    AppModel app;
    test::await(app.start());
    const Database* first = app.services()->database.get();
    QSignalSpy services(&app, &AppModel::servicesChanged);
    auto again = app.start();
    EXPECT_FALSE(app.isStarting());
    test::await(std::move(again));
    EXPECT_EQ(app.services()->database.get(), first);
    EXPECT_EQ(services.count(), 0);
}

TEST_F(AppModelTest, twoStartsInQuickSuccessionRunTheSequenceOnce) {
    AppModel app;
    QSignalSpy services(&app, &AppModel::servicesChanged);
    bool firstDone = false, secondDone = false;
    auto first = [&]() -> QCoro::Task<> {
        co_await app.start();
        firstDone = true;
    };
    auto second = [&]() -> QCoro::Task<> {
        co_await app.start();
        // The joining call returns only once the running start-up has finished.
        EXPECT_EQ(app.startup().phase, Phase::ready);
        secondDone = true;
    };
    auto a = first();
    auto b = second();
    test::await(std::move(b));
    test::await(std::move(a));
    EXPECT_TRUE(firstDone && secondDone);
    EXPECT_EQ(services.count(), 1);
}

TEST_F(AppModelTest, aNewerDatabaseFailsWithTheMigrationTextAndIsLeftAsItWas) {
    writeNewerDatabase();
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup(), AppModel::Startup::failed(test::newerDatabaseText));
    EXPECT_FALSE(app.services());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(AppModelTest, aFileThatIsNoDatabaseFailsWithSQLitesDescriptionAndIsLeftAsItWas) {
    QDir().mkpath(containerPath());
    const QByteArray notes = QByteArray("Notes, not a database.\n").repeated(300);
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(notes);
    file.close();

    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup(),
              AppModel::Startup::failed(
                  u"SQLite error 26 (file is not a database) while preparing PRAGMA journal_mode = WAL"_qs));
    EXPECT_FALSE(app.services());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notes);
}

TEST_F(AppModelTest, retryRunsTheWholeSequenceAgain) {
    writeNewerDatabase();
    AppModel app;
    test::await(app.start());
    ASSERT_EQ(app.startup().phase, Phase::failed);

    // Still newer: the retry goes back to starting and fails again with the same text.
    QSignalSpy changes(&app, &AppModel::startupChanged);
    test::await(app.retry());
    EXPECT_EQ(changes.count(), 2); // starting, then failed
    EXPECT_EQ(app.startup(), AppModel::Startup::failed(test::newerDatabaseText));

    // The user moved the newer file away: the next retry opens a fresh database.
    ASSERT_TRUE(QFile::remove(databasePath()));
    test::await(app.retry());
    EXPECT_EQ(app.startup(), AppModel::Startup::ready());
    ASSERT_TRUE(app.services());
    EXPECT_EQ(app.services()->migration.toVersion, 11);
}

TEST_F(AppModelTest, withoutAnIdentifierTheStartFailsWithItsText) {
    BundleInfo::setMainForTesting(BundleInfo(QVariantMap{
        {QString::fromLatin1(BundleInfo::appGroupIdentifierKey), u"$(TOLVAN_TEAM_ID).group.io.quorvast.Tolvan"_qs}}));
    qunsetenv("TOLVAN_APP_GROUP");
    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup().phase, Phase::failed);
    EXPECT_TRUE(app.startup().message.startsWith(u"No App Group identifier. Set TOLVAN_TEAM_ID in "_qs));
}

TEST_F(AppModelTest, anUnreachableContainerFailsWithItsText) {
    // A file where the container's directory should be.
    QDir().mkpath(QFileInfo(containerPath()).absolutePath());
    QFile blocker(containerPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppModel app;
    test::await(app.start());
    EXPECT_EQ(app.startup().phase, Phase::failed);
    EXPECT_TRUE(
        app.startup().message.startsWith(u"Could not use the App Group container at "_qs + containerPath() +
                                         u".\nResolved through the App Group entitlement.\nUnderlying error: "_qs))
        << app.startup().message.toStdString();
}

TEST_F(AppModelTest, underATestRunnerStartUpOpensNothing) {
    qputenv("XCTestConfigurationFilePath", "");
    AppModel app;
    QSignalSpy changes(&app, &AppModel::startupChanged);
    test::await(app.start());
    qunsetenv("XCTestConfigurationFilePath");
    EXPECT_EQ(app.startup(), AppModel::Startup::starting());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(app.services());
    EXPECT_FALSE(QFile::exists(containerPath()));
}

TEST_F(AppModelTest, theModelMayGoWhileTheStartIsRunning) {
    auto app = std::make_unique<AppModel>();
    auto task = app->start();
    app.reset();
    test::await(std::move(task)); // finishes without touching the gone model
    SUCCEED();
}

} // namespace
} // namespace tolvan
