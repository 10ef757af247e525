/*
 * Drives a WorkCoordinator through timelines of desktop changes, idle figures, sleeps and database
 * failures, and compares the session rows it leaves in a migrated database. The wall clock is a
 * VirtualClock and the check loop's pause a ManualPause, so the test decides when time passes. A
 * test binds cards to desktops, calls make() and usually resumeAt(), then goes on with checkAt()
 * and switchAt(). These helpers set clock and idle figure before the event, because a decision
 * uses both: at 2015 with 3 s idle, the last input was at 2012.
 */
#include "desktops/WorkCoordinator.h"

#include "base/Text.h"
#include "base/VirtualClock.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "desktops/WorkspaceTimingSettings.h"
#include "store/CardRepository.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"
#include "support/DatabaseFixture.h"
#include "support/FakeInputActivity.h"
#include "support/FakeSpaceProvider.h"
#include "support/TestEnvironment.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

using test::FakeSpaceProvider;
using namespace std::chrono_literals;

// Times are seconds after a fixed instant.
QDateTime T(double seconds) {
    // Goes through milliseconds, so fractions such as 2075.5 survive.
    return QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC).addMSecs(static_cast<qint64>(seconds * 1000));
}
double secondsOf(const QDateTime& time) {
    return static_cast<double>(T(0).msecsTo(time)) / 1000.0;
}

QString space(int index) {
    return FakeSpaceProvider::spaceUUID(index);
}

// A pause the test ends by hand, as the continuous clock would: the test moves the wall clock, then lets every
// pause under way end.
class ManualPause {
public:
    // The returned function keeps a pointer to this object, so the object must outlive whatever
    // was given the pause.
    Pause pause() {
        return [this](std::chrono::milliseconds duration, CancelToken cancel) { return wait(duration, cancel); };
    }
    // Pauses under way that nobody cancelled.
    int armed() const {
        int count = 0;
        for (const Waiting& waiting : m_waiting)
            count += waiting.cancel.isCancelled() ? 0 : 1;
        return count;
    }
    std::chrono::milliseconds lastDuration() const { return m_lastDuration; }
    // Ends every pause under way; a cancelled one ends as failed.
    void pass(bool passed = true) {
        // The list is moved out before anything is finished, so a pause begun while these end
        // lands in the new list and waits for the next pass().
        std::vector<Waiting> waiting = std::move(m_waiting);
        m_waiting.clear();
        for (Waiting& w : waiting)
            w.done.finish(passed);
    }

private:
    struct Waiting {
        CancelToken cancel;
        Completion<bool> done;
    };
    // Cancelling does not end the wait. The entry stays in the list until pass(), which is why
    // armed() has to leave cancelled ones out.
    QCoro::Task<bool> wait(std::chrono::milliseconds duration, CancelToken cancel) {
        m_lastDuration = duration;
        Completion<bool> done(QCoreApplication::instance());
        m_waiting.push_back({cancel, done});
        const bool passed = co_await done;
        // The token is looked at again after the wait, so a pause cancelled meanwhile fails even
        // when pass() reports success.
        co_return passed && !cancel.isCancelled();
    }
    std::vector<Waiting> m_waiting;
    std::chrono::milliseconds m_lastDuration{0};
};

// One row of time_sessions with its times in test seconds; an empty end means the session is still
// open. Equality includes the id, so expected rows are compared with sessions(), which clears it.
struct Row {
    QString id;
    QString cardID;
    double startedAt = 0;
    std::optional<double> endedAt;
    QString source;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << "{" << row.cardID.left(8).toStdString() << " " << row.startedAt << "–"
        << (row.endedAt ? std::to_string(*row.endedAt) : std::string("open")) << " " << row.source.toStdString() << "}";
}

class WorkCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = test::makeMigratedDatabase();
        clock.set(T(1000));
        timer = std::make_unique<TimerModel>(*database, focus, clock);
        a = addCard(QStringLiteral("Alpha"));
        b = addCard(QStringLiteral("Beta"));
    }
    // The order matters. The coordinator goes first, since it was given the timer and the
    // workspace model; its leftover pauses are then ended as failed so that no coroutine stays
    // suspended on them. The database goes last, after the sleepers on the clock are shown to be
    // gone.
    void TearDown() override {
        coordinator.reset();
        pause.pass(false);
        workspaces.reset();
        timer.reset();
        // Tickers asleep on the virtual clock and pauses ended just now find their models gone and end.
        clock.advance(2s);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(clock.sleepers(), 0u);
        database.reset();
    }

    // Puts the card both in the database and in the list that the coordinator's lookup reads. A
    // later change by sql() reaches only the database, so the two can be made to disagree.
    Card addCard(const QString& name) {
        Card card(text::newIdentifier(), QByteArray("bookmark"), QStringLiteral("/cards/") + name, name,
                  CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt,
                  static_cast<double>(cards.size() + 1), false, T(0), T(0));
        test::awaitOrThrow(database->run([card](SQLiteConnection& c) { CardRepository::insertCard(c, card); }));
        cards.append(card);
        return card;
    }
    void sql(const QString& statement) {
        test::awaitOrThrow(database->run([statement](SQLiteConnection& c) { c.execute(statement); }));
    }
    std::vector<Row> rows() {
        return test::awaitOrThrow(database->run([](SQLiteConnection& c) {
            // Sessions with the same start are ordered by rowid, which keeps the comparison with
            // an expected list stable.
            SQLiteStatement select(c, QStringLiteral("SELECT id, card_id, started_at, ended_at, source FROM "
                                                     "time_sessions ORDER BY started_at, rowid"));
            std::vector<Row> result;
            while (select.step()) {
                Row row;
                row.id = *select.text(0);
                row.cardID = *select.text(1);
                row.startedAt = secondsOf(dateFromStoredSeconds(select.int64(2)));
                if (!select.isNull(3))
                    row.endedAt = secondsOf(dateFromStoredSeconds(select.int64(3)));
                row.source = *select.text(4);
                result.push_back(row);
            }
            return result;
        }));
    }
    // The session expected when the coordinator opens one by itself; the id is left empty to match
    // sessions().
    Row automatic(const Card& card, double start, std::optional<double> end) {
        return {{}, card.id, start, end, QStringLiteral("auto")};
    }
    // The rows without their ids.
    std::vector<Row> sessions() {
        std::vector<Row> all = rows();
        for (Row& row : all)
            row.id.clear();
        return all;
    }

    // Works before and after make(): once the workspace model exists, it must be told to read the
    // changed bindings.
    void bind(const Card& card, const QString& spaceUUID) {
        bindings.bind(card.id, spaceUUID, clock.now());
        if (workspaces)
            workspaces->reloadBindings();
    }
    // The workspace model pauses on the virtual clock, while the coordinator gets the manual
    // pause, so checks can be triggered one at a time. Before a second call the old coordinator
    // must be reset, because the first assignment destroys the model it was given.
    WorkCoordinator& make() {
        workspaces = std::make_unique<WorkspaceModel>(provider, bindings, clockPause(clock), clock);
        coordinator = std::make_unique<WorkCoordinator>(*timer, *workspaces, settings, input, pause.pause(),
                                                        [this](const QString& id) -> std::optional<Card> {
                                                            for (const Card& card : cards)
                                                                if (card.id == id)
                                                                    return card;
                                                            return std::nullopt;
                                                        });
        return *coordinator;
    }
    // Waits until the operations queued so far have run, so that their effects can be read.
    void settle() { test::await(waitFor(coordinator->afterQueued())); }
    static QCoro::Task<> waitFor(Completion<> done) { co_await done; }
    // The time of the resume becomes the reference: only input later than it can open a session.
    void resumeAt(double seconds, std::optional<double> idle) {
        clock.set(T(seconds));
        input.setSecondsSinceLastInput(idle);
        test::await(coordinator->resume());
    }
    // The check loop's pause ends at that time with that idle figure; waits for the check's decision.
    void checkAt(double seconds, std::optional<double> idle) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(pause.armed(), 1) << "no check loop at " << seconds;
        clock.set(T(seconds));
        input.setSecondsSinceLastInput(idle);
        pause.pass();
        // Give each check a time different from the one before, or this condition already holds
        // before the new check has run.
        ASSERT_TRUE(test::waitUntil([&] { return coordinator->lastCheck() == T(seconds); }));
        settle();
    }
    // The user goes to a desktop at that time, with that idle figure.
    void switchAt(double seconds, const QString& spaceUUID, std::optional<double> idle) {
        clock.set(T(seconds));
        input.setSecondsSinceLastInput(idle);
        provider.userSwitchesTo(spaceUUID);
        settle();
    }

    // Members are built in this order and destroyed in reverse. The defaults come before the
    // settings and bindings that take them, and the coordinator is last, so it goes before the
    // things it was given.
    std::unique_ptr<Database> database;
    VirtualClock clock;
    Defaults defaults{test::makeTempDirectory(QStringLiteral("coordinator")) + QStringLiteral("/standard.json")};
    FocusSettings focus{defaults};
    std::unique_ptr<TimerModel> timer;
    FakeSpaceProvider provider{4};
    WorkspaceBindings bindings{defaults};
    std::unique_ptr<WorkspaceModel> workspaces;
    WorkspaceTimingSettings settings{defaults};
    test::FakeInputActivity input;
    ManualPause pause;
    QList<Card> cards;
    Card a;
    Card b;
    std::unique_ptr<WorkCoordinator> coordinator;
};

