#pragma once

#include "base/AsyncGate.h"
#include "base/CancelToken.h"
#include "base/Clock.h"
#include "store/Card.h"
#include "store/TimeSession.h"
#include "store/TimeSessionRepository.h"
#include "timing/FocusPresentation.h"
#include "timing/FocusSettings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class Database;

// The answer of TimerModel::refresh. Callers repeat the refresh while the timer has not loaded and stop on failed.
enum class RefreshOutcome {
    applied = 0, // the read was applied; hasLoaded is true
    retry = 1,   // the read was dropped (a write overlapped it, or a stray automatic session was closed)
    failed = 2,  // the read failed; errorMessage holds why
};

// The app's single owner of the open time session (the row of time_sessions without an end). It starts and stops
// Focus sessions, raises and stores the mood rating after a stop, opens, vouches for and closes the automatic
// on-desktop sessions the work coordinator asks for, ends whatever runs before sleep and quit, and ticks the
// elapsed time of the open session once a second.
//
// Every operation that changes the open session passes a first-in-first-out write gate, so those writes run one at
// a time in arrival order. Lives on the main thread; every asynchronous operation suspends while the database works
// and may be dropped by its caller (failures land in errorMessage).
class TimerModel final : public QObject {
    Q_OBJECT

public:
    using FocusEndedHandler = std::function<void(const QDateTime&)>;

    // The database, the settings and the clock must outlive the model.
    TimerModel(Database& database, FocusSettings& focus, Clock& clock, QObject* parent = nullptr);
    ~TimerModel() override;

    // The clock that stamps starts, stops and the raising of a rating.
    QDateTime now() const { return m_clock.now(); }
    Clock& clock() const { return m_clock; }
    FocusSettings& focus() const { return m_focus; }

