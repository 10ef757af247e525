// The application delegate with its hooks, the quit path and the termination signals; with a real model graph
// where the hooks reach the timer and the database.
#include "base/BackgroundPool.h"
#include "base/Completion.h"
#include "base/Text.h"
#include "base/VirtualClock.h"
#include "shell/AppGraphCards.h"
#include "shell/AppModel.h"
#include "shell/QuitPath.h"
#include "shell/ShellTestSupport.h"
#include "shell/TerminationSignals.h"
#include "shell/TolvanAppDelegate.h"
#include "store/CardRepository.h"
#include "store/TimeSessionRepository.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>

#include <csignal>
#include <future>

using namespace std::chrono_literals;

namespace tolvan {
namespace {

using Reply = TolvanAppDelegate::TerminateReply;


// Runs the event loop for a while (real time), so a wrong extra reply has its chance to come.
void settleFor(int ms) {
    // The condition is the passing of time itself, so the wait ends after ms. Its own limit lies a
    // second later and does not cut it short.
    QElapsedTimer elapsed;
    elapsed.start();
    test::waitUntil([&] { return elapsed.elapsed() >= ms; }, ms + 1000);
}

// A database job that holds the database thread until released.
struct BusyDatabase {
    // The job waits on the future and let() fulfils the promise. let() may be called once only: a
    // second set_value throws.
    std::promise<void> release;
    // A shared future, because get_future can be called just once while each job needs a copy of
    // its own.
    std::shared_future<void> released = release.get_future().share();
    void let() { release.set_value(); }
    auto job() {
        // Holds a copy of the future, not a reference to this struct.
        return [f = released](SQLiteConnection&) { f.wait(); };
    }
};

// --- the delegate alone, with hooks of the test's own ---------------------------------------------------------

class DelegateTest : public testing::Test {
protected:
    // Builds a new object over the same file at each call, so what a test reads back has gone
    // through the stored defaults and not through the delegate's own copy.
    LaunchCadence cadence() const { return LaunchCadence(Defaults(defaultsPath)); }

    QString defaultsPath = QDir(test::makeTempDirectory(u"delegate"_qs)).filePath(u"defaults.json"_qs);
    VirtualClock clock;
};

TEST_F(DelegateTest, aQuitWithNothingToFinishGoesAtOnceAfterRecordingItAndRemovingTheLabels) {
    TolvanAppDelegate delegate(cadence(), clock);
    std::vector<QString> calls;
    delegate.tearDownDesktopLabels = [&] { calls.push_back(u"labels"_qs); };
    delegate.hasRunningTimer = [&] {
        calls.push_back(u"timer"_qs);
        return false;
    };
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::now);
    // The order matters too: the labels go first, and only then is the timer asked about.
    EXPECT_EQ(calls, (std::vector{u"labels"_qs, u"timer"_qs}));
    EXPECT_EQ(cadence().terminations(), QList<QDateTime>{clock.now()});
    EXPECT_FALSE(delegate.isHoldingTermination());
}

// With no hook set there is no timer to ask and no stop to wait for. The sleep notice must still
// call back, or whoever waits for that callback would hold the sleep up.
TEST_F(DelegateTest, beforeStartUpHasSetTheHooksAQuitGoesAtOnceAndASleepEndsNothing) {
    TolvanAppDelegate delegate(cadence(), clock);
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::now);
    bool ended = false;
    delegate.systemWillSleep([&] { ended = true; });
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
}

TEST_F(DelegateTest, aStopThatHangsIsLetGoByTheWatchdogExactlyOnce) {
    TolvanAppDelegate delegate(cadence(), clock, nullptr, 150ms);
    // Stands for a stop that hangs: the coroutine below stays suspended on it until the test
    // finishes it.
    Completion<> never(&delegate);
    delegate.hasRunningTimer = [] { return true; };
    // The capture lives in the lambda and not in the coroutine's frame, so the lambda has to
    // outlive the suspended stop.
    delegate.stopRunningTimer = [never](QDateTime) -> QCoro::Task<> { co_await never; };
    QSignalSpy replies(&delegate, &TolvanAppDelegate::terminationReplied);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::later);
    ASSERT_TRUE(test::waitUntil([&] { return replies.count() > 0; }, 3000));
    // The reply comes from the watchdog, set to 150 ms, and not from some earlier path. The check
    // accepts it up to 10 ms early.
    EXPECT_GE(elapsed.elapsed(), 140);
    never.finish(); // the stop ends after all: no second reply
    settleFor(300);
    EXPECT_EQ(replies.count(), 1);
}

