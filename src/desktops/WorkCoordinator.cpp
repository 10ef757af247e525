/*
 * Turns events into decisions that run one at a time and carries them out on the timer. ask
 * captures an event's card, pause and idle reading at once; enqueue posts the operation, which
 * waits for the gate. decideAndApply then makes sure the timer has loaded, obtains a WorkDecision
 * and hands it to apply, which opens or closes sessions. Focus starts go through the same queue,
 * so they don't interleave with a decision. After an await, the guard is tested before members are
 * touched again. Once an operation has run, updateLoop starts or stops the periodic check.
 */
#include "desktops/WorkCoordinator.h"

#include "base/Observable.h"
#include "base/PostedTask.h"
#include "base/RequestGuard.h"
#include "desktops/SpaceProviding.h"
#include "desktops/WorkspaceModel.h"
#include "desktops/WorkspaceTimingSettings.h"
#include "timing/TimerModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace tolvan {

using Event = WorkDecision::Event;
using Here = WorkDecision::Here;

WorkCoordinator::WorkCoordinator(TimerModel& timer, WorkspaceModel& workspaces, WorkspaceTimingSettings& settings,
                                 InputActivityReading& input, Pause sleep, CardLookup cardByID, QObject* parent)
    : QObject(parent)
    , m_timer(timer)
    , m_workspaces(workspaces)
    , m_settings(settings)
    , m_input(input)
    , m_sleep(std::move(sleep))
    , m_cardByID(std::move(cardByID))
    , m_gate(std::make_shared<AsyncGate>(QCoreApplication::instance())) {
    // Read without any signal, so that isPaused, here and timingStatus already have their answers
    // before the first resume.
    m_isPaused = m_settings.storedPaused();
    m_here = hereFor(m_workspaces.currentSpaceUUID());
    const QPointer<WorkCoordinator> self(this);
    m_workspaces.setOnDesktopChanged([self](const std::optional<QString>& spaceUUID) {
        if (self)
            self->desktopChanged(spaceUUID);
    });
    m_workspaces.setOnBindingsChanged([self] {
        if (self)
            self->bindingsChanged();
    });
    m_timer.setOnFocusEnded([self](const QDateTime& end) {
        if (self)
            self->focusEnded(end);
    });
}

// The loop and the hooks go first, so that neither can ask anything new while the waiting callers
// are let go.
WorkCoordinator::~WorkCoordinator() {
    cancelLoop();
    m_workspaces.setOnDesktopChanged({});
    m_workspaces.setOnBindingsChanged({});
    m_timer.setOnFocusEnded({});
    // Whoever waits for an operation that will not run now goes on (on a later turn).
    for (Completion<>& done : m_outstanding)
        done.finish();
}

const TimerModel& WorkCoordinator::timer() const {
    return m_timer;
}

const WorkspaceProviding& WorkCoordinator::workspaces() const {
    return m_workspaces;
}

// Asking

Here WorkCoordinator::hereFor(const std::optional<QString>& spaceUUID) const {
    // An unbound desktop, an absent lookup and a card that the lookup doesn't find all reach the
    // decision alike, as no card.
    std::optional<Card> card;
    if (spaceUUID) {
        if (const std::optional<QString> cardID = m_workspaces.cardBoundToSpace(*spaceUUID); cardID && m_cardByID)
            card = m_cardByID(*cardID);
    }
    return WorkDecision::here(m_workspaces.provider().isAvailable(), card);
}

std::optional<WorkDecision::OpenRow> WorkCoordinator::openRow() const {
    const std::optional<TimeSession>& session = m_timer.openSession();
    if (!session)
        return std::nullopt;
    WorkDecision::OpenRow row;
    row.sessionID = session->id;
    row.cardID = session->cardID;
    // An automatic session that has a target counts as Focus; only one without a target is an
    // automatic row.
    row.kind = session->source == TimeSession::Source::automatic && !session->targetSeconds
                   ? WorkDecision::OpenRow::Kind::automatic
                   : WorkDecision::OpenRow::Kind::focus;
    row.isOwned = m_timer.startedHereID() && *m_timer.startedHereID() == session->id;
    row.startedAt = session->startedAt;
    // The vouched time is passed on only for an automatic row that this timer started itself; for
    // other rows it stays absent.
    if (row.isOwned && row.isAutomatic())
        row.vouchedAt = m_timer.vouchedAt();
    return row;
}

