#pragma once

#include "base/Clock.h"
#include "settings/LaunchCadence.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tolvan {

// What the platform tells the app about its life: the launch, sleep and wake of the system and of the displays,
// and the request to quit. It knows no model: AppModel fills its hooks during start-up, and until then (or once
// their target is gone) they do nothing or answer false.
//
// A quit is held back while the app has something to finish: the open time session (ended through
// stopRunningTimer) and the database jobs already queued (a mood or a board write, awaited through drainDatabase).
// The held quit goes on (terminationReplied) when both are done or when the watchdog answers after the bound,
// whichever comes first, exactly once.
class TolvanAppDelegate : public QObject {
    Q_OBJECT
public:
    // Hooks, in the order start-up fills them.
    std::function<bool()> hasRunningTimer;
    // Ends the open session at the given time.
    std::function<QCoro::Task<>(QDateTime)> stopRunningTimer;
    std::function<QCoro::Task<>()> systemDidResume;
    std::function<void()> displaysDidSleep;
    std::function<void()> tearDownDesktopLabels;
    // Resolves once every database job queued before the call has run.
    std::function<QCoro::Task<>()> drainDatabase;

    static constexpr std::chrono::milliseconds quitBound{3000};
    // How long after the launch its update check goes: once the board is up, so the check's TLS stack (some 6 MiB
    // of libraries and its handshake) is not on the way of the first window and the first loads.
    static constexpr std::chrono::milliseconds launchUpdateCheckDelay{10'000};
    // How often a periodic update check looks whether one is due.
    static constexpr std::chrono::milliseconds updateCheckInterval{3'600'000};

    // The update checks the delegate makes: whether a periodic one is due at a time, and one check at a time (its
    // verdict dropped). None until set: the delegate then checks nothing.
    struct UpdateChecks {
        std::function<bool(QDateTime)> isDue;
        std::function<QCoro::Task<>(QDateTime)> check;
    };
    // Each check builds a checker over the standard defaults and the default transport, with the running build.
    static UpdateChecks standardUpdateChecks();
    // Set before setUpAfterLaunch.
    void setUpdateChecks(UpdateChecks checks) { m_updateChecks = std::move(checks); }

    // The clock stamps quits, launches and sleep notices; it must outlive the delegate.
    TolvanAppDelegate(LaunchCadence cadence, Clock& clock, QObject* parent = nullptr,
                      std::chrono::milliseconds watchdog = quitBound);

    // Puts every hook back to doing nothing (the graph they reached was released).
    void resetHooks();

    // True when "TOLVAN_UI_TESTING" is present in the environment, whatever its value.
    static bool detectUnderTest();
    bool underTest() const { return m_underTest; }
    const LaunchCadence& cadence() const { return m_cadence; }

    // Once the application has finished launching: starts the launch hook on a later turn, decides underTest and,
    // outside tests, records the launch (written in the background, away from the first window's way), checks for
    // updates and from then on looks every hour whether a check is due.
    void setUpAfterLaunch(std::function<QCoro::Task<>()> launchHook, bool underTest);

    // The system is about to sleep. The end of the open session is the time of this call (the notice's arrival),
    // not the time the stop gets to run, which after a freeze is the wake. whenEnded runs once the end is written
    // (or could not be); the sleep inhibitor is released there.
    void systemWillSleep(std::function<void()> whenEnded = {});
    // The system woke: resumes the work coordinator and, outside tests, checks for updates.
    void systemDidWake();
    void screensDidSleep();
    void screensDidWake();

    enum class TerminateReply { now, later };
    // The quit path: records the quit, removes the desktop labels, and either lets the app go at once (nothing to
    // finish) or holds it (later) until terminationReplied. A request while one is held is ignored (later).
    TerminateReply applicationShouldTerminate();
    bool isHoldingTermination() const { return m_holding; }
    // Whether the held quit had a session to end (its once-a-second ticker winds down within a second).
    bool endedSessionOnQuit() const { return m_endedSessionOnQuit; }

signals:
    // The held quit may go on.
    void terminationReplied();

private:
    QCoro::Task<> stopBeforeQuit(QDateTime at, bool endSession);
    QCoro::Task<> endSessionBeforeSleep(QDateTime at, std::function<void()> whenEnded);
    void replyOnce();
    void checkForUpdates();
    QCoro::Task<> checkForUpdatesAfterLaunch();
    QCoro::Task<> runPeriodicUpdateChecks();

    LaunchCadence m_cadence;
    Clock& m_clock;
    bool m_underTest = false;
    bool m_holding = false;
    bool m_didReplyToTermination = false;
    bool m_endedSessionOnQuit = false;
    QTimer m_watchdog;
    UpdateChecks m_updateChecks;
};

} // namespace tolvan