TEST_F(DelegateTest, aStopThatFinishesFirstRepliesThenAndTheWatchdogDoesNotReplyAgain) {
    TolvanAppDelegate delegate(cadence(), clock, nullptr, 300ms);
    Completion<> stopped(&delegate);
    delegate.hasRunningTimer = [] { return true; };
    delegate.stopRunningTimer = [stopped](QDateTime) -> QCoro::Task<> { co_await stopped; };
    QSignalSpy replies(&delegate, &TolvanAppDelegate::terminationReplied);
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::later);
    settleFor(50);
    // After 50 of the watchdog's 300 ms neither the stop nor the watchdog has ended the wait, so
    // there must be no reply yet.
    EXPECT_EQ(replies.count(), 0);
    stopped.finish();
    // The 250 ms limit ends about when the watchdog falls due (50 + 250 = 300), so the reply is to
    // come from the stop's own end.
    ASSERT_TRUE(test::waitUntil([&] { return replies.count() > 0; }, 250));
    settleFor(500); // past the watchdog's time
    EXPECT_EQ(replies.count(), 1);
}

TEST_F(DelegateTest, aSecondQuitRequestWhileOneIsHeldStartsNoSecondStopAndRecordsNoSecondQuit) {
    TolvanAppDelegate delegate(cadence(), clock, nullptr, 300ms);
    Completion<> stopped(&delegate);
    int stops = 0;
    delegate.hasRunningTimer = [] { return true; };
    delegate.stopRunningTimer = [&stops, stopped](QDateTime) -> QCoro::Task<> {
        // Counts on entry, before the suspension, so a second stop would show although the first
        // has not finished.
        ++stops;
        co_await stopped;
    };
    QSignalSpy replies(&delegate, &TolvanAppDelegate::terminationReplied);
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::later);
    settleFor(20);
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::later); // a second Ctrl+Q, or SIGTERM on top
    settleFor(20);
    EXPECT_EQ(stops, 1);
    // Two requests but one quit: the second one is answered with "later" and leaves no record of
    // its own.
    EXPECT_EQ(cadence().terminations().size(), 1);
    stopped.finish();
    ASSERT_TRUE(test::waitUntil([&] { return replies.count() > 0; }));
    // Longer than the 300 ms of the watchdog, so a late second reply would be counted.
    settleFor(400);
    EXPECT_EQ(replies.count(), 1);
}

TEST_F(DelegateTest, theLaunchIsRecordedOnlyOutsideTestsAndTheLaunchHookRunsOnALaterTurn) {
    for (bool underTest : {true, false}) {
        SCOPED_TRACE(underTest);
        // Both rounds use the same file. Clearing the launch makes each round start without one;
        // the quits are left to add up.
        Defaults(defaultsPath).remove(LaunchCadence::standardLaunchKey());
        TolvanAppDelegate delegate(cadence(), clock);
        bool ran = false;
        delegate.setUpAfterLaunch(
            [&ran]() -> QCoro::Task<> {
                ran = true;
                co_return;
            },
            underTest);
        // Still false right after the call: the hook waits for the event loop, so the caller can
        // finish its own start-up first.
        EXPECT_FALSE(ran);
        ASSERT_TRUE(test::waitUntil([&] { return ran; }));
        EXPECT_EQ(delegate.underTest(), underTest);
        // The launch is written in the background.
        backgroundPool().waitForDone();
        EXPECT_EQ(cadence().lastLaunch().has_value(), !underTest);
        // Quits are recorded also under test.
        EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::now);
    }
    // One quit from each round, as nothing has removed them.
    EXPECT_EQ(cadence().terminations().size(), 2);
}