WorkDecision::Situation WorkCoordinator::situation(const Here& here, bool paused) const {
    WorkDecision::Situation situation;
    situation.isPaused = paused;
    situation.here = here;
    situation.openRow = openRow();
    situation.isShutDown = m_timer.isShutDown();
    situation.pendingClose = m_pendingClose;
    situation.isOpenBlocked = m_isOpenBlocked;
    situation.reference = m_reference;
    return situation;
}

std::optional<WorkCoordinator::ReadWhenAsked> WorkCoordinator::readingWhenAsked(const Event& event,
                                                                                const Here& here) const {
    // No reading at all differs from a reading without a figure. The first means idle time plays
    // no part in this event; the second means it was asked for and could not be had, which
    // decideAndApply reports as unavailable.
    if (!m_timer.hasLoaded())
        return std::nullopt;
    if (!WorkDecision::mayUsePresence(situation(here, m_isPaused), event))
        return std::nullopt;
    return ReadWhenAsked(m_input.secondsSinceLastInput(), m_timer.now());
}

std::optional<Completion<>> WorkCoordinator::ask(Event event, std::optional<QString> spaceUUID) {
    if (!m_hasResumed)
        return std::nullopt;
    Asked asked;
    asked.here = hereFor(spaceUUID);
    asked.isPaused = m_isPaused;
    // Lets decideAndApply see whether another shutdown began while the event waited for its turn.
    asked.shutdowns = m_timer.shutdownsBegun();
    // Must come before the event is moved into asked on the next step.
    asked.reading = readingWhenAsked(event, asked.here);
    asked.event = std::move(event);
    return enqueue(
        [asked = std::move(asked)](WorkCoordinator& coordinator) { return coordinator.decideAndApply(asked); });
}

void WorkCoordinator::boardReloaded(QDateTime at, std::optional<QString> currentSpaceUUID) {
    ask(Event::boardReloaded(std::move(at)), std::move(currentSpaceUUID));
}

void WorkCoordinator::desktopChanged(const std::optional<QString>& spaceUUID) {
    // Uses the desktop the hook reported instead of asking for the current one, so that quick
    // changes in a row each keep their own desktop.
    ask(Event::desktopChanged(m_timer.now()), spaceUUID);
}

void WorkCoordinator::bindingsChanged() {
    ask(Event::bindingsChanged(m_timer.now()), m_workspaces.currentSpaceUUID());
}

void WorkCoordinator::focusEnded(const QDateTime& end) {
    ask(Event::focusEnded(end), m_workspaces.currentSpaceUUID());
}

QCoro::Task<> WorkCoordinator::resume() {
    // Refreshed before the coordinator goes live: on the first resume, a change reported during
    // this call is dropped by ask, and the resume event covers it.
    m_workspaces.refresh();
    m_hasResumed = true;
    const std::optional<Completion<>> decided = ask(Event::resumed(m_timer.now()), m_workspaces.currentSpaceUUID());
    if (decided)
        co_await *decided;
}

QCoro::Task<> WorkCoordinator::setPaused(bool paused) {
    m_settings.storePaused(paused);
    // Takes effect at once, ahead of the queue: operations already waiting combine it with the
    // pause they captured. Before the first resume the pause is still stored and set, though no
    // event is queued.
    setIsPaused(paused);
    const std::optional<Completion<>> decided =
        ask(Event::pauseChanged(m_timer.now()), m_workspaces.currentSpaceUUID());
    if (decided)
        co_await *decided;
}

void WorkCoordinator::check() {
    m_workspaces.refresh();
    const QDateTime now = m_timer.now();
    // Without an earlier check the two times are equal, so the elapsed time is 0 and no gap is
    // passed.
    const QDateTime previous = m_lastCheck.value_or(now);
    const double elapsed = static_cast<double>(previous.msecsTo(now)) / 1000.0;
    m_lastCheck = now;
    std::optional<double> gap;
    // Checks about 15 seconds apart pass no gap. If the last one was at 12:00:00 and this one
    // comes at 12:10:00, the gap is 600; a clock set back gives a negative gap, which is passed on
    // too.
    if (elapsed < 0 || elapsed > ordinaryCheckGapSeconds)
        gap = elapsed;
    // Stays true until decideAndApply has dealt with the check, and the loop skips its turns
    // meanwhile. It becomes false at once if ask queued nothing.
    m_isCheckPending = ask(Event::check(now, gap), m_workspaces.currentSpaceUUID()).has_value();
}

// The queue

Completion<> WorkCoordinator::afterQueued() {
    // The gate serves operations in order, so an empty one finishes only after those queued before
    // it.
    return enqueue([](WorkCoordinator&) -> QCoro::Task<> { co_return; });
}

