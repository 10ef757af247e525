#pragma once

#include "store/Card.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tolvan {

// The rule book of automatic on-desktop time: from a snapshot of the timing state, one event and a way to learn
// whether the user is at the machine, what to do with the time sessions and with the reference time. Pure: it reads
// no clock, no database, no defaults and no input device, and holds no state.
//
// The reference time is the point after which the user must have touched keyboard or pointer before an automatic
// session may open: it moves to the event's time when the machine resumes, the displays sleep or a check comes
// after an unusual gap, and it is cleared once an automatic session has opened.
struct WorkDecision {
    // Idle time from which the user counts as away; the check gap from which a check is unusual; the longest time
    // a vouch keeps an open session alive when presence cannot be read.
    static constexpr double awaySeconds = 300;

    struct Event {
        enum class Kind {
            desktopChanged,
            bindingsChanged,
            boardReloaded,
            focusEnded,
            check,
            displaysSlept,
            resumed,
            pauseChanged
        };
        Kind kind = Kind::check;
        QDateTime at;
        // Only for a check: absent when the time since the previous check was between 0 and 30 seconds inclusive,
        // otherwise that time in seconds (negative when the clock went back).
        std::optional<double> gap;

        static Event desktopChanged(QDateTime at) { return {Kind::desktopChanged, std::move(at), {}}; }
        static Event bindingsChanged(QDateTime at) { return {Kind::bindingsChanged, std::move(at), {}}; }
        static Event boardReloaded(QDateTime at) { return {Kind::boardReloaded, std::move(at), {}}; }
        static Event focusEnded(QDateTime at) { return {Kind::focusEnded, std::move(at), {}}; }
        static Event check(QDateTime at, std::optional<double> gap) { return {Kind::check, std::move(at), gap}; }
        static Event displaysSlept(QDateTime at) { return {Kind::displaysSlept, std::move(at), {}}; }
        static Event resumed(QDateTime at) { return {Kind::resumed, std::move(at), {}}; }
        static Event pauseChanged(QDateTime at) { return {Kind::pauseChanged, std::move(at), {}}; }

        bool isCheck() const { return kind == Kind::check; }
        bool operator==(const Event&) const = default;
    };

    enum class NothingEligible { noCard, finishedCard, unavailable };

    // Whether the current desktop has a card that can collect on-desktop time, or why not.
    struct Here {
        std::optional<QString> eligibleCardID;
        NothingEligible reason = NothingEligible::noCard;

        static Here eligible(QString cardID) { return {std::move(cardID), NothingEligible::noCard}; }
        static Here nothingEligible(NothingEligible reason) { return {std::nullopt, reason}; }

        bool isEligible() const { return eligibleCardID.has_value(); }
        bool isEligible(const QString& cardID) const { return eligibleCardID == cardID; }
        bool operator==(const Here&) const = default;
    };

    struct OpenRow {
        // automatic: a session of automatic source without a target length; focus: every other open session.
        enum class Kind { focus, automatic };
        QString sessionID;
        QString cardID;
        Kind kind = Kind::focus;
        // Opened by this run of the program.
        bool isOwned = false;
        QDateTime startedAt;
        // The latest time the user was vouched present for it; only for an owned automatic row.
        std::optional<QDateTime> vouchedAt;

        bool isAutomatic() const { return kind == Kind::automatic; }
        bool operator==(const OpenRow&) const = default;
    };

    // A close of an automatic session that failed and is owed a retry.
    struct PendingClose {
        QString sessionID;
        QDateTime end;

        bool operator==(const PendingClose&) const = default;
    };

    struct Situation {
        bool isPaused = false;
        Here here = Here::nothingEligible(NothingEligible::noCard);
        std::optional<OpenRow> openRow;
        // The Focus timer is shut down for sleep or quit and must not open sessions.
        bool isShutDown = false;
        std::optional<PendingClose> pendingClose;
        // The last attempt to open an automatic session failed.
        bool isOpenBlocked = false;
        std::optional<QDateTime> reference;

