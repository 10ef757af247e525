/*
 * Decides what happens to automatic time sessions when an event arrives, working only from the
 * values passed in. Control enters through decide, which settles an owed close first, then the
 * case of no open session, then sessions that are left alone or ended outright. What remains is an
 * owned automatic session, handled by decideOnOwnCard or decideAwayFromCard. Presence is asked for
 * at most once on a path, after the tests that can settle the answer without it. baseReference
 * supplies the default change to the reference time, which some paths replace, for instance when a
 * session opens.
 */
#include "desktops/WorkDecision.h"

#include <cmath>

namespace tolvan {

namespace {

using Kind = WorkDecision::Event::Kind;
using Answer = WorkDecision::Presence::Answer;

double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to) / 1000.0;
}

bool hasGap(const WorkDecision::Event& event) {
    return event.isCheck() && event.gap.has_value();
}

WorkDecision result(WorkDecision::Action action, WorkDecision::Reference reference) {
    return WorkDecision{std::move(action), std::move(reference), std::nullopt};
}

// The core: an owned automatic session on the card of the current desktop.
WorkDecision decideOnOwnCard(const WorkDecision::Situation& situation, const WorkDecision::Event& event,
                             const WorkDecision::PresenceSource& presence) {
    const WorkDecision::OpenRow& row = *situation.openRow;
    const QDateTime& at = event.at;
    const WorkDecision::Reference base = WorkDecision::baseReference(event);
    const auto closeAt = [&](const QDateTime& end) { return WorkDecision::Action::close(row.sessionID, end); };
    const auto clamped = [&](const Answer& answer) { return WorkDecision::clamp(answer.lastInput, row, at); };

    switch (event.kind) {
    case Kind::check: {
        // An unusual gap such as 300 or -5 seconds ends the session before presence is asked. The
        // gap has a value here, so base already sets the reference time to the event.
        if (!WorkDecision::isOrdinaryGap(event.gap))
            return result(closeAt(at), base); // C5
        const std::optional<WorkDecision::Presence> p = presence();
        // A missing reading and an unreadable idle time are treated alike. The branches that
        // dereference p are therefore reached only when it holds a value.
        const Answer::Kind answer = p ? p->answer.kind : Answer::Kind::unavailable;
        if (answer == Answer::Kind::present) // C1
            return WorkDecision{WorkDecision::Action::nothing(), base, clamped(p->answer)};
        // With a start at 10:00, a check at 10:20 and the last input at 10:14, the session ends at
        // 10:14 and the six idle minutes are not counted. The reference time becomes 10:20, even
        // if the check had no gap.
        if (answer == Answer::Kind::away) // C2
            return result(closeAt(clamped(p->answer)), WorkDecision::Reference::set(at));
        // A vouch at 10:00:00 still carries a check at 10:04:59 (299 s) but not one at 10:05:00.
        // This branch returns no new vouch, so repeated unreadable checks cannot stretch the
        // limit.
        if (row.vouchedAt && secondsBetween(*row.vouchedAt, at) < WorkDecision::awaySeconds) // C3
            return result(WorkDecision::Action::nothing(), base);
        return result(closeAt(at), WorkDecision::Reference::set(at)); // C4
    }
    case Kind::displaysSlept: {
        const std::optional<WorkDecision::Presence> p = presence();
        // Present and away give the same result: the session ends at the last input, because
        // sleeping displays end it in either case.
        if (p && p->answer.kind != Answer::Kind::unavailable) // C6
            return result(closeAt(clamped(p->answer)), base);
        return result(closeAt(at), base); // C7
    }
    case Kind::resumed: // C8
        return result(closeAt(at), base);
    default: // C9
        return result(WorkDecision::Action::nothing(), base);
    }
}

// An owned automatic session while the current desktop has another card, or none.
WorkDecision decideAwayFromCard(const WorkDecision::Situation& situation, const WorkDecision::Event& event,
                                const WorkDecision::PresenceSource& presence) {
    const WorkDecision::OpenRow& row = *situation.openRow;
    const QDateTime& at = event.at;
    const WorkDecision::Reference base = WorkDecision::baseReference(event);
    // Without an eligible card or a sign of activity there is nothing to swap to, so the session
    // ends at the event and presence is not asked.
    if (!situation.here.isEligible() || !WorkDecision::countsAsActivity(event)) // 6e
        return result(WorkDecision::Action::close(row.sessionID, at), base);

    const std::optional<WorkDecision::Presence> p = presence();
    if (!p || p->answer.kind == Answer::Kind::unavailable) // 6d
        return result(WorkDecision::Action::close(row.sessionID, at), base);
    const QDateTime lastInput = WorkDecision::clamp(p->answer.lastInput, row, at);
    if (p->answer.kind == Answer::Kind::away) // 6c
        return result(WorkDecision::Action::close(row.sessionID, lastInput), WorkDecision::Reference::set(p->readAt));
    // A check with a gap of 45 seconds gets this far, because countsAsActivity accepts it, but
    // canOpen turns down a check with any gap. The session is then closed by 6b instead of
    // swapped.
    if (p->answer.resumed && WorkDecision::canOpen(situation, event)) // 6a
        return result(WorkDecision::Action::swap(*situation.here.eligibleCardID, at), WorkDecision::Reference::clear());
    return result(WorkDecision::Action::close(row.sessionID, lastInput), base); // 6b
}

} // namespace