Completion<> WorkCoordinator::enqueue(Operation operation) {
    // Bound to the application object because waiters must still be let go when the coordinator
    // itself is going.
    Completion<> done(QCoreApplication::instance());
    // Finished ones are dropped as new ones come, so the list holds only what is queued.
    std::erase_if(m_outstanding, [](const Completion<>& c) { return c.isDone(); });
    m_outstanding.push_back(done);
    postTask(this, [self = QPointer<WorkCoordinator>(this), gate = m_gate, operation = std::move(operation), done] {
        return runQueued(self, gate, operation, done);
    });
    return done;
}

// Static, with its arguments held by value, because the coordinator may be destroyed while this is
// suspended. The gate and the operation's captures then live on in this coroutine's frame.
QCoro::Task<> WorkCoordinator::runQueued(QPointer<WorkCoordinator> self, std::shared_ptr<AsyncGate> gate,
                                         Operation operation, Completion<> done) {
    AsyncGate::Lease lease = co_await gate->acquire();
    // If the coordinator went during the wait for the gate, the operation is skipped, but the
    // lease is still released and the completion finished.
    if (self) {
        auto running = operation(*self);
        co_await std::move(running);
    }
    // Tested again because the coordinator may also have gone while the operation ran.
    if (self)
        self->updateLoop();
    lease.release();
    done.finish();
}

// Deciding and applying

QCoro::Task<> WorkCoordinator::decideAndApply(Asked asked) {
    const RequestGuard guard(this);
    // Lifts the shutdown only if no other began since the resume was asked. With a count of 2 when
    // asked and 3 now, the timer stays shut down.
    if (asked.event.kind == Event::Kind::resumed && m_timer.shutdownsBegun() == asked.shutdowns)
        m_timer.setShutDown(false);
    // Refreshes again as long as an outcome other than failure leaves the timer unloaded. After a
    // failure the event passes without a decision.
    while (!m_timer.hasLoaded()) {
        auto refreshing = m_timer.refresh();
        const RefreshOutcome outcome = co_await std::move(refreshing);
        if (!guard)
            co_return;
        if (outcome == RefreshOutcome::failed)
            break;
    }
    if (m_timer.hasLoaded()) {
        // A pause on either side counts. An event asked before a pause must not open anything
        // after it, and one asked during a pause stays paused even if the pause has been lifted
        // since.
        const bool paused = asked.isPaused || m_isPaused;
        // A block left by a failed opening is lifted by lifting the pause and by most other
        // events, but not by a check or by display sleep. Otherwise each periodic check would try
        // the failed opening again.
        const bool clearsBlock =
            asked.event.kind == Event::Kind::pauseChanged
                ? !paused
                : asked.event.kind != Event::Kind::check && asked.event.kind != Event::Kind::displaysSlept;
        if (clearsBlock)
            setOpenBlocked(false);
        // Built after the block may have been lifted, since it copies that flag. The card state
        // dates from the asking, while the open row and the pending close are those of this
        // moment.
        const WorkDecision::Situation now = situation(asked.here, paused);
        setHere(asked.here);

        std::optional<WorkDecision::Presence> presence;
        if (asked.reading) {
            bool asksPresence = false;
            // A trial run whose result is dropped: it only finds out whether the decision wants
            // the presence. If it doesn't, the input-unavailable flag keeps its value instead of
            // changing over a reading nobody used.
            WorkDecision::decide(now, asked.event, [&asksPresence]() -> std::optional<WorkDecision::Presence> {
                asksPresence = true;
                return std::nullopt;
            });
            if (asksPresence) {
                const ReadWhenAsked& reading = *asked.reading;
                WorkDecision::Presence built;
                built.readAt = reading.readAt;
                const std::optional<double> figure = reading.figure;
                if (!figure || !std::isfinite(*figure) || *figure < 0) {
                    built.answer = WorkDecision::Presence::Answer::unavailable();
                } else {
                    // A figure of 90 read at 12:00:00 puts the last input at 11:58:30. From
                    // awaySeconds upwards the user is away; below that, the answer also tells
                    // whether this input is newer than the reference, which holds as well when
                    // there is no reference.
                    const QDateTime lastInput = reading.readAt.addMSecs(-std::llround(*figure * 1000.0));
                    if (*figure >= WorkDecision::awaySeconds)
                        built.answer = WorkDecision::Presence::Answer::away(lastInput);
                    else
                        built.answer = WorkDecision::Presence::Answer::present(lastInput, !m_reference ||
                                                                                              lastInput > *m_reference);
                }
                setInputUnavailable(built.answer.kind == WorkDecision::Presence::Answer::Kind::unavailable);
                presence = built;
            }
        }
        const WorkDecision decision = WorkDecision::decide(now, asked.event, [&presence] { return presence; });
        // The row from before the action goes along, because a swap whose opening fails must still
        // know which session to close.
        auto applying = apply(decision, now.openRow);
        co_await std::move(applying);
        if (!guard)
            co_return;
    }
    // Reached even when the timer could not be loaded, so that one failed refresh doesn't stop
    // later checks.
    if (asked.event.isCheck())
        m_isCheckPending = false;
}

