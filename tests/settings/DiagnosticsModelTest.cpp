/*
 * Drives DiagnosticsModel against a real migrated database and real change notices, with only the
 * clock under the test's control. A load registers for notices and then reads the database, ending
 * in a ready state with a report or a failed state with a text. The tests follow these two
 * outcomes separately, since either can fail without the other, and check that repeated loads
 * neither register twice nor lose the count. Notices arrive asynchronously, so counts are awaited
 * and not read straight after a post.
 */
#include "settings/DiagnosticsModel.h"
#include "base/Settled.h"
#include "base/VirtualClock.h"
#include "platform/Defaults.h"
#include "platform/NoticeTransport.h"
#include "store/SQLiteConnection.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tolvan;
using Kind = DiagnosticsModel::State::Kind;

namespace {

class DiagnosticsModelTest : public testing::Test {
protected:
    // Builds a new value on each call from the same constants and fixture members, so a test can
    // compare a report with a second call. The migration outcome is invented and not taken from
    // the fixture's database, which shows that the report passes on the start-up facts as they
    // were handed over.
    TolvanServices services() {
        AppGroupContainer container{u"K8TQ2MW5RD.group.io.quorvast.Tolvan"_qs,
                                    QUrl::fromLocalFile(test::homeDirectory()),
                                    AppGroupContainer::Route::homeDirectoryFallback};
        MigrationOutcome migration{8, 11, {u"add_links"_qs, u"add_archived_at"_qs, u"add_task_statuses"_qs}};
        return TolvanServices{container, database, notifier, migration};
    }

    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    std::shared_ptr<Database> database = test::makeMigratedDatabase();
    // The models are locals of the test bodies, so they are destroyed before this clock and the
    // other fixture members.
    VirtualClock clock;
};

} // namespace

TEST_F(DiagnosticsModelTest, aLoadPassesThroughLoadingAndReportsTheStartUpFactsWithTheDatabaseMeasuredAfresh) {
    DiagnosticsModel model(services(), clock);
    EXPECT_EQ(model.state().kind, Kind::loading);
    EXPECT_EQ(model.notificationsReceived(), 0);
    EXPECT_FALSE(model.lastNotificationAt());
    EXPECT_FALSE(model.isObserving());
    std::vector<Kind> seen;
    // Reads the state at the moment of the signal, which records the passing loading state that
    // would be gone once the await returns.
    QObject::connect(&model, &DiagnosticsModel::stateChanged, [&] { seen.push_back(model.state().kind); });
    test::await(model.load());
    // Must be an ASSERT: the next line dereferences the report, which a failed load does not have.
    ASSERT_EQ(model.state().kind, Kind::ready);
    const DiagnosticsReport& report = *model.state().report;
    EXPECT_EQ(report.container, services().container);
    EXPECT_EQ(report.migration, services().migration);
    EXPECT_EQ(report.notificationName, notifier.name());
    EXPECT_EQ(report.database.schemaVersion, 11);
    EXPECT_EQ(report.database.journalMode.toLower(), u"wal"_qs);
    EXPECT_FALSE(report.database.tables.isEmpty());
    // A second load shows loading before its report, even though the report is the same.
    test::await(model.load());
    // The model starts out in loading, so the first load signals only ready. The second starts
    // from ready and therefore signals loading and then ready.
    EXPECT_EQ(seen, (std::vector<Kind>{Kind::ready, Kind::loading, Kind::ready}));
}

TEST_F(DiagnosticsModelTest, noticesAreCountedFromTheFirstLoadOnceEachWhateverTheLaterLoads) {
    DiagnosticsModel model(services(), clock);
    QSignalSpy registrations(&model, &DiagnosticsModel::observationChanged);
    notifier.post(); // before any load: not counted
    // The predicate is never true, so this simply waits out the time limit and gives a stray
    // notice the chance to arrive before the count is checked.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(model.notificationsReceived(), 0);
    // Two loads started together register once.
    auto first = model.load();
    auto second = model.load();
    test::await(std::move(first));
    test::await(std::move(second));
    ASSERT_TRUE(model.isObserving());
    EXPECT_EQ(registrations.count(), 1);

    const QDateTime arrival = QDateTime::fromSecsSinceEpoch(1'700'000'420, Qt::UTC);
    // Set before the post, because the model stamps the notice from this clock when it arrives.
    clock.set(arrival);
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return model.notificationsReceived() == 1; }));
    EXPECT_EQ(model.lastNotificationAt(), arrival);
    test::await(model.load());
    test::await(model.load());
    EXPECT_EQ(registrations.count(), 1);
    EXPECT_EQ(model.notificationsReceived(), 1);
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return model.notificationsReceived() == 2; }));
    // Waits on after the count has reached 2, so that a notice delivered twice would show up as 3.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(model.notificationsReceived(), 2);
}