WorkDecision::Here WorkDecision::here(bool isAvailable, const std::optional<Card>& card) {
    if (!isAvailable)
        return Here::nothingEligible(NothingEligible::unavailable);
    if (!card)
        return Here::nothingEligible(NothingEligible::noCard);
    if (card->status == CardStatus::complete || card->archivedAt.has_value())
        return Here::nothingEligible(NothingEligible::finishedCard);
    return Here::eligible(card->id);
}

bool WorkDecision::isOrdinaryGap(const std::optional<double>& gap) {
    if (!gap)
        return true;
    // The finite test rejects NaN and infinities. A gap of 299.9 passes, while 300 and -1 do not.
    return std::isfinite(*gap) && *gap >= 0 && *gap < awaySeconds;
}

WorkDecision::Reference WorkDecision::baseReference(const Event& event) {
    if (event.kind == Kind::displaysSlept || event.kind == Kind::resumed || hasGap(event))
        return Reference::set(event.at);
    return Reference::keep();
}

bool WorkDecision::countsAsActivity(const Event& event) {
    if (event.kind == Kind::desktopChanged || event.kind == Kind::bindingsChanged)
        return true;
    return event.isCheck() && isOrdinaryGap(event.gap);
}

bool WorkDecision::canOpen(const Situation& situation, const Event& event) {
    // These are the events for which baseReference moves the reference time to the event itself,
    // so opening on them would skip the wait for new input.
    if (event.kind == Kind::displaysSlept || event.kind == Kind::resumed || hasGap(event))
        return false;
    if (situation.isShutDown)
        return false;
    // A failed open holds back only the periodic checks; a desktop or binding change may still try
    // again.
    if (situation.isOpenBlocked && event.isCheck())
        return false;
    if (!situation.reference)
        return true;
    // An event at exactly the reference time may open; only an earlier one may not.
    return !(event.at < *situation.reference);
}

QDateTime WorkDecision::clamp(const QDateTime& lastInput, const OpenRow& row, const QDateTime& at) {
    // For a session started at 10:00 and an event at 10:20, input at 9:50 becomes 10:00 and input
    // at 10:25 becomes 10:20. The event's limit is applied last, so it wins if the two bounds
    // conflict.
    const QDateTime notBeforeStart = lastInput < row.startedAt ? row.startedAt : lastInput;
    return at < notBeforeStart ? at : notBeforeStart;
}

WorkDecision WorkDecision::decide(const Situation& situation, const Event& event, const PresenceSource& presence) {
    const Reference base = baseReference(event);
    // An owed close comes before everything else, even a pause, so no session is opened while it
    // is outstanding. The retry uses the stored end, not the time of this event.
    if (situation.pendingClose) // 1
        return result(Action::retry(situation.pendingClose->sessionID, situation.pendingClose->end), base);

    if (!situation.openRow) {
        if (situation.isPaused || !situation.here.isEligible() || !canOpen(situation, event)) // 2c
            return result(Action::nothing(), base);
        const std::optional<Presence> p = presence();
        // Being present is not enough: input from before the reference time leaves resumed false,
        // and nothing opens.
        if (p && p->answer.kind == Presence::Answer::Kind::present && p->answer.resumed) // 2a
            return result(Action::open(*situation.here.eligibleCardID, event.at), Reference::clear());
        return result(Action::nothing(), base); // 2b
    }

    const OpenRow& row = *situation.openRow;
    if (!row.isAutomatic()) // 3
        return result(Action::nothing(), base);
    // Neither a paused state nor a session from another run needs a presence reading; the close
    // takes the event's time.
    if (situation.isPaused || !row.isOwned) // 4
        return result(Action::close(row.sessionID, event.at), base);
    if (situation.here.isEligible(row.cardID)) // 5
        return decideOnOwnCard(situation, event, presence);
    return decideAwayFromCard(situation, event, presence); // 6
}

WorkDecision WorkDecision::decide(const Input& input) {
    // The stored reading is wrapped as a source, so both overloads run through the same rules.
    const std::optional<Presence> presence = input.presence;
    return decide(input.situation, input.event, [presence] { return presence; });
}

bool WorkDecision::mayUsePresence(const Situation& situation, const Event& event) {
    if (situation.isPaused)
        return false;
    if (situation.openRow && !situation.openRow->isAutomatic())
        return false;
    if (situation.isShutDown || situation.pendingClose || !situation.here.isEligible())
        return false;
    // With opening blocked, a check can need presence only for a session that is already open.
    if (event.isCheck() && situation.isOpenBlocked)
        return situation.openRow.has_value();
    return true;
}

} // namespace tolvan