// MARK: - Timelines

TEST_F(WorkCoordinatorTest, anUnannouncedHourAsleepEndsTheSessionAtItsLastVouchNotAtTheWake) {
    bind(a, space(0));
    make();
    // The last input was at 1900, before the resume at 2000, so no session opens although the
    // desktop has a card.
    resumeAt(2000, 100);
    EXPECT_TRUE(sessions().empty());
    EXPECT_EQ(pause.lastDuration(), 15s);
    checkAt(2015, 3);
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2015, std::nullopt)}));
    checkAt(2030, 2);
    // Each check vouches for the time up to the last input: 2030 less 2 s idle is 2028.
    EXPECT_EQ(timer->vouchedAt(), T(2028));
    checkAt(2045, 2);
    EXPECT_EQ(timer->vouchedAt(), T(2043));
    // The wall clock jumps an hour; the X server's idle figure left the time asleep out.
    checkAt(5645, 20);
    // The gap since the check at 2045 is 3600 s. The session ends at 2043, the last time vouched
    // for, and neither at 2045 nor at 5645. The idle figure of 20 s would put input at 5625, yet
    // nothing reopens until the next check.
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2015, 2043)}));
    checkAt(5660, 1);
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2015, 2043), automatic(a, 5660, std::nullopt)}));
}

TEST_F(WorkCoordinatorTest, anAnnouncedSleepEndsAtTheNoticeAndOnlyInputAfterTheWakeOpensAgain) {
    bind(a, space(0));
    bind(b, space(1));
    make();
    resumeAt(2968, 100);
    checkAt(2983, 1);
    checkAt(2998, 0);
    EXPECT_EQ(timer->vouchedAt(), T(2998));
    // The sleep notice: the delegate shuts the timer down at the notice's time.
    test::await(timer->shutDown(T(3000)));
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2983, 3000)}));

    // The resume sets the reference to 6600. At 6601 with 2 s idle the last input was at 6599, too
    // early to open a session for B; at 6620 with no idle time it is late enough, and the desktop
    // is A's again.
    resumeAt(6600, 3700);
    EXPECT_FALSE(timer->isShutDown());
    switchAt(6601, space(1), 2); // the last input came before the sleep
    EXPECT_EQ(sessions().size(), 1u);
    switchAt(6620, space(0), 0); // a key press
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2983, 3000), automatic(a, 6620, std::nullopt)}));
}

TEST_F(WorkCoordinatorTest, checkGapsOverThirtySecondsMoveTheReferenceAndABackwardGapCloses) {
    bind(a, space(0));
    make();
    resumeAt(2000, 100);
    checkAt(2015, 1);
    ASSERT_EQ(sessions(), (std::vector<Row>{automatic(a, 2015, std::nullopt)}));
    EXPECT_EQ(coordinator->reference(), std::nullopt); // cleared by the open
    checkAt(2045, 1);                                  // 30.0 s: no gap
    EXPECT_EQ(coordinator->reference(), std::nullopt);
    checkAt(2075.5, 1); // 30.5 s: an ordinary gap that moves the reference
    EXPECT_EQ(coordinator->reference(), T(2075.5));
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2015, std::nullopt)}));
    // The end is compared with a tolerance: any value from 2073.0 to 2074.0 passes.
    checkAt(2073.5, 1); // -2 s: the clock went back
    const std::vector<Row> after = sessions();
    ASSERT_EQ(after.size(), 1u);
    ASSERT_TRUE(after[0].endedAt);
    EXPECT_NEAR(*after[0].endedAt, 2073.5, 0.5);
}