TEST_F(DelegateTest, updatesAreCheckedAfterTheLaunchAtEveryWakeAndHourlyWhileDueButNeverUnderTest) {
    for (bool underTest : {false, true}) {
        SCOPED_TRACE(underTest);
        // Held by pointer so that the test can destroy the delegate before the end of the round.
        // The reference below must not be used after that.
        auto owned = std::make_unique<TolvanAppDelegate>(cadence(), clock);
        TolvanAppDelegate& delegate = *owned;
        bool due = false;
        std::vector<QDateTime> checks;
        // The first function says whether a check is due, the second performs it. Both refer to
        // locals of this round, which outlive the delegate.
        delegate.setUpdateChecks({[&due](QDateTime) { return due; },
                                  [&checks](QDateTime at) -> QCoro::Task<> {
                                      checks.push_back(at);
                                      co_return;
                                  }});
        const QDateTime launched = clock.now();
        delegate.setUpAfterLaunch(nullptr, underTest);
        settleFor(50);
        EXPECT_TRUE(checks.empty()); // the launch's check waits until the board is up
        clock.advance(TolvanAppDelegate::launchUpdateCheckDelay);
        settleFor(20);
        std::vector<QDateTime> expected;
        // The launch's check takes place although due is false: it does not ask. The expected time
        // is the launch plus the delay, and under test the list stays empty.
        if (!underTest)
            expected.push_back(launched.addMSecs(TolvanAppDelegate::launchUpdateCheckDelay.count()));
        EXPECT_EQ(checks, expected);
        // The hourly look finds no check due, then one due.
        clock.advance(TolvanAppDelegate::updateCheckInterval);
        settleFor(20);
        EXPECT_EQ(checks, expected);
        due = true;
        // The second hourly look finds a check due. The clock now stands at the launch plus the
        // delay plus two intervals, but the check carries the time of the look, the launch plus
        // two intervals, so the delay does not shift the hourly rhythm.
        clock.advance(TolvanAppDelegate::updateCheckInterval);
        settleFor(20);
        if (!underTest) // the look's own hour, from the launch
            expected.push_back(launched.addMSecs(2 * TolvanAppDelegate::updateCheckInterval.count()));
        EXPECT_EQ(checks, expected);
        // A wake checks without asking whether a check is due.
        due = false;
        delegate.systemDidWake();
        settleFor(20);
        if (!underTest)
            expected.push_back(clock.now());
        EXPECT_EQ(checks, expected);
        // Once the delegate is gone its hourly look ends at its next turn, checking nothing.
        owned.reset();
        due = true;
        // The look is asleep on the clock when the delegate goes, and only this turn lets it
        // notice and end. Although due is true again, no check may follow.
        clock.advance(TolvanAppDelegate::updateCheckInterval);
        settleFor(20);
        EXPECT_EQ(checks, expected);
        // No coroutine is left waiting on the clock, so the second round starts with none from the
        // first.
        EXPECT_EQ(clock.sleepers(), 0u);
    }
}

TEST(DelegateDetection, anEmptyUiTestingVariableCountsAsUnderTest) {
    qunsetenv("TOLVAN_UI_TESTING");
    EXPECT_FALSE(TolvanAppDelegate::detectUnderTest());
    // Set but empty: it is the presence of the variable that counts, not its value.
    qputenv("TOLVAN_UI_TESTING", "");
    EXPECT_TRUE(TolvanAppDelegate::detectUnderTest());
    // The environment belongs to the whole process, so the variable must not stay behind for other
    // tests.
    qunsetenv("TOLVAN_UI_TESTING");
}

// --- the quit path and the termination signals ----------------------------------------------------------------