        bool operator==(const Situation&) const = default;
    };

    struct Presence {
        struct Answer {
            // present: the last input was less than 300 s before the reading; away: 300 s or more; unavailable:
            // the idle time could not be read.
            enum class Kind { present, away, unavailable };
            Kind kind = Kind::unavailable;
            QDateTime lastInput;
            // For present: the input came after the reference time (always true without a reference time).
            bool resumed = false;

            static Answer present(QDateTime lastInput, bool resumed) {
                return {Kind::present, std::move(lastInput), resumed};
            }
            static Answer away(QDateTime lastInput) { return {Kind::away, std::move(lastInput), false}; }
            static Answer unavailable() { return {Kind::unavailable, {}, false}; }

            bool operator==(const Answer&) const = default;
        };
        Answer answer;
        // When the idle time was read.
        QDateTime readAt;

        bool operator==(const Presence&) const = default;
    };

    // A source of presence; called at most once per decision, and only where the rules need it.
    using PresenceSource = std::function<std::optional<Presence>()>;

    // The three things one decision takes, kept together by the coordinator.
    struct Input {
        Situation situation;
        Event event;
        std::optional<Presence> presence;

        bool operator==(const Input&) const = default;
    };

    struct Action {
        // open: an automatic session for the card from at; close: end that automatic session at at; swap: open
        // one for another card at at while the open automatic session ends then; retry: repeat a failed close with
        // the end it asked for.
        enum class Kind { nothing, open, close, swap, retry };
        Kind kind = Kind::nothing;
        QString cardID;
        QString sessionID;
        QDateTime at;

        static Action nothing() { return {}; }
        static Action open(QString cardID, QDateTime at) { return {Kind::open, std::move(cardID), {}, std::move(at)}; }
        static Action close(QString sessionID, QDateTime at) {
            return {Kind::close, {}, std::move(sessionID), std::move(at)};
        }
        static Action swap(QString cardID, QDateTime at) { return {Kind::swap, std::move(cardID), {}, std::move(at)}; }
        static Action retry(QString sessionID, QDateTime at) {
            return {Kind::retry, {}, std::move(sessionID), std::move(at)};
        }

        bool operator==(const Action&) const = default;
    };

    struct Reference {
        // set: make the reference time this date; keep: leave it; clear: remove it once an open has succeeded.
        enum class Kind { keep, set, clear };
        Kind kind = Kind::keep;
        QDateTime date;

        static Reference keep() { return {}; }
        static Reference set(QDateTime date) { return {Kind::set, std::move(date)}; }
        static Reference clear() { return {Kind::clear, {}}; }

        bool operator==(const Reference&) const = default;
    };

    Action action;
    Reference reference;
    // Set only when the decision has just confirmed that the user was present at that time on the card of the open
    // automatic session.
    std::optional<QDateTime> vouch;

    bool operator==(const WorkDecision&) const = default;

    // Whether the card bound to a desktop can collect on-desktop time: never a complete or an archived card.
    static Here here(bool isAvailable, const std::optional<Card>& card);

    // What to do about the event.
    static WorkDecision decide(const Situation& situation, const Event& event, const PresenceSource& presence);
    static WorkDecision decide(const Input& input);

    // Whether the decision for the event could ask presence: a cheap test made when the event arrives, so that the
    // idle time is read only then.
    static bool mayUsePresence(const Situation& situation, const Event& event);

    // Absent, or finite with 0 <= gap < 300.
    static bool isOrdinaryGap(const std::optional<double>& gap);
    // set(at) for displaysSlept, resumed and a check with a gap; keep otherwise.
    static Reference baseReference(const Event& event);
    // A desktop change, a binding change, or a check with an ordinary gap.
    static bool countsAsActivity(const Event& event);
    static bool canOpen(const Situation& situation, const Event& event);
    // The last input moved into [row start, at], so that a close after inactivity is never before the session's
    // start and never after the event.
    static QDateTime clamp(const QDateTime& lastInput, const OpenRow& row, const QDateTime& at);
};

} // namespace tolvan