// One idle figure with the outcome expected of a check made while a session is open.
struct PresenceCase {
    const char* name;
    std::optional<double> idle;
    bool staysOpen;
    bool inputUnavailable;
};

class WorkCoordinatorPresenceTest : public WorkCoordinatorTest, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(WorkCoordinatorPresenceTest, theIdleFigureReadsAsAwayPresentOrUnavailable) {
    bind(a, space(0));
    make();
    resumeAt(2000, 100);
    checkAt(2015, 1);
    ASSERT_EQ(sessions().size(), 1u);
    // The limit belongs to being away: 300 s closes the session, 299.9 s keeps it open. A negative
    // or missing figure is no proof of absence, so the session stays open and the input is
    // reported as unavailable.
    checkAt(2030, GetParam().idle);
    EXPECT_EQ(!sessions()[0].endedAt.has_value(), GetParam().staysOpen);
    EXPECT_EQ(coordinator->isInputUnavailable(), GetParam().inputUnavailable);
    // Unavailable input is tested first because the session is open in that case too, and the
    // status must be 8, not 5.
    EXPECT_EQ(coordinator->timingStatus(), GetParam().inputUnavailable ? 8 : GetParam().staysOpen ? 5 : 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkCoordinatorPresenceTest,
                         ::testing::Values(PresenceCase{"away", 300, false, false},
                                           PresenceCase{"present", 299.9, true, false},
                                           PresenceCase{"negative", -1, true, true},
                                           PresenceCase{"unreadable", std::nullopt, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkCoordinatorTest, aLastInputExactlyAtTheReferenceIsNoResumption) {
    bind(a, space(0));
    make();
    resumeAt(2000, 100);
    checkAt(2015, 15); // the last input at 2000, the reference
    EXPECT_TRUE(sessions().empty());
    // The last input is now at 2000.1, just after the reference, and that is enough to open.
    checkAt(2030, 29.9);
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2030, std::nullopt)}));
}

// MARK: - Failures

TEST_F(WorkCoordinatorTest, aSwapRefusedForAnArchivedCardEndsTheOldSessionAndBlocksNothing) {
    bind(a, space(0));
    bind(b, space(1));
    make();
    resumeAt(2000, 100);
    checkAt(2015, 1);
    // B is archived in the store; the board has not loaded that yet.
    sql(QStringLiteral("UPDATE cards SET archived_at = 1, status = 'complete' WHERE id = '%1'").arg(b.id));
    switchAt(2100, space(1), 1);
    // A ends at the switch itself, 85 s after the last check, and there is no row for B.
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2015, 2100)}));
    EXPECT_FALSE(coordinator->isOpenBlocked());
}

TEST_F(WorkCoordinatorTest, aFailingCloseStaysOwedWithItsFirstEndUntilAFocusStartRetriesIt) {
    bind(a, space(0));
    make();
    resumeAt(2000, 100);
    checkAt(2015, 1);
    // Closing a session updates its row, so this trigger makes the close fail while the insert of
    // a new session would still go through.
    sql(QStringLiteral("CREATE TRIGGER block_updates BEFORE UPDATE ON time_sessions "
                       "BEGIN SELECT RAISE(ABORT, 'session updates blocked'); END"));
    clock.set(T(2100));
    test::await(coordinator->setPaused(true)); // pausing closes the session at the pause time
    const std::optional<WorkDecision::PendingClose> owed = coordinator->pendingClose();
    ASSERT_TRUE(owed);
    EXPECT_EQ(owed->end, T(2100));
    EXPECT_TRUE(coordinator->needsCheck()); // paused, but a close is owed
    // A desktop change and a check both pass while the trigger is in place. The owed close must
    // keep its end at 2100 and not take on 2110 or 2125.
    switchAt(2110, space(1), 1);
    checkAt(2125, 1);
    EXPECT_EQ(coordinator->pendingClose(), owed);
    EXPECT_FALSE(sessions()[0].endedAt);

    sql(QStringLiteral("DROP TRIGGER block_updates"));
    clock.set(T(2200));
    // The focus start first settles what is owed. A's row therefore ends at 2100, the time of the
    // pause, although the write succeeds only at 2200; after that B's session begins.
    test::await(coordinator->startFocus(b, 600));
    EXPECT_EQ(coordinator->pendingClose(), std::nullopt);
    const std::vector<Row> after = sessions();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], automatic(a, 2015, 2100));
    EXPECT_EQ(after[1].cardID, b.id);
    EXPECT_TRUE(timer->isRunning(b.id));
    EXPECT_EQ(coordinator->timingStatus(), 4);
}