    // Observed values: each has a change signal that fires only on a real change.
    const std::optional<TimeSession>& openSession() const { return m_openSession; }
    const std::optional<QString>& focusCardName() const { return m_focusCardName; }
    // Whole seconds since the open session's start while the ticker runs; 0 without a session and for automatic time.
    double elapsed() const { return m_elapsed; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The session a stop just ended, waiting for its rating.
    const std::optional<TimeSession>& justStopped() const { return m_justStopped; }
    // What the focus panel shows; changes only through FocusPresentation::reduce.
    const FocusPresentation& presentation() const { return m_presentation; }
    const std::optional<QString>& nameOfRatedSession() const { return m_nameOfRatedSession; }

    // Plain state.
    const std::optional<QDateTime>& ratingRaisedAt() const { return m_ratingRaisedAt; }
    const std::optional<QString>& startedHereID() const { return m_startedHereID; }
    const std::optional<QDateTime>& vouchedAt() const { return m_vouchedAt; }
    const std::optional<TimeSession::PendingEnd>& pendingEnd() const { return m_pendingEnd; }
    bool isShutDown() const { return m_isShutDown; }
    // The work coordinator turns automatic starts back on after a wake.
    void setShutDown(bool shutDown) { m_isShutDown = shutDown; }
    qint64 shutdownsBegun() const { return m_shutdownsBegun; }
    bool hasLoaded() const { return m_hasLoaded; }
    qint64 writes() const { return m_writes; }
    const QSet<QString>& startsInFlight() const { return m_startsInFlight; }
    int automaticStartsInFlight() const { return m_automaticStartsInFlight; }
    bool isBusy() const { return m_gate->isHeld(); }
    std::size_t waitingForGate() const { return m_gate->waiting(); }
    bool isTicking() const { return m_ticker.has_value(); }
    const std::optional<QString>& ratingInFlight() const { return m_ratingInFlight; }

    // Told with the stop's time after a stop has ended a session.
    void setOnFocusEnded(FocusEndedHandler handler) { m_onFocusEnded = std::move(handler); }

    // Derived values.
    // The running Focus session: the open session unless it is automatic without a target.
    std::optional<TimeSession> focusSession() const;
    bool isRunning(const QString& cardID) const;
    bool isRunning(const Card& card) const { return isRunning(card.id); }
    // The card name the panel shows for its stage; none while hidden.
    std::optional<QString> displayedCardName() const;
    // Target minus elapsed (negative once the target has passed) when the open session has a target of a second or
    // more; otherwise none.
    std::optional<double> remaining() const;
    // A session is open, or a Focus or automatic start is under way (the app must end it before quitting).
    bool hasRunningTimer() const;

    // Starts a Focus session on the card with the given target (none: the focus settings' target, read when the
    // start gets its turn). An archived card is refused with a message; a second start of a card whose start is
    // still under way is dropped. Ends whatever else runs, without a rating.
    QCoro::Task<> start(Card card, std::optional<qint64> targetSeconds = std::nullopt);
    // The same with the stored target when useStoredTarget is true.
    QCoro::Task<> start(Card card, qint64 targetSeconds, bool useStoredTarget);
    // Ends the running Focus session and raises its rating; an open automatic session is left alone.
    QCoro::Task<std::optional<TimeSession>> stop();
    // Stores the mood of the session waiting for its rating; one mood write at a time.
    QCoro::Task<> rate(Mood mood, QString sessionID);
    // Closes the rating of the session without storing a mood.
    void resolveRating(const QString& sessionID);
    // Reads the open session again: adopts a Focus session left by an earlier run, closes an automatic one that
    // this run did not open.
    QCoro::Task<RefreshOutcome> refresh();
    void dismissError();

    // Automatic on-desktop time. Opens an automatic session on the card at the given time unless the timer is shut
    // down, the card is archived or a Focus session runs; false only when the database failed.
    QCoro::Task<bool> startAutomatic(Card card, QDateTime openAt);
    // The user was seen at the open automatic session at this time (only ever moves forward).
    void vouch(const QDateTime& at);
    // Ends the automatic session with this id at the given end (lowered by the end-time rule); false when the
    // database failed, in which case the end is remembered for the shutdown.
    QCoro::Task<bool> endAutomatic(QDateTime at, QString sessionID);
    // Ends whatever session is open before sleep or quit, and refuses automatic starts from now on.
    QCoro::Task<> shutDown();
    // Ends the open session, silently, when it belongs to one of the cards (before they are archived or removed).
    QCoro::Task<> stopIfRunning(QSet<QString> cardIDs);
    // Forgets a card whose row was deleted (its sessions went with it); writes nothing.
    void forgetCard(const QString& cardID);

signals:
    void openSessionChanged();
    void focusCardNameChanged();
    void elapsedChanged();
    void errorMessageChanged();
    void justStoppedChanged();
    void presentationChanged();
    void nameOfRatedSessionChanged();

private:
    using EndRequest = TimeSessionRepository::EndRequest;

    QCoro::Task<std::optional<TimeSession>> finishSession(bool raiseRating, QDateTime at,
                                                          std::optional<QSet<QString>> cardIDs,
                                                          std::optional<TimeSession::Source> source);
    QCoro::Task<std::optional<TimeSession>> endOpenSession(EndRequest request);

    void present(const FocusPresentation::Event& event);
    void setOpenSession(std::optional<TimeSession> session);
    void setFocusCardName(std::optional<QString> name);
    void setElapsed(double seconds);
    void setErrorMessage(std::optional<QString> message);
    void setJustStopped(std::optional<TimeSession> session);
    void setNameOfRatedSession(std::optional<QString> name);
    void clearOpenSession();
    void updateElapsed();
    void startTicker();
    void cancelTicker();
    static QCoro::Task<> tick(QPointer<TimerModel> model, CancelToken token, Clock* clock);

    Database& m_database;
    Clock& m_clock;
    FocusSettings& m_focus;

    std::optional<TimeSession> m_openSession;
    std::optional<QString> m_focusCardName;
    double m_elapsed = 0;
    std::optional<QString> m_errorMessage;
    std::optional<TimeSession> m_justStopped;
    std::optional<QDateTime> m_ratingRaisedAt;
    FocusPresentation m_presentation;
    std::optional<QString> m_nameOfRatedSession;
    std::optional<QString> m_startedHereID;
    std::optional<QDateTime> m_vouchedAt;
    std::optional<TimeSession::PendingEnd> m_pendingEnd;
    bool m_isShutDown = false;
    qint64 m_shutdownsBegun = 0;
    int m_shutdownsRunning = 0;
    FocusEndedHandler m_onFocusEnded;
    bool m_hasLoaded = false;
    qint64 m_writes = 0;
    QSet<QString> m_startsInFlight;
    int m_automaticStartsInFlight = 0;
    // Shared with the operations that wait for it, so a gate handed on while the model goes away stays valid.
    std::shared_ptr<AsyncGate> m_gate;
    std::optional<CancelToken> m_ticker;
    std::optional<QString> m_ratingInFlight;
};

} // namespace tolvan
