#include "settings/DiagnosticsModel.h"
#include "base/VirtualClock.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tolvan;
using Kind = DiagnosticsModel::State::Kind;

namespace {

class DiagnosticsModelTest : public testing::Test {
protected:
    TolvanServices services() {
        AppGroupContainer container{u"K8TQ2MW5RD.group.io.quorvast.Tolvan"_qs,
                                    QUrl::fromLocalFile(test::homeDirectory()),
                                    AppGroupContainer::Route::homeDirectoryFallback};
        MigrationOutcome migration{8, 11, {u"add_links"_qs, u"add_archived_at"_qs, u"add_task_statuses"_qs}};
        return TolvanServices{container, database, notifier, migration};
    }

    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    std::shared_ptr<Database> database = test::makeMigratedDatabase();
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
    QObject::connect(&model, &DiagnosticsModel::stateChanged, [&] { seen.push_back(model.state().kind); });
    test::await(model.load());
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
    EXPECT_EQ(seen, (std::vector<Kind>{Kind::ready, Kind::loading, Kind::ready}));
}

TEST_F(DiagnosticsModelTest, noticesAreCountedFromTheFirstLoadOnceEachWhateverTheLaterLoads) {
    DiagnosticsModel model(services(), clock);
    QSignalSpy registrations(&model, &DiagnosticsModel::observationChanged);
    notifier.post(); // before any load: not counted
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
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(model.notificationsReceived(), 2);
}

TEST_F(DiagnosticsModelTest, aNoticeAfterTheModelIsGoneCountsNothing) {
    auto model = std::make_unique<DiagnosticsModel>(services(), clock);
    test::await(model->load());
    ASSERT_TRUE(model->isObserving());
    notifier.post();
    model.reset();
    test::waitUntil([] { return false; }, 100); // nothing crashes, nothing is counted
    SUCCEED();
}