TEST_F(WorkCoordinatorTest, aFailedOpenBlocksUntilUnpausedAndChecksDoNotTryAgain) {
    bind(a, space(0));
    make();
    resumeAt(2000, 100);
    // Opening a session inserts a row, so the next open fails and the coordinator goes into its
    // blocked state.
    sql(QStringLiteral("CREATE TRIGGER block_inserts BEFORE INSERT ON time_sessions "
                       "BEGIN SELECT RAISE(ABORT, 'session inserts blocked'); END"));
    checkAt(2015, 1);
    EXPECT_TRUE(coordinator->isOpenBlocked());
    EXPECT_EQ(coordinator->timingStatus(), 7);
    sql(QStringLiteral("DROP TRIGGER block_inserts"));
    // The trigger is gone and the input is recent, so an open would work now. That no row appears
    // shows that the block itself holds checks back.
    checkAt(2030, 1);
    EXPECT_TRUE(sessions().empty());
    clock.set(T(2040));
    test::await(coordinator->setPaused(true));
    EXPECT_TRUE(coordinator->isOpenBlocked()); // pausing does not clear it
    // The pause takes precedence in the status, which goes from 7 to 2 although the block is still
    // set.
    EXPECT_EQ(coordinator->timingStatus(), 2);
    input.setSecondsSinceLastInput(1);
    clock.set(T(2050));
    // Ending the pause clears the block and decides at once: the last input was at 2049, so A's
    // session opens at 2050 without waiting for a check.
    test::await(coordinator->setPaused(false));
    EXPECT_FALSE(coordinator->isOpenBlocked());
    EXPECT_EQ(sessions(), (std::vector<Row>{automatic(a, 2050, std::nullopt)}));
}

TEST_F(WorkCoordinatorTest, aResumeOvertakenByAnotherShutDownLeavesTheTimerShutDown) {
    bind(a, space(0));
    make();
    test::await(timer->shutDown(T(1500)));
    clock.set(T(2000));
    input.setSecondsSinceLastInput(0);
    // The task is kept, not awaited, so that the second shut-down is asked for before the resume
    // has finished. The later request must win.
    auto resuming = coordinator->resume();    // asked with one shut-down begun
    auto sleeping = timer->shutDown(T(2000)); // the machine sleeps again before the resume runs
    test::await(std::move(resuming));
    test::await(std::move(sleeping));
    EXPECT_TRUE(timer->isShutDown());
    // Going away and back ends on A's desktop with fresh input, which would open a session if the
    // timer were running.
    switchAt(2010, space(1), 0);
    switchAt(2020, space(0), 0);
    EXPECT_TRUE(sessions().empty());
}

// MARK: - Before the first resume, and what runs when

TEST_F(WorkCoordinatorTest, beforeTheFirstResumeEventsAreDroppedButFocusStarts) {
    bind(a, space(0));
    make();
    // An empty answer means that the event was dropped with no decision made.
    EXPECT_EQ(coordinator->ask(WorkDecision::Event::check(clock.now(), std::nullopt), space(0)), std::nullopt);
    EXPECT_FALSE(coordinator->needsCheck());
    input.setSecondsSinceLastInput(0);
    provider.userSwitchesTo(space(1));
    provider.userSwitchesTo(space(0));
    QCoreApplication::sendPostedEvents();
    // No reading and no armed pause show that the desktop changes were dropped before any work was
    // done for them.
    EXPECT_EQ(input.readings(), 0);
    EXPECT_EQ(pause.armed(), 0);
    // A focus start is asked for by the user and does not depend on the resume.
    test::await(coordinator->startFocus(a, 600));
    EXPECT_TRUE(timer->isRunning(a.id));
}