TEST(QuitPathHold, aHeldQuitExitsOnlyOnceItIsLetGoAndLaterRequestsAreNotAskedAgain) {
    int exits = 0;
    int asked = 0;
    QuitPath quit([&] { ++exits; });
    // Returning true holds the quit until proceed() is called.
    quit.setHoldBack([&] {
        ++asked;
        return true;
    });
    quit.requestQuit();
    quit.requestQuit();
    settleFor(50);
    // The second request finds the quit already held and does not run the hook again, which could
    // otherwise begin the same work twice.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(exits, 0);
    quit.proceed();
    quit.proceed();
    ASSERT_TRUE(test::waitUntil([&] { return exits > 0; }));
    // Gives an exit from the second proceed() time to show.
    settleFor(20);
    EXPECT_EQ(exits, 1);
}

TEST(TerminationSignalsTest, eachSignalArrivesOnTheEventLoopNotInsideTheHandler) {
    TerminationSignals signalsToLoop;
    // Has to come before the signals are raised: with no handler in place the default action of
    // all three would end the test process.
    ASSERT_TRUE(signalsToLoop.isInstalled());
    QSignalSpy received(&signalsToLoop, &TerminationSignals::received);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        received.clear();
        ASSERT_EQ(::raise(s), 0);
        // raise() returns only after the handler has run, so a notice sent from within it would be
        // counted already.
        EXPECT_EQ(received.count(), 0); // nothing ran inside the handler
        ASSERT_TRUE(test::waitUntil([&] { return received.count() > 0; }));
        EXPECT_EQ(received.front().front().toInt(), s);
    }
}

// --- the delegate over a real model graph ---------------------------------------------------------------------

class LifecycleTest : public test::ShellTest {
protected:
    void SetUp() override {
        test::ShellTest::SetUp();
        // From here on the model sets its hooks on this delegate when it starts.
        app->setDelegate(&delegate);
    }
    void TearDown() override {
        // The model goes before the base class clears up what lies beneath it.
        app.reset();
        clock.advance(2s);
        test::ShellTest::TearDown();
    }
    Card addCard(const QString& name) { return test::insertCard(*app, name); }
    QList<TimeSession> storedSessions() { return test::storedSessions(*app); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // model goes before the delegate and the clock it refers to.
    VirtualClock clock;
    TolvanAppDelegate delegate{LaunchCadence(Defaults::standard()), clock, nullptr, 2s};
    std::unique_ptr<AppModel> app = std::make_unique<AppModel>(clock);
};

TEST_F(LifecycleTest, aSleepEndsTheSessionAtTheTimeOfTheNoticeAndReleasesTheInhibitorAfterTheWrite) {
    test::await(app->start());
    TimerModel& timer = app->graph()->timer();
    const Card card = addCard(u"Write"_qs);
    test::await(timer.start(card));
    ASSERT_TRUE(timer.openSession());
    clock.advance(10min);
    const QDateTime notice = clock.now();

    bool released = false;
    bool openWhenReleased = true;
    delegate.systemWillSleep([&] {
        released = true;
        // Looks at the timer at the very moment of release. A session still open here would mean
        // that the machine may sleep before its end is settled.
        openWhenReleased = timer.openSession().has_value();
    });
    // The machine freezes before the stop gets its turn and wakes two hours later.
    clock.set(notice.addSecs(2 * 3600));
    ASSERT_TRUE(test::waitUntil([&] { return released; }));
    EXPECT_FALSE(openWhenReleased);
    // Read from the database and not from the timer, so the end has really been written.
    const QList<TimeSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1);
    ASSERT_TRUE(stored.front().endedAt);
    EXPECT_EQ(*stored.front().endedAt, notice);
}

TEST_F(LifecycleTest, aQuitWithARunningSessionEndsItBeforeTheAppGoes) {
    test::await(app->start());
    TimerModel& timer = app->graph()->timer();
    const Card card = addCard(u"Plan"_qs);
    test::await(timer.start(card));
    clock.advance(5min);
    const QDateTime quitAt = clock.now();
    // Has to watch before the request, or a quick reply would be missed.
    QSignalSpy replies(&delegate, &TolvanAppDelegate::terminationReplied);
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::later);
    ASSERT_TRUE(test::waitUntil([&] { return replies.count() > 0; }));
    const QList<TimeSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1);
    // A session still open has no end and compares unequal, so this also checks that it was ended.
    EXPECT_EQ(stored.front().endedAt, quitAt);
}

