/*
 * Keeps the open time session in step with the store and drives the focus panel, the elapsed time
 * and the mood rating from it. Operations that open, end or reload a session queue on one
 * AsyncGate and go to the store before they change m_openSession. After each wait the guard is
 * tested, and when it is false the coroutine returns without touching a member. rate() and
 * forgetCard() take no gate, so code that resumes after a wait compares session ids or m_writes
 * instead of relying on what it saw before.
 */
#include "timing/TimerModel.h"

#include "base/DescribedError.h"
#include "base/Observable.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "base/Text.h"
#include "store/Database.h"
#include "store/RepositoryError.h"
#include "store/StoredTime.h"
#include "store/TimeSessionRepository.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>

namespace tolvan {

namespace {

// The same sentence as the help text of the disabled timer button; the two are separate literals
// and have to be changed together.
const QString archivedCardMessage = QStringLiteral("Unarchive this card to track time on it.");
const QString deletedBeforeRatingMessage = QStringLiteral("That session was deleted before it could be rated.");

// Whether the failure is the store's error of that kind.
bool isRepositoryError(const std::exception_ptr& failure, RepositoryError::Kind kind) {
    const auto error = exceptionAs<RepositoryError>(failure);
    return error && error->kind() == kind;
}

bool hasTarget(const TimeSession& session) {
    // A target of 0 or less counts as no target, just like an absent one.
    return session.targetSeconds && *session.targetSeconds >= 1;
}

// Automatic on-desktop time: no target, no rating, no panel.
bool isPlainAutomatic(const TimeSession& session) {
    // Automatic time with a target of 1 or more falls outside this and is treated as a Focus
    // session.
    return session.source == TimeSession::Source::automatic && !hasTarget(session);
}

} // namespace

TimerModel::TimerModel(Database& database, FocusSettings& focus, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_clock(clock)
    , m_focus(focus)
    // The gate posts each hand-over to the application object rather than to the model: a hand-over posted to a
    // model that is then released would be dropped, and every caller still queued would wait for ever.
    , m_gate(std::make_shared<AsyncGate>(QCoreApplication::instance()
                                             ? static_cast<QObject*>(QCoreApplication::instance())
                                             : static_cast<QObject*>(this))) {}

TimerModel::~TimerModel() {
    // Cancels the token that tick() tests when its sleep ends, so the loop does not go round
    // again.
    cancelTicker();
}

// Derived values

std::optional<TimeSession> TimerModel::focusSession() const {
    if (!m_openSession || isPlainAutomatic(*m_openSession))
        return std::nullopt;
    return m_openSession;
}

bool TimerModel::isRunning(const QString& cardID) const {
    const auto session = focusSession();
    // Plain automatic time on the card does not count as running, since focusSession() leaves it
    // out.
    return session && session->cardID == cardID;
}

std::optional<QString> TimerModel::displayedCardName() const {
    switch (m_presentation.stage()) {
    case FocusPresentation::Stage::running:
        return m_focusCardName;
    case FocusPresentation::Stage::rating:
        // The copy made when the rating was raised; m_focusCardName is cleared as soon as the
        // session has ended.
        return m_nameOfRatedSession;
    case FocusPresentation::Stage::hidden:
        break;
    }
    return std::nullopt;
}

std::optional<double> TimerModel::remaining() const {
    if (!m_openSession || !hasTarget(*m_openSession))
        return std::nullopt;
    // Goes below zero once the target is passed: 1500 - 1620 gives -120.
    return static_cast<double>(*m_openSession->targetSeconds) - m_elapsed;
}

bool TimerModel::hasRunningTimer() const {
    // A start still waiting for the gate or the store counts too, although m_openSession is not
    // set yet.
    return m_openSession.has_value() || !m_startsInFlight.isEmpty() || m_automaticStartsInFlight > 0;
}

// Observed fields

void TimerModel::present(const FocusPresentation::Event& event) {
    updateProperty(this, m_presentation, FocusPresentation::reduce(m_presentation, event),
                   &TimerModel::presentationChanged);
}

void TimerModel::setOpenSession(std::optional<TimeSession> session) {
    updateProperty(this, m_openSession, std::move(session), &TimerModel::openSessionChanged);
}

void TimerModel::setFocusCardName(std::optional<QString> name) {
    updateProperty(this, m_focusCardName, std::move(name), &TimerModel::focusCardNameChanged);
}

void TimerModel::setElapsed(double seconds) {
    updateProperty(this, m_elapsed, seconds, &TimerModel::elapsedChanged);
}

void TimerModel::setErrorMessage(std::optional<QString> message) {
    updateProperty(this, m_errorMessage, std::move(message), &TimerModel::errorMessageChanged);
}

void TimerModel::setJustStopped(std::optional<TimeSession> session) {
    updateProperty(this, m_justStopped, std::move(session), &TimerModel::justStoppedChanged);
}

void TimerModel::setNameOfRatedSession(std::optional<QString> name) {
    updateProperty(this, m_nameOfRatedSession, std::move(name), &TimerModel::nameOfRatedSessionChanged);
}

void TimerModel::clearOpenSession() {
    // Resets the open session and what depends on it, but not the presentation or m_justStopped:
    // the caller decides what the panel shows. A caller that still needs the card name must copy
    // it first, as finishSession() does.
    setOpenSession(std::nullopt);
    setFocusCardName(std::nullopt);
    setElapsed(0);
    cancelTicker();
}

void TimerModel::dismissError() {
    setErrorMessage(std::nullopt);
}

// Ticker

void TimerModel::updateElapsed() {
    if (!m_openSession)
        return;
    // Computed from the start time at each tick rather than counted up, so late ticks do not add
    // up to an error.
    setElapsed(static_cast<double>(storedSeconds(m_clock.now()) - storedSeconds(m_openSession->startedAt)));
}

void TimerModel::startTicker() {
    // The old loop's token is cancelled first, so a second call for a session that already ticks
    // does not leave two live loops.
    cancelTicker();
    CancelToken token;
    m_ticker = token;
    // A QCoro task starts at once and runs on after its Task object is dropped, so nothing needs
    // to hold the result.
    tick(QPointer<TimerModel>(this), token, &m_clock);
}

void TimerModel::cancelTicker() {
    if (m_ticker)
        m_ticker->cancel();
    m_ticker.reset();
}

QCoro::Task<> TimerModel::tick(QPointer<TimerModel> model, CancelToken token, Clock* clock) {
    using namespace std::chrono_literals;
    // The order of the tests matters: the model may have gone during the sleep, so the QPointer is
    // checked before m_openSession is read through it.
    while (!token.isCancelled() && model && model->m_openSession) {
        model->updateElapsed();
        auto pause = clock->sleep(1000ms, *model);
        co_await std::move(pause);
    }
}

// Store calls

QCoro::Task<std::optional<TimeSession>> TimerModel::endOpenSession(EndRequest request) {
    return m_database.writeIfChanged(&TimeSessionRepository::endOpenSession, std::move(request));
}

// Focus sessions

QCoro::Task<> TimerModel::start(Card card, qint64 targetSeconds, bool useStoredTarget) {
    // With useStoredTarget the number is ignored, and the other overload reads the setting itself.
    return start(std::move(card), useStoredTarget ? std::nullopt : std::optional<qint64>(targetSeconds));
}

QCoro::Task<> TimerModel::start(Card card, std::optional<qint64> targetSeconds) {
    if (card.isArchived()) {
        setErrorMessage(archivedCardMessage);
        co_return;
    }
    // A second request for the same card does nothing while the first is pending; a request for
    // another card queues behind it.
    if (m_startsInFlight.contains(card.id))
        co_return;
    m_startsInFlight.insert(card.id);

    // Taken before the wait, so the session begins at the moment of the request and not when the
    // gate became free.
    const QDateTime t = m_clock.now();
    // A start that waits behind a shutdown (sleep or quit) must not open a session after it: the process would
    // sleep or quit with the session open.
    const qint64 shutdownsAtRequest = m_shutdownsBegun;
    const bool shutdownRunningAtRequest = m_shutdownsRunning > 0;

    const RequestGuard guard(this);
    // This copy of the shared pointer keeps the gate alive during the wait even if the model is
    // destroyed.
    auto gate = m_gate;
    auto lease = co_await gate->acquire();
    if (!guard)
        co_return;
    // Both tests are needed: the counter shows a shutdown begun during the wait (2 at the request,
    // 3 now), the flag one that had begun earlier and was still running. The card must leave
    // m_startsInFlight here, or later starts on it would be ignored.
    if (shutdownRunningAtRequest || m_shutdownsBegun != shutdownsAtRequest) {
        lease.release();
        m_startsInFlight.remove(card.id);
        co_return;
    }

    // Read after the wait, so a setting changed while this start was queued still counts.
    const qint64 target = targetSeconds ? *targetSeconds : m_focus.targetSeconds();
    const TimeSession session(text::newIdentifier(), card.id, t, std::nullopt, TimeSession::Source::manual, 1.0,
                              std::nullopt, target, std::nullopt);
    // Copied so that the job below reads no field of the model, which may have changed or gone by
    // the time it runs.
    const auto startedHere = m_startedHereID;
    const auto vouched = m_vouchedAt;

    auto body = [session, t, startedHere, vouched](SQLiteConnection& connection) {
        // Asks the store again, because the card passed in may have been archived since it was
        // read. Throwing before the two writes leaves the session that was open untouched.
        if (connection.scalarInt(QStringLiteral("SELECT 1 FROM cards WHERE id = ? AND archived_at IS NOT NULL"),
                                 {SQLiteValue::text(session.cardID)}))
            throw RepositoryError::cardArchived(session.cardID);
        TimeSessionRepository::closeOpenSessions(connection, t, startedHere, vouched);
        TimeSessionRepository::insertSession(connection, session);
    };
    auto writing = settle(m_database.transaction(std::move(body)));
    const Settled<void> written = co_await std::move(writing);
    if (!guard)
        co_return;

    // After a failure the open session, the panel and the ticker stay as they were; only the
    // message changes.
    if (!written) {
        setErrorMessage(isRepositoryError(written.error(), RepositoryError::Kind::cardArchived) ? archivedCardMessage
                                                                                                : written.errorText());
        lease.release();
        m_startsInFlight.remove(card.id);
        co_return;
    }

    ++m_writes;
    // The earlier open sessions were closed in the same transaction, so an end that failed before
    // has nothing left to close.
    m_pendingEnd.reset();
    setOpenSession(session);
    // Marks the session as opened by this run; refresh() compares this id to tell it from one left
    // by another run.
    m_startedHereID = session.id;
    setFocusCardName(card.name());
    setElapsed(0);
    // A new start drops an unanswered rating: from here on rate() returns at once for the earlier
    // session.
    setJustStopped(std::nullopt);
    present(FocusPresentation::Event::sessionStarted(session));
    // Has to follow setOpenSession(): tick() makes its first test at once and would end if no
    // session were open.
    startTicker();
    setErrorMessage(std::nullopt);
    lease.release();
    m_startsInFlight.remove(card.id);
}

// Ends the session in the store, then brings the fields and the panel into line. stop() and
// stopIfRunning() call it while holding the gate, which it does not take itself. The result is
// empty when there was nothing to end, the store call failed or the guard is false.
QCoro::Task<std::optional<TimeSession>> TimerModel::finishSession(bool raiseRating, QDateTime at,
                                                                  std::optional<QSet<QString>> cardIDs,
                                                                  std::optional<TimeSession::Source> source) {
    const RequestGuard guard(this);
    auto task = endOpenSession(
        EndRequest{at, m_startedHereID, m_vouchedAt, std::nullopt, std::move(cardIDs), source, std::nullopt});
    auto ending = settle(std::move(task));
    const Settled<std::optional<TimeSession>> settled = co_await std::move(ending);
    if (!guard)
        co_return std::nullopt;
    if (!settled) {
        setErrorMessage(settled.errorText());
        co_return std::nullopt;
    }
    const std::optional<TimeSession>& ended = *settled;

    ++m_writes;
    // Dropped only when it names the session just ended; an end pending for another session stays
    // for shutDown() to pass on.
    if (ended && m_pendingEnd && m_pendingEnd->sessionID == ended->id)
        m_pendingEnd.reset();

    if (!ended) {
        // A stop while automatic time runs keeps the model's picture.
        if (source && m_openSession && m_openSession->source != *source)
            co_return std::nullopt;
        // The store had nothing to end, so the model was out of date. Only a running panel is
        // hidden; a rating still waiting for its answer stays up.
        if (m_presentation.stage() == FocusPresentation::Stage::running)
            present(FocusPresentation::Event::sessionEndedSilently());
        clearOpenSession();
        co_return std::nullopt;
    }

    if (raiseRating) {
        setJustStopped(ended);
        m_ratingRaisedAt = m_clock.now();
        // Must come before clearOpenSession() below, which empties m_focusCardName, or the rating
        // would show no name.
        setNameOfRatedSession(m_focusCardName);
        present(FocusPresentation::Event::ratingRaised(*ended));
    } else if (!isPlainAutomatic(*ended)) {
        // Plain automatic time sends no event when it ends, because this one would also close a
        // rating still waiting from an earlier session.
        present(FocusPresentation::Event::sessionEndedSilently());
    }
    clearOpenSession();
    co_return ended;
}

QCoro::Task<std::optional<TimeSession>> TimerModel::stop() {
    // Taken before the wait, so time spent queued behind another operation is not added to the
    // session.
    const QDateTime t = m_clock.now();
    const RequestGuard guard(this);
    auto gate = m_gate;
    auto lease = co_await gate->acquire();
    if (!guard)
        co_return std::nullopt;

    auto finishing = finishSession(true, t, std::nullopt, TimeSession::Source::manual);
    auto ended = co_await std::move(finishing);
    if (!guard)
        co_return std::nullopt;
    // Released before the callback runs, so an operation started from the callback does not find
    // the gate still held by this one.
    lease.release();
    if (ended && m_onFocusEnded)
        m_onFocusEnded(t);
    co_return ended;
}

// Rating

QCoro::Task<> TimerModel::rate(Mood mood, QString sessionID) {
    // Does nothing when no stopped session awaits a rating, the id names another session, or a
    // rating is still being stored, so a double click stores one mood.
    if (!m_justStopped || m_justStopped->id != sessionID || m_ratingInFlight)
        co_return;
    m_ratingInFlight = sessionID;

    const RequestGuard guard(this);
    // No gate is held, so a start or forgetCard() can clear m_justStopped during this wait; hence
    // the id is compared again afterwards.
    auto storing = settle(m_database.write(&TimeSessionRepository::setMood, mood, sessionID));
    const Settled<void> stored = co_await std::move(storing);
    if (!guard)
        co_return;

    // A rating that became irrelevant meanwhile neither clears the message nor closes another rating.
    if (m_justStopped && m_justStopped->id == sessionID) {
        if (stored) {
            setErrorMessage(std::nullopt);
            resolveRating(sessionID);
        } else if (isRepositoryError(stored.error(), RepositoryError::Kind::notFound)) {
            // With the session gone another try cannot succeed, so the rating closes. Any other
            // failure leaves it open, and the user can choose again.
            setErrorMessage(deletedBeforeRatingMessage);
            resolveRating(sessionID);
        } else {
            setErrorMessage(stored.errorText());
        }
    }
    // Reset even when the rating became irrelevant meanwhile, or rate() would refuse every later
    // one.
    m_ratingInFlight.reset();
}

void TimerModel::resolveRating(const QString& sessionID) {
    present(FocusPresentation::Event::ratingResolved(sessionID));
    if (m_justStopped && m_justStopped->id == sessionID)
        setJustStopped(std::nullopt);
}

// Loading the open session

QCoro::Task<RefreshOutcome> TimerModel::refresh() {
    // Reads the open session from the store and applies it. The outcome is retry when the read
    // went stale and was not applied, and failed when a store call failed or the guard is false.
    const RequestGuard guard(this);
    auto gate = m_gate;
    auto lease = co_await gate->acquire();
    if (!guard)
        co_return RefreshOutcome::failed;
    const qint64 writesAtRead = m_writes;

    auto reading = settle(m_database.run(&TimeSessionRepository::openSession));
    const Settled<std::optional<TimeSession>> read = co_await std::move(reading);
    if (!guard)
        co_return RefreshOutcome::failed;
    if (!read) {
        setErrorMessage(read.errorText());
        co_return RefreshOutcome::failed;
    }
    const std::optional<TimeSession>& session = *read;
    // The gate keeps starts and ends out during the read, but forgetCard() takes no gate and
    // raises m_writes, so the session just read may be out of date.
    if (m_writes != writesAtRead)
        co_return RefreshOutcome::retry;

    // Before this run has opened a session m_startedHereID is empty and equals no id, so whatever
    // is open counts as left over.
    const bool openedHere = session && m_startedHereID == session->id;
    // The request carries neither this run's session id nor its vouched time, as they say nothing
    // about another run's session; the last field limits it to the session just read.
    if (session && session->source == TimeSession::Source::automatic && !openedHere) {
        // Automatic time left by another run: close it at most 300 seconds after its start.
        auto task = endOpenSession(EndRequest{m_clock.now(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                              TimeSession::Source::automatic, session->id});
        auto closing = settle(std::move(task));
        const Settled<std::optional<TimeSession>> closed = co_await std::move(closing);
        if (!guard)
            co_return RefreshOutcome::failed;
        if (!closed) {
            setErrorMessage(closed.errorText());
            co_return RefreshOutcome::failed;
        }
        // The session read above has been dealt with, so the store must be read afresh before
        // anything is applied.
        co_return RefreshOutcome::retry;
    }

    if (session && !isPlainAutomatic(*session)) {
        // The card's name is read before anything is applied, so a failed read leaves the model (and hasLoaded)
        // as it was.
        auto naming = settle(m_database.run(&CardRepository::card, session->cardID));
        const Settled<std::optional<Card>> card = co_await std::move(naming);
        if (!guard)
            co_return RefreshOutcome::failed;
        if (!card) {
            setErrorMessage(card.errorText());
            co_return RefreshOutcome::failed;
        }
        // Reading the card was a second wait, so m_writes is compared once more.
        if (m_writes != writesAtRead)
            co_return RefreshOutcome::retry;

        setOpenSession(session);
        m_hasLoaded = true;
        // A session left by another run is adopted: it ticks and counts as Focus, while reduce()
        // leaves the panel as it was.
        if (!openedHere)
            present(FocusPresentation::Event::sessionAdopted(*session));
        updateElapsed();
        startTicker();
        // A card that is not found gives no name, but the session is applied all the same.
        setFocusCardName(*card ? std::optional<QString>((*card)->name()) : std::nullopt);
        co_return RefreshOutcome::applied;
    }

    // No session, or automatic time that this run opened.
    setOpenSession(session);
    m_hasLoaded = true;
    // Plain automatic time stays in m_openSession but has no name, elapsed time or ticker.
    setFocusCardName(std::nullopt);
    setElapsed(0);
    cancelTicker();
    co_return RefreshOutcome::applied;
}

// Automatic sessions

QCoro::Task<bool> TimerModel::startAutomatic(Card card, QDateTime openAt) {
    // A model that is shut down opens nothing yet answers true; false means that the store call
    // failed or the guard ended the wait for the gate.
    if (m_isShutDown)
        co_return true;
    ++m_automaticStartsInFlight;
    const RequestGuard guard(this);
    auto gate = m_gate;
    auto lease = co_await gate->acquire();
    if (!guard)
        co_return false;
    // Tested again because shutDown() sets the flag before it queues for the gate, possibly while
    // this call was waiting.
    if (m_isShutDown) {
        lease.release();
        --m_automaticStartsInFlight;
        co_return true;
    }

    const auto startedHere = m_startedHereID;
    const auto vouched = m_vouchedAt;
    const QString cardID = card.id;
    // The job captures the database and plain values, not the model, which may be gone when it
    // runs.
    Database* database = &m_database;
    auto job = [database, cardID, openAt, startedHere, vouched](SQLiteConnection& connection) {
        auto session = inTransaction(connection, [&](SQLiteConnection& c) {
            return TimeSessionRepository::startSession(c, cardID, openAt, startedHere, vouched);
        });
        // Posted after inTransaction() has returned, so observers who read in response find the
        // finished change; with no session opened there is nothing to announce.
        if (session)
            database->postChange();
        return session;
    };
    auto opening = settle(m_database.run(std::move(job)));
    const Settled<std::optional<TimeSession>> opened = co_await std::move(opening);
    // The result is a local value, so it can still be reported without the model.
    if (!guard)
        co_return opened.succeeded();

    // The call can succeed without opening a session; the fields then stay as they are and the
    // caller still gets true.
    if (opened && *opened) {
        ++m_writes;
        m_pendingEnd.reset();
        // No event is presented, so a rating waiting for its answer stays on screen while
        // automatic time begins.
        setOpenSession(*opened);
        m_startedHereID = (*opened)->id;
        // Assigned outright, unlike in vouch(), because openAt may lie before the time vouched for
        // the previous session.
        m_vouchedAt = openAt;
    }
    lease.release();
    --m_automaticStartsInFlight;
    co_return opened.succeeded();
}

void TimerModel::vouch(const QDateTime& at) {
    // Moves only forwards: after 10:05, a late call with 10:03 changes nothing.
    if (!m_vouchedAt || *m_vouchedAt < at)
        m_vouchedAt = at;
}

QCoro::Task<bool> TimerModel::endAutomatic(QDateTime at, QString sessionID) {
    const RequestGuard guard(this);
    auto gate = m_gate;
    auto lease = co_await gate->acquire();
    if (!guard)
        co_return false;

    // Bound to one session id and to the automatic source, so a late call cannot end a session
    // opened since.
    auto task = endOpenSession(EndRequest{at, m_startedHereID, m_vouchedAt, std::nullopt, std::nullopt,
                                          TimeSession::Source::automatic, sessionID});
    auto ending = settle(std::move(task));
    const Settled<std::optional<TimeSession>> ended = co_await std::move(ending);
    if (!guard)
        co_return ended.succeeded();

    if (!ended) {
        // Kept so that shutDown() can hand this end time to the store along with its own request.
        m_pendingEnd = TimeSession::PendingEnd{sessionID, at};
    } else {
        // Success includes finding nothing to end, so the tests below compare with the id passed
        // in rather than with a returned session.
        ++m_writes;
        if (m_pendingEnd && m_pendingEnd->sessionID == sessionID)
            m_pendingEnd.reset();
        if (m_openSession && m_openSession->id == sessionID && m_openSession->source == TimeSession::Source::automatic)
            clearOpenSession();
    }
    lease.release();
    co_return ended.succeeded();
}

QCoro::Task<> TimerModel::shutDown(std::optional<QDateTime> at) {
    // All three are set before the wait, so a start already queued sees them when it gets the gate
    // and gives up. A start that is past that test finishes first, and its session is then ended
    // here.
    m_isShutDown = true;
    ++m_shutdownsBegun;
    ++m_shutdownsRunning;
    const QDateTime t = at.value_or(m_clock.now());
    const RequestGuard guard(this);
    auto gate = m_gate;
    auto lease = co_await gate->acquire();
    if (!guard)
        co_return;

    // Copied before the store call, because forgetCard() can clear m_openSession while it runs.
    const auto open = m_openSession;
    const auto pending = m_pendingEnd;
    auto task =
        endOpenSession(EndRequest{t, m_startedHereID, m_vouchedAt, pending, std::nullopt, std::nullopt, std::nullopt});
    auto ending = settle(std::move(task));
    // A failure is not shown: the process is about to sleep or quit; there is nobody to tell.
    const Settled<std::optional<TimeSession>> ended = co_await std::move(ending);
    if (!guard)
        co_return;

    if (ended) {
        ++m_writes;
        // If nothing was ended, nothing is open for the pending end to close; otherwise it is
        // dropped only when it names the ended session.
        if (!*ended || (m_pendingEnd && m_pendingEnd->sessionID == (*ended)->id))
            m_pendingEnd.reset();
    }
    // Done after a failed store call too, in which case m_pendingEnd is kept for a later attempt.
    if (open) {
        if (!isPlainAutomatic(*open))
            present(FocusPresentation::Event::sessionEndedSilently());
        clearOpenSession();
    }
    // Only a start requested from here on can go ahead; one requested earlier keeps the flag it
    // noted at that time.
    --m_shutdownsRunning;
    lease.release();
}

QCoro::Task<> TimerModel::stopIfRunning(QSet<QString> cardIDs) {
    const QDateTime t = m_clock.now();
    const RequestGuard guard(this);
    auto gate = m_gate;
    auto lease = co_await gate->acquire();
    if (!guard)
        co_return;
    // Tested after the wait, because the session that was open at the call may have been ended or
    // replaced by then.
    if (!m_openSession || !cardIDs.contains(m_openSession->cardID))
        co_return;
    // No rating is raised, and no source is given, so automatic time on these cards ends as well.
    auto finishing = finishSession(false, t, std::move(cardIDs), std::nullopt);
    co_await std::move(finishing);
}

void TimerModel::forgetCard(const QString& cardID) {
    // Works on the fields alone, without the gate or the store. Raising m_writes makes a refresh()
    // that is waiting for its read answer retry instead of bringing the card's session back.
    ++m_writes;
    bool hide = false;
    if (m_openSession && m_openSession->cardID == cardID) {
        // Has to be read before clearOpenSession() empties the session.
        hide = !isPlainAutomatic(*m_openSession);
        clearOpenSession();
    }
    if (m_justStopped && m_justStopped->cardID == cardID) {
        setJustStopped(std::nullopt);
        // This event hides the panel whatever it shows, so a card with both an open Focus and a
        // waiting rating needs no second one.
        present(FocusPresentation::Event::sessionEndedSilently());
    } else if (hide) {
        present(FocusPresentation::Event::sessionEndedSilently());
    }
}

} // namespace tolvan
