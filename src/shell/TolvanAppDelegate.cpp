/*
 * Handles launch, update checks, sleep, wake and quit. The entry points post coroutines that do
 * the slow work through hooks, and a coroutine that needs the delegate after a wait first checks a
 * QPointer to it. A held quit runs from applicationShouldTerminate() through stopBeforeQuit() to
 * replyOnce(), which the watchdog may reach first.
 */
#include "shell/TolvanAppDelegate.h"

#include "base/BackgroundPool.h"
#include "base/PostedTask.h"
#include "settings/UpdateChecker.h"

#include <QPointer>
#include <QThreadPool>

namespace tolvan {

TolvanAppDelegate::TolvanAppDelegate(LaunchCadence cadence, Clock& clock, QObject* parent,
                                     std::chrono::milliseconds watchdog)
    : QObject(parent)
    , m_cadence(std::move(cadence))
    , m_clock(clock) {
    // A coarse timer, Qt's default, may be off by 5 percent, which is 150 ms of the default bound
    // of 3000.
    m_watchdog.setSingleShot(true);
    m_watchdog.setTimerType(Qt::PreciseTimer);
    m_watchdog.setInterval(watchdog);
    connect(&m_watchdog, &QTimer::timeout, this, &TolvanAppDelegate::replyOnce);
}

void TolvanAppDelegate::resetHooks() {
    hasRunningTimer = nullptr;
    stopRunningTimer = nullptr;
    systemDidResume = nullptr;
    displaysDidSleep = nullptr;
    tearDownDesktopLabels = nullptr;
    drainDatabase = nullptr;
}

bool TolvanAppDelegate::detectUnderTest() {
    return qEnvironmentVariableIsSet("TOLVAN_UI_TESTING");
}

void TolvanAppDelegate::setUpAfterLaunch(std::function<QCoro::Task<>()> launchHook, bool underTest) {
    if (launchHook)
        postTask(this, std::move(launchHook));
    m_underTest = underTest;
    if (!m_underTest) {
        // The job gets its own copy of the cadence and a time read here, so it does not reach back
        // into the delegate from the pool's thread.
        backgroundPool().start([cadence = m_cadence, at = m_clock.now()]() mutable { cadence.recordLaunch(at); });
    }
    if (!m_underTest && m_updateChecks.check) {
        postTask(this, [self = QPointer<TolvanAppDelegate>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->checkForUpdatesAfterLaunch();
        });
        postTask(this, [self = QPointer<TolvanAppDelegate>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->runPeriodicUpdateChecks();
        });
    }
}

TolvanAppDelegate::UpdateChecks TolvanAppDelegate::standardUpdateChecks() {
    UpdateChecks checks;
    checks.isDue = [](QDateTime now) { return UpdateChecker::standard().isDue(UpdateChecker::runningBuild(), now); };
    checks.check = [](QDateTime now) -> QCoro::Task<> {
        const UpdateChecker checker = UpdateChecker::standard();
        auto checking = checker.check(UpdateChecker::runningBuild(), now);
        co_await std::move(checking);
    };
    return checks;
}

// Does not ask isDue: the periodic loop does so before it calls, while the launch and wake paths
// check regardless.
void TolvanAppDelegate::checkForUpdates() {
    if (m_underTest || !m_updateChecks.check)
        return;
    postTask(this, [check = m_updateChecks.check, at = m_clock.now()]() -> QCoro::Task<> {
        auto checking = check(at);
        co_await std::move(checking);
    });
}

QCoro::Task<> TolvanAppDelegate::checkForUpdatesAfterLaunch() {
    QPointer<TolvanAppDelegate> self(this);
    auto waiting = m_clock.sleep(launchUpdateCheckDelay, *this);
    co_await std::move(waiting);
    if (self)
        self->checkForUpdates();
}

QCoro::Task<> TolvanAppDelegate::runPeriodicUpdateChecks() {
    QPointer<TolvanAppDelegate> self(this);
    Clock& clock = m_clock;
    // The wait comes first, so the first look is one interval after the launch, and the delegate
    // may be gone when it ends.
    while (true) {
        auto waiting = clock.sleep(updateCheckInterval, *self);
        co_await std::move(waiting);
        if (!self)
            co_return;
        if (self->m_updateChecks.isDue && self->m_updateChecks.isDue(clock.now()))
            self->checkForUpdates();
    }
}

void TolvanAppDelegate::systemWillSleep(std::function<void()> whenEnded) {
    const QDateTime at = m_clock.now();
    QPointer<TolvanAppDelegate> self(this);
    postTask(this, [self, at, whenEnded = std::move(whenEnded)]() -> QCoro::Task<> {
        // The callback runs even when the delegate is gone, so whoever holds the sleep back is not
        // left waiting.
        if (!self) {
            if (whenEnded)
                whenEnded();
            co_return;
        }
        auto ending = self->endSessionBeforeSleep(at, whenEnded);
        co_await std::move(ending);
    });
}

QCoro::Task<> TolvanAppDelegate::endSessionBeforeSleep(QDateTime at, std::function<void()> whenEnded) {
    if (stopRunningTimer) {
        // A copy: the hook may be replaced while the stop is under way.
        const auto stop = stopRunningTimer;
        auto stopping = stop(at);
        co_await std::move(stopping);
    }
    if (whenEnded)
        whenEnded();
}

// Also called when only the displays wake, so the resume hook must cope with a wake that no system
// sleep preceded.
void TolvanAppDelegate::systemDidWake() {
    checkForUpdates();
    QPointer<TolvanAppDelegate> self(this);
    postTask(this, [self]() -> QCoro::Task<> {
        // The hook is read when the task runs, so a resetHooks() in between turns the resume into
        // nothing.
        if (!self || !self->systemDidResume)
            co_return;
        const auto resume = self->systemDidResume;
        auto resuming = resume();
        co_await std::move(resuming);
    });
}

void TolvanAppDelegate::screensDidSleep() {
    if (displaysDidSleep)
        displaysDidSleep();
}

void TolvanAppDelegate::screensDidWake() {
    systemDidWake();
}

TolvanAppDelegate::TerminateReply TolvanAppDelegate::applicationShouldTerminate() {
    // Checked before anything else, so a repeated request neither records a second quit nor starts
    // a second stop.
    if (m_holding)
        return TerminateReply::later; // the quit already held finishes what it started
    const QDateTime at = m_clock.now();
    m_cadence.recordQuit(at);
    if (tearDownDesktopLabels)
        tearDownDesktopLabels();
    const bool endSession = hasRunningTimer && hasRunningTimer();
    // Nothing to finish: the caller may quit at once, and terminationReplied is not emitted for
    // this answer.
    if (!endSession && !drainDatabase)
        return TerminateReply::now;
    m_holding = true;
    m_endedSessionOnQuit = endSession;
    m_didReplyToTermination = false;
    // Started before the task is posted, so the bound also covers the time the task waits for its
    // turn.
    m_watchdog.start();
    QPointer<TolvanAppDelegate> self(this);
    postTask(this, [self, at, endSession]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto stopping = self->stopBeforeQuit(at, endSession);
        co_await std::move(stopping);
    });
    return TerminateReply::later;
}

QCoro::Task<> TolvanAppDelegate::stopBeforeQuit(QDateTime at, bool endSession) {
    QPointer<TolvanAppDelegate> self(this);
    // The session ends before the drain is asked for, so database jobs the stop has queued by then
    // are awaited too.
    if (endSession && stopRunningTimer) {
        const auto stop = stopRunningTimer;
        auto stopping = stop(at);
        co_await std::move(stopping);
        if (!self)
            co_return;
    }
    // A mood or board write still queued finishes before the app goes.
    if (drainDatabase) {
        const auto drain = drainDatabase;
        auto draining = drain();
        co_await std::move(draining);
        if (!self)
            co_return;
    }
    m_watchdog.stop();
    replyOnce();
}

// Both the finished stop and the watchdog end here. If the work takes 4 seconds, the watchdog
// replies at 3 with the default bound and the later call returns without a second signal.
void TolvanAppDelegate::replyOnce() {
    if (m_didReplyToTermination)
        return;
    m_didReplyToTermination = true;
    m_watchdog.stop();
    emit terminationReplied();
}

} // namespace tolvan