TEST_F(LifecycleTest, aQuitWithoutASessionWaitsForTheWritesAlreadyQueued) {
    test::await(app->start());
    ASSERT_FALSE(app->graph()->timer().hasRunningTimer());
    BusyDatabase busy;
    // With this job on the database thread, work queued later cannot finish until let() is called.
    auto write = app->graph()->database().run(busy.job()); // a mood or board write in flight
    QSignalSpy replies(&delegate, &TolvanAppDelegate::terminationReplied);
    // With no timer running the answer is still "later", because the model's hooks also wait for
    // the database. Without hooks the same request is answered with "now".
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::later);
    settleFor(100);
    EXPECT_EQ(replies.count(), 0);
    busy.let();
    ASSERT_TRUE(test::waitUntil([&] { return replies.count() > 0; }));
    // The write is awaited to its end, so none of it is left running when the model is torn down.
    test::await(std::move(write));
}

TEST_F(LifecycleTest, leavingDoesNotWaitLongerThanItsBoundForABusyDatabase) {
    test::await(app->start());
    BusyDatabase busy;
    auto write = app->graph()->database().run(busy.job());
    QElapsedTimer elapsed;
    elapsed.start();
    // False says that the database did not finish in time. The second call below, with the thread
    // free again, returns true and releases the graph.
    EXPECT_FALSE(app->leave(150ms));
    EXPECT_LT(elapsed.elapsed(), 1000);
    EXPECT_TRUE(app->graph()); // left in place: the process ends without joining the thread
    busy.let();
    test::await(std::move(write));
    EXPECT_TRUE(app->leave(2s));
    EXPECT_FALSE(app->graph());
}

TEST_F(LifecycleTest, theHooksGoBackToDoingNothingWhenTheGraphIsReleased) {
    test::await(app->start());
    const Card card = addCard(u"Read"_qs);
    test::await(app->graph()->timer().start(card));
    EXPECT_TRUE(delegate.hasRunningTimer && delegate.hasRunningTimer());
    // Starts the model anew with another graph. A hook left over from the first would reach a
    // timer that is no longer there.
    test::await(app->retry());
    // The new graph adopted the session left open; its hooks are the new timer's.
    EXPECT_TRUE(delegate.hasRunningTimer && delegate.hasRunningTimer());
    app.reset();
    // An empty hook and not one that answers false: after the model is gone there is nothing left
    // to call.
    EXPECT_FALSE(delegate.hasRunningTimer);
    EXPECT_EQ(delegate.applicationShouldTerminate(), Reply::now);
}

TEST_F(LifecycleTest, theObsoleteAutomaticTimingKeyIsGoneAfterEveryStart) {
    // Tries two kinds of value, since the key has to go whatever it holds.
    for (const QVariant& value : {QVariant(true), QVariant(u"yes"_qs)}) {
        Defaults::standard().set(AppModel::obsoleteAutomaticTimingKey(), value);
        test::await(app->retry());
        // Makes sure the start went through to its end before the key is looked for.
        ASSERT_EQ(app->startup(), AppModel::Startup::ready());
        EXPECT_FALSE(Defaults::standard().contains(AppModel::obsoleteAutomaticTimingKey()));
    }
}

TEST_F(LifecycleTest, showBoardWindowShowsTheRegisteredWindowAndNothingWithoutOne) {
    int shown = 0;
    // With no window registered the call must simply return.
    app->showBoardWindow();
    {
        // The registration is tied to this object's life: at the end of the block it is destroyed,
        // and the callback must not run again.
        QObject window;
        app->windows().add(WindowRegistry::board(), &window, [&] { ++shown; });
        app->showBoardWindow();
        EXPECT_EQ(shown, 1);
    }
    app->showBoardWindow(); // the window is gone
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace tolvan