QCoro::Task<> WorkCoordinator::apply(WorkDecision decision, std::optional<WorkDecision::OpenRow> row) {
    const RequestGuard guard(this);
    if (decision.vouch)
        m_timer.vouch(*decision.vouch);
    // A new reference is set before the action, whatever comes of it. Clearing it waits below
    // until a session has really opened, so a failed opening keeps the old one.
    if (decision.reference.kind == WorkDecision::Reference::Kind::set)
        m_reference = decision.reference.date;
    const WorkDecision::Action& action = decision.action;
    switch (action.kind) {
    case WorkDecision::Action::Kind::open:
    case WorkDecision::Action::Kind::swap: {
        auto opening = openAutomatic(action.cardID, action.at);
        const OpenOutcome outcome = co_await std::move(opening);
        if (!guard)
            co_return;
        const bool swap = action.kind == WorkDecision::Action::Kind::swap;
        switch (outcome) {
        case OpenOutcome::opened:
            if (decision.reference.kind == WorkDecision::Reference::Kind::clear)
                m_reference.reset();
            break;
        case OpenOutcome::notOpened:
        case OpenOutcome::failed:
            // The old row is closed here only when the new one did not open, so that time does not
            // go on counting for the card that was left.
            if (swap && row) {
                auto closing = closeAutomatic(row->sessionID, action.at);
                co_await std::move(closing);
                if (!guard)
                    co_return;
            }
            // Only a failure of the timer blocks further openings; a missing card or a different
            // open session does not.
            if (outcome == OpenOutcome::failed)
                setOpenBlocked(true);
            break;
        }
        break;
    }
    case WorkDecision::Action::Kind::close:
    case WorkDecision::Action::Kind::retry: {
        auto closing = closeAutomatic(action.sessionID, action.at);
        co_await std::move(closing);
        break;
    }
    case WorkDecision::Action::Kind::nothing:
        break;
    }
}

QCoro::Task<WorkCoordinator::OpenOutcome> WorkCoordinator::openAutomatic(QString cardID, QDateTime at) {
    // Looked up afresh, since the decision carries only the card's ID and the lookup may no longer
    // find it.
    const std::optional<Card> card = m_cardByID ? m_cardByID(cardID) : std::nullopt;
    if (!card)
        co_return OpenOutcome::notOpened;
    const RequestGuard guard(this);
    auto starting = m_timer.startAutomatic(*card, std::move(at));
    const bool started = co_await std::move(starting);
    if (!guard)
        co_return OpenOutcome::notOpened;
    if (!started)
        co_return OpenOutcome::failed;
    const std::optional<TimeSession>& session = m_timer.openSession();
    // A successful start is not enough: the session now open must be this card's automatic one
    // without a target, or the outcome is notOpened.
    const bool opened = session && session->cardID == cardID && session->source == TimeSession::Source::automatic &&
                        !session->targetSeconds;
    co_return opened ? OpenOutcome::opened : OpenOutcome::notOpened;
}

QCoro::Task<> WorkCoordinator::closeAutomatic(QString sessionID, QDateTime at) {
    const RequestGuard guard(this);
    auto ending = m_timer.endAutomatic(at, sessionID);
    const bool ended = co_await std::move(ending);
    if (!guard)
        co_return;
    // A failed close is remembered with its own end time. If it was due at 12:00 and startFocusNow
    // repeats it at 12:05, the session is still asked to end at 12:00. A success clears whatever
    // close was pending.
    if (ended)
        setPendingClose(std::nullopt);
    else
        setPendingClose(WorkDecision::PendingClose{std::move(sessionID), std::move(at)});
}

// Focus

QCoro::Task<> WorkCoordinator::startFocus(Card card, qint64 targetSeconds, bool useStoredTarget) {
    return startFocus(std::move(card), useStoredTarget ? std::nullopt : std::optional<qint64>(targetSeconds));
}

QCoro::Task<> WorkCoordinator::startFocus(Card card, std::optional<qint64> targetSeconds) {
    const Completion<> started = enqueue([card = std::move(card), targetSeconds](WorkCoordinator& coordinator) {
        return coordinator.startFocusNow(card, targetSeconds);
    });
    co_await started;
}