TEST_F(WorkCoordinatorTest, withoutABoundCardNoPauseIsArmedAndTheIdleTimeIsNotRead) {
    make();
    // The idle figure of 0 would count as presence, but with no card bound it must not even be
    // read.
    resumeAt(2000, 0);
    EXPECT_FALSE(coordinator->needsCheck());
    EXPECT_EQ(pause.armed(), 0);
    switchAt(2010, space(1), 0);
    EXPECT_EQ(input.readings(), 0);
    EXPECT_EQ(coordinator->timingStatus(), 0);
    // A binding starts the loop; unbinding ends it.
    bind(a, space(1));
    settle();
    EXPECT_EQ(pause.armed(), 1);
    bindings.unbind(a.id);
    // The bindings are changed directly here, not through bind(), so the model has to be told to
    // reload.
    workspaces->reloadBindings();
    settle();
    EXPECT_EQ(pause.armed(), 0);
}

TEST_F(WorkCoordinatorTest, thePauseIsStoredSignalledOnceAndReadBack) {
    make();
    QSignalSpy paused(coordinator.get(), &WorkCoordinator::isPausedChanged);
    QSignalSpy changes(&coordinator->changes(), &ChangeSignal::changed);
    test::await(coordinator->setPaused(true));
    // The value is already set, so the second call must send no signal; both counts below stay at
    // 1.
    test::await(coordinator->setPaused(true));
    EXPECT_EQ(paused.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(defaults.boolValue(WorkspaceTimingSettings::pausedKey), true);
    // The new coordinator starts from the same defaults, so its paused state can come only from
    // what was stored.
    coordinator.reset();
    make();
    EXPECT_TRUE(coordinator->isPaused());
    // Only a stored boolean counts as a pause; the integer 1 reads as not paused.
    defaults.setInteger(WorkspaceTimingSettings::pausedKey, 1);
    EXPECT_FALSE(WorkspaceTimingSettings(defaults).storedPaused());
}

TEST_F(WorkCoordinatorTest, operationsRunOneAfterAnotherInTheOrderAsked) {
    bind(a, space(0));
    bind(b, space(1));
    make();
    resumeAt(2000, 100);
    // Three desktop changes asked at once: each decision sees the effects of the one before.
    input.setSecondsSinceLastInput(0);
    clock.set(T(2010));
    // Nothing is awaited between the changes, so the clock may already stand at 2012 when they are
    // handled. The expected starts of 2010, 2011 and 2012 hold only if each event keeps the time
    // at which it was reported.
    provider.userSwitchesTo(space(1));
    clock.set(T(2011));
    provider.userSwitchesTo(space(0));
    clock.set(T(2012));
    provider.userSwitchesTo(space(1));
    settle();
    // Each session ends exactly where the next begins, so no time is lost or counted twice.
    EXPECT_EQ(sessions(),
              (std::vector<Row>{automatic(b, 2010, 2011), automatic(a, 2011, 2012), automatic(b, 2012, std::nullopt)}));
}

TEST_F(WorkCoordinatorTest, aGraphReleasedWhileADecisionWaitsOnTheDatabaseLeavesNothingBehind) {
    bind(a, space(0));
    make();
    resumeAt(2000, 100);
    // The check's decision opens a session; the coordinator, the timer and the store go while it is written.
    clock.set(T(2015));
    input.setSecondsSinceLastInput(1);
    pause.pass();
    // Waits only until the check is under way. Waiting for its decision, as checkAt() does, would
    // let the write finish and miss the moment under test.
    ASSERT_TRUE(test::waitUntil([&] { return coordinator->isCheckPending(); }));
    QCoreApplication::sendPostedEvents(); // the decision starts and waits for the timer's write
    coordinator.reset();
    timer.reset();
    database.reset();
    // Lets suspended work run on after its objects are gone. There is nothing left to query, so
    // the test succeeds by getting through this and through TearDown, which copes with the
    // pointers already being empty and checks that no sleeper remains.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace
} // namespace tolvan