TEST_F(DiagnosticsModelTest, aNoticeAfterTheModelIsGoneCountsNothing) {
    // Held by pointer so that the test can destroy the model at a chosen moment.
    auto model = std::make_unique<DiagnosticsModel>(services(), clock);
    test::await(model->load());
    ASSERT_TRUE(model->isObserving());
    notifier.post();
    // Follows the post with no wait between, so the notice may still be on its way when the model
    // goes.
    model.reset();
    test::waitUntil([] { return false; }, 100); // nothing crashes, nothing is counted
    SUCCEED();
}

TEST_F(DiagnosticsModelTest, aDiagnosticsReadThatThrowsFailsWithExactlyItsTextWhileNoticesAreStillCounted) {
    // A file that is not a database opens (SQLite reads lazily) and fails at the first query.
    const QString path = test::freshDatabasePath();
    {
        // The inner scope closes the file, which flushes the bytes to disk before SQLite opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    auto garbage = std::make_shared<Database>(SQLiteConnection::open(path, SQLiteConnection::Access::readWrite), path,
                                              std::nullopt);
    // Reads once without the model to learn the error text. The model's failure is compared with
    // this text, so the test does not fix SQLite's own wording.
    const Settled<DatabaseDiagnostics> direct = test::await(settle(garbage->diagnostics()));
    ASSERT_FALSE(direct);
    ASSERT_FALSE(direct.errorText().isEmpty());

    TolvanServices broken = services();
    broken.database = garbage;
    DiagnosticsModel model(broken, clock);
    test::await(model.load());
    ASSERT_EQ(model.state().kind, Kind::failed);
    EXPECT_EQ(model.state().failure, direct.errorText());
    EXPECT_FALSE(model.state().report);
    // The registration was made before the read failed: notices are counted all the same.
    ASSERT_TRUE(model.isObserving());
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return model.notificationsReceived() == 1; }));
    // A repeated load fails again, and the count of 1 survives it: a failed read neither resets
    // nor repeats the registration.
    test::await(model.load());
    EXPECT_EQ(model.state().kind, Kind::failed);
    EXPECT_EQ(model.notificationsReceived(), 1);
}

TEST_F(DiagnosticsModelTest, aFailedRegistrationStillReportsCountsNothingAndIsTriedAgainByTheNextLoad) {
    // A plain file where the name's private directory belongs makes every registration (and post) of it fail.
    const std::optional<QString> root = NoticeTransport::directory();
    ASSERT_TRUE(root);
    const QString blocker = QDir(*root).filePath(NoticeTransport::fileNameFor(notifier.name()));
    {
        QFile file(blocker);
        // Opening for writing creates the file, and leaving the scope closes it; its content does
        // not matter, only that it occupies the name.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DiagnosticsModel model(services(), clock);
    QSignalSpy registrations(&model, &DiagnosticsModel::observationChanged);
    test::await(model.load());
    // The failed registration does not fail the load. It shows only in isObserving and in the
    // missing signal.
    EXPECT_EQ(model.state().kind, Kind::ready);
    EXPECT_FALSE(model.isObserving());
    EXPECT_EQ(registrations.count(), 0);
    notifier.post();
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(model.notificationsReceived(), 0);
    EXPECT_FALSE(model.lastNotificationAt());

    // Once registration can succeed, the next load registers, once.
    ASSERT_TRUE(QFile::remove(blocker));
    test::await(model.load());
    ASSERT_TRUE(model.isObserving());
    // One more load after the successful one, so that the single registration counted below also
    // proves that success is not repeated.
    test::await(model.load());
    EXPECT_EQ(registrations.count(), 1);
    notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return model.notificationsReceived() == 1; }));
}

TEST_F(DiagnosticsModelTest, theReportNamesTheSettingsFilesThisProcessKeptAside) {
    Defaults suite(test::makeTempDirectory(u"kept-aside"_qs) + u"/suite.json"_qs);
    ASSERT_TRUE(suite.setBool(u"k"_qs, true));
    {
        QFile file(suite.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte more than 16 MiB (16,777,217 bytes), a size at which keepAsideIfUnreadable must
        // set the file aside and return its new path.
        ASSERT_TRUE(file.resize(16 * 1024 * 1024 + 1));
    }
    const std::optional<QString> kept = suite.keepAsideIfUnreadable();
    ASSERT_TRUE(kept);
    DiagnosticsModel model(services(), clock);
    test::await(model.load());
    ASSERT_EQ(model.state().kind, Kind::ready);
    // Checked with contains, since the list belongs to the process and not to this suite: files
    // kept aside by other tests in the same run may be in it too.
    EXPECT_TRUE(model.state().report->keptAsideSettings.contains(*kept));
    EXPECT_EQ(model.state().report->keptAsideSettings, Defaults::keptAsideFiles());
}