QCoro::Task<> WorkCoordinator::startFocusNow(Card card, std::optional<qint64> targetSeconds) {
    const RequestGuard guard(this);
    if (m_pendingClose) {
        // Copied, because closeAutomatic rewrites m_pendingClose while its result is awaited. The
        // Focus start goes on even if this close fails again.
        const WorkDecision::PendingClose owed = *m_pendingClose;
        auto closing = closeAutomatic(owed.sessionID, owed.end);
        co_await std::move(closing);
        if (!guard)
            co_return;
    }
    // Focus asked for a card that the timer already runs changes nothing, so its target is not
    // replaced.
    if (m_timer.isRunning(card.id))
        co_return;
    auto starting = m_timer.start(card, targetSeconds);
    co_await std::move(starting);
    if (!guard)
        co_return;
    // Only a start that took hold drops the reference and the pending close; otherwise both stay
    // for later events.
    if (m_timer.isRunning(card.id)) {
        m_reference.reset();
        setPendingClose(std::nullopt);
    }
}

// The check loop

bool WorkCoordinator::needsCheck() const {
    if (!m_hasResumed)
        return false;
    // Comes before the pause and Focus tests, so an owed close keeps the loop going even while
    // neither would let new time be recorded.
    if (m_pendingClose)
        return true;
    if (m_isPaused || m_timer.focusSession())
        return false;
    if (m_workspaces.boundSpaceByCard().isEmpty())
        return false;
    return m_workspaces.provider().isAvailable();
}

void WorkCoordinator::updateLoop() {
    if (!needsCheck()) {
        cancelLoop();
        return;
    }
    if (m_loop.isRunning())
        return;
    // Counts from the start of the loop. Had the loop been off for an hour, the first check would
    // otherwise report a gap of over 3600 seconds.
    m_lastCheck = m_timer.now();
    // Begins with its pause, so starting it here runs nothing of the loop now.
    m_loop.start(this, m_sleep, checkInterval, [this] {
        // A skipped turn leaves m_lastCheck alone, so the next check measures the whole stretch:
        // after two skipped turns it sees about 45 seconds and passes them as a gap.
        if (!m_isCheckPending)
            check();
    });
}

void WorkCoordinator::cancelLoop() {
    m_loop.stop();
}

// Status

int WorkCoordinator::timingStatus() const {
    // The first matching case wins, so the order ranks the codes: Focus during a pause gives 4,
    // not 2. A row whose close is pending counts as closed already.
    std::optional<WorkDecision::OpenRow> row = openRow();
    if (row && m_pendingClose && row->sessionID == m_pendingClose->sessionID)
        row.reset();
    using Reason = WorkDecision::NothingEligible;
    if (m_here == Here::nothingEligible(Reason::unavailable))
        return 3;
    if (row && !row->isAutomatic())
        return 4;
    if (m_isPaused)
        return 2;
    // A missing or finished card decides the status only when no row is open; with one open, the
    // later cases apply.
    if (!row && m_here == Here::nothingEligible(Reason::noCard))
        return 0;
    if (!row && m_here == Here::nothingEligible(Reason::finishedCard))
        return 1;
    if (m_isOpenBlocked)
        return 7;
    if (m_isInputUnavailable)
        return 8;
    if (row && row->isAutomatic())
        return 5;
    return 6;
}

// Observable properties

void WorkCoordinator::setPendingClose(std::optional<WorkDecision::PendingClose> pendingClose) {
    // Goes through updateProperty because a signal belongs to it; m_reference, m_lastCheck and
    // m_isCheckPending have none and are written directly.
    updateProperty(this, m_pendingClose, std::move(pendingClose), &WorkCoordinator::pendingCloseChanged);
}

void WorkCoordinator::setIsPaused(bool paused) {
    if (updateProperty(this, m_isPaused, paused, &WorkCoordinator::isPausedChanged))
        emit m_changes.changed();
}

void WorkCoordinator::setOpenBlocked(bool blocked) {
    updateProperty(this, m_isOpenBlocked, blocked, &WorkCoordinator::isOpenBlockedChanged);
}

void WorkCoordinator::setInputUnavailable(bool unavailable) {
    updateProperty(this, m_isInputUnavailable, unavailable, &WorkCoordinator::isInputUnavailableChanged);
}

void WorkCoordinator::setHere(Here here) {
    updateProperty(this, m_here, std::move(here), &WorkCoordinator::hereChanged);
}

} // namespace tolvan
