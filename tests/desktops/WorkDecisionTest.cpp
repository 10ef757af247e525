/*
 * Checks how a work session is opened, closed, swapped or left alone by feeding one situation and
 * one event at a time to the static functions of WorkDecision. Most of the checking runs through a
 * table: rows() builds inputs with the small helpers above it, and two parameterised tests run
 * each row, once with a callback that counts presence readings and once with the reading handed
 * over beforehand. The remaining tests pin the building blocks on their own: gap limits, the
 * reference an event sets, clamping, eligibility and whether presence may be used. Times are
 * seconds on one shared scale, so expected ends can be compared by eye.
 */
#include "desktops/WorkDecision.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace tolvan {

// Readable failures.
void PrintTo(const WorkDecision& d, std::ostream* os) {
    // Both arrays are indexed by the numeric value of a kind, so their order has to follow the
    // enumerators. A new kind needs a new word here, or a failing test would read past the end
    // while printing.
    static const char* actions[] = {"nothing", "open", "close", "swap", "retry"};
    static const char* references[] = {"keep", "set", "clear"};
    *os << actions[static_cast<int>(d.action.kind)] << "(" << d.action.cardID.toStdString()
        << d.action.sessionID.toStdString() << " " << d.action.at.toString(Qt::ISODateWithMs).toStdString() << ") "
        << references[static_cast<int>(d.reference.kind)] << "("
        << d.reference.date.toString(Qt::ISODateWithMs).toStdString() << ") vouch "
        << (d.vouch ? d.vouch->toString(Qt::ISODateWithMs).toStdString() : std::string("none"));
}

namespace {

using Event = WorkDecision::Event;
using Here = WorkDecision::Here;
using NothingEligible = WorkDecision::NothingEligible;
using OpenRow = WorkDecision::OpenRow;
using Situation = WorkDecision::Situation;
using Presence = WorkDecision::Presence;
using Answer = WorkDecision::Presence::Answer;
using Action = WorkDecision::Action;
using Reference = WorkDecision::Reference;

// Seconds after a fixed origin; the events of the table happen at T(1000), the open session started at T(100).
QDateTime T(double seconds) {
    // Rounding to whole milliseconds keeps fractions such as 0.5 s exact instead of cutting them
    // off. T(1000) gives 1'700'001'000'000 ms, in UTC, so the local time zone plays no part.
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + static_cast<qint64>(std::llround(seconds * 1000)),
                                          Qt::UTC);
}
const double at = 1000;

// Session S on card A, started at T(100). By default it is owned and has never been vouched for;
// rules 4, c3 and c4 vary just these two arguments.
OpenRow automaticRow(bool owned = true, std::optional<QDateTime> vouchedAt = std::nullopt) {
    return OpenRow{QStringLiteral("S"), QStringLiteral("A"), OpenRow::Kind::automatic, owned, T(100), vouchedAt};
}
OpenRow focusRow() {
    return OpenRow{QStringLiteral("F"), QStringLiteral("A"), OpenRow::Kind::focus, true, T(100), std::nullopt};
}

// Sets only the desktop side and the open row. Everything else keeps the defaults of Situation,
// and a row that needs a flag, a reference or a pending close changes it afterwards.
Situation situation(Here here, std::optional<OpenRow> row = std::nullopt) {
    Situation s;
    s.here = std::move(here);
    s.openRow = std::move(row);
    return s;
}
const Here onA = Here::eligible(QStringLiteral("A"));
const Here onB = Here::eligible(QStringLiteral("B"));
const Here noCard = Here::nothingEligible(NothingEligible::noCard);
const Here unavailable = Here::nothingEligible(NothingEligible::unavailable);

// The reading is taken at the event time, while the last input may lie before the session start or
// even after the event, which is how the clamping rows are made.
Presence present(double lastInput, bool resumed) {
    return Presence{Answer::present(T(lastInput), resumed), T(at)};
}
// Here the time of the reading can differ from the event time, so that r6c can tell which of the
// two ends up in the reference.
Presence away(double lastInput, double readAt = at) {
    return Presence{Answer::away(T(lastInput)), T(readAt)};
}
Presence unreadable() {
    return Presence{Answer::unavailable(), T(at)};
}

// The vouch is given in seconds like the other times; leaving it out means the decision is
// expected to carry none.
WorkDecision decision(Action action, Reference reference, std::optional<double> vouch = std::nullopt) {
    return WorkDecision{std::move(action), std::move(reference),
                        vouch ? std::optional<QDateTime>(T(*vouch)) : std::nullopt};
}
Action closeS(double when) {
    return Action::close(QStringLiteral("S"), T(when));
}
const Reference keep = Reference::keep();
Reference setAt(double when = at) {
    return Reference::set(T(when));
}

// One line of the decision table. The name becomes part of the test name, and the remaining fields
// are the input and everything that is checked about the outcome.
struct Row {
    std::string name;
    Situation situation;
    Event event;
    // What the callback returns if it is asked. Rows that expect no reading mostly still hold a
    // usable one, so a decision that wrongly asked would be noticed by the count. An empty value
    // means the callback had no answer at all.
    std::optional<Presence> presence;
    // How often the callback has to be called, 0 or 1. Asking once too often fails the row even
    // when the decision itself is right.
    int reads;
    WorkDecision expected;
};

// Works on a copy, so shared situations such as fresh and own stay unchanged from one row to the
// next.
Situation with(Situation s, const std::function<void(Situation&)>& change) {
    change(s);
    return s;
}

std::vector<Row> rows() {
    const Event desktopChanged = Event::desktopChanged(T(at));
    // No gap and a gap of zero are different inputs: without a gap a check can open or swap and
    // leaves the reference alone, with one it sets the reference and does neither.
    const Event check = Event::check(T(at), std::nullopt);
    const auto checkGap = [](double gap) { return Event::check(T(at), gap); };
    const Situation fresh = situation(onA);
    const Situation own = situation(onA, automaticRow());
    // The open session belongs to card A while the desktop shows card B, which is the starting
    // point of most rows under 6.
    const Situation ownOnB = situation(onB, automaticRow());
    const Action openA = Action::open(QStringLiteral("A"), T(at));
    const Action nothing = Action::nothing();
    std::vector<Row> r;

    // 1: a pending close wins over everything else, always with the end it first asked for.
    const auto pending = [](Situation s) {
        // The end T(400) lies well before the event at T(1000), so a retry that took the event
        // time instead would show up.
        s.pendingClose = WorkDecision::PendingClose{QStringLiteral("P"), T(400)};
        return s;
    };
    const Action retryP = Action::retry(QStringLiteral("P"), T(400));
    r.push_back(
        {"r1_pendingCloseRetried", pending(own), desktopChanged, present(990, true), 0, decision(retryP, keep)});
    r.push_back({"r1_pendingCloseRetriedDuringFocusWhilePausedAndUnavailable",
                 pending(with(situation(unavailable, focusRow()), [](Situation& s) { s.isPaused = true; })),
                 Event::boardReloaded(T(at)), std::nullopt, 0, decision(retryP, keep)});
    // The reference follows from the event and not from the action: a check with a gap sets it
    // even though the only action is the retry.
    r.push_back({"r1_pendingCloseOnCheckWithGapSetsReference", pending(fresh), checkGap(45), present(990, true), 0,
                 decision(retryP, setAt())});

    // 2a / 2b / 2c: nothing open.
    r.push_back({"r2a_opensWhenPresentAndResumed", fresh, desktopChanged, present(990, true), 1,
                 decision(openA, Reference::clear())});
    // The limit is inclusive. A reference of T(1000) still lets an event at T(1000) open, while
    // T(1001) in r2c_referenceAfterEventForbidsOpen does not.
    r.push_back({"r2a_referenceEqualToEventAllowsOpen", with(fresh, [](Situation& s) { s.reference = T(at); }),
                 Event::bindingsChanged(T(at)), present(990, true), 1, decision(openA, Reference::clear())});
    // The block holds for checks only. A desktop change opens in spite of it, whereas the same
    // situation with a check in r2c_openBlockedCheckNeverOpens does nothing and asks nothing.
    r.push_back({"r2a_openBlockedStillOpensOnDesktopChange", with(fresh, [](Situation& s) { s.isOpenBlocked = true; }),
                 desktopChanged, present(990, true), 1, decision(openA, Reference::clear())});
    r.push_back({"r2a_checkWithoutGapOpens", fresh, check, present(990, true), 1, decision(openA, Reference::clear())});
    r.push_back({"r2a_focusEndOpens", fresh, Event::focusEnded(T(at)), present(990, true), 1,
                 decision(openA, Reference::clear())});
    r.push_back({"r2a_pauseChangeOpens", fresh, Event::pauseChanged(T(at)), present(990, true), 1,
                 decision(openA, Reference::clear())});
    // Being present is not enough to open: the answer must also say resumed. The reading is still
    // made, because only the answer can tell.
    r.push_back({"r2b_presentButNotResumed", fresh, desktopChanged, present(990, false), 1, decision(nothing, keep)});
    r.push_back({"r2b_away", fresh, desktopChanged, away(500), 1, decision(nothing, keep)});
    r.push_back({"r2b_unavailable", fresh, desktopChanged, unreadable(), 1, decision(nothing, keep)});
    // A callback without an answer counts as a reading and is treated like an unreadable one, so
    // nothing is opened on a guess.
    r.push_back({"r2b_noAnswer", fresh, Event::boardReloaded(T(at)), std::nullopt, 1, decision(nothing, keep)});
    r.push_back({"r2c_paused", with(fresh, [](Situation& s) { s.isPaused = true; }), desktopChanged, present(990, true),
                 0, decision(nothing, keep)});
    r.push_back({"r2c_noCardHere", situation(noCard), desktopChanged, present(990, true), 0, decision(nothing, keep)});
    // The reference moves to the event time even though no card can be opened here, since the
    // check reports a gap.
    r.push_back({"r2c_unavailableHere", situation(unavailable), checkGap(40), present(990, true), 0,
                 decision(nothing, setAt())});
    r.push_back({"r2c_referenceAfterEventForbidsOpen", with(fresh, [](Situation& s) { s.reference = T(at + 1); }),
                 desktopChanged, present(990, true), 0, decision(nothing, keep)});
    r.push_back({"r2c_shutDown", with(fresh, [](Situation& s) { s.isShutDown = true; }), desktopChanged,
                 present(990, true), 0, decision(nothing, keep)});
    r.push_back({"r2c_openBlockedCheckNeverOpens", with(fresh, [](Situation& s) { s.isOpenBlocked = true; }), check,
                 present(990, true), 0, decision(nothing, keep)});
    // A gap of 10 s is ordinary, yet its mere presence keeps the check from opening. Presence is
    // not asked, as the answer could not change anything.
    r.push_back(
        {"r2c_checkWithGapOnlySetsReference", fresh, checkGap(10), present(990, true), 0, decision(nothing, setAt())});
    r.push_back({"r2c_resumedOnlySetsReference", fresh, Event::resumed(T(at)), present(990, true), 0,
                 decision(nothing, setAt())});
    r.push_back({"r2c_displaysSleptOnlySetsReference", fresh, Event::displaysSlept(T(at)), present(990, true), 0,
                 decision(nothing, setAt())});

    // 3: a Focus session is never touched.
    r.push_back(
        {"r3_focusRow", situation(onB, focusRow()), desktopChanged, present(990, true), 0, decision(nothing, keep)});
    // Pause and a gap of 500 s would each close an owned automatic session. Here they leave the
    // Focus session alone, and only the reference is set.
    r.push_back({"r3_focusRowWhilePausedOnCheckWithGap",
                 with(situation(onA, focusRow()), [](Situation& s) { s.isPaused = true; }), checkGap(500),
                 present(990, true), 0, decision(nothing, setAt())});

    // 4: paused, or a session this run did not open, closes at once.
    r.push_back({"r4_pausedClosesAtEvent", with(own, [](Situation& s) { s.isPaused = true; }),
                 Event::pauseChanged(T(at)), present(990, true), 0, decision(closeS(at), keep)});
    // Ownership alone decides: the session is on its own card and the person is present, but it
    // ends at the event without a reading.
    r.push_back({"r4_notOwnedClosesAtEvent", situation(onA, automaticRow(false)), Event::boardReloaded(T(at)),
                 present(990, true), 0, decision(closeS(at), keep)});

    // C1..C9: an owned automatic session on its own card.
    r.push_back(
        {"c1_checkPresentVouchesLastInput", own, check, present(990, false), 1, decision(nothing, keep, 990.0)});
    // The upper limit is exclusive, so 299.9 s still leads to a reading and a vouch. The reference
    // is set because a gap was reported, whatever its size.
    r.push_back({"c1_checkGapJustBelow300IsOrdinary", own, checkGap(299.9), present(990, true), 1,
                 decision(nothing, setAt(), 990.0)});
    r.push_back(
        {"c1_checkGapZeroIsOrdinary", own, checkGap(0), present(990, true), 1, decision(nothing, setAt(), 990.0)});
    // The last input at T(50) precedes the session start at T(100), so the vouch is raised to
    // T(100) and never lies before the session.
    r.push_back({"c1_vouchClampedToSessionStart", own, check, present(50, true), 1, decision(nothing, keep, 100.0)});
    // The session ends at the last input, T(600), so the idle 400 s are not counted. The reference
    // is set although a check without a gap would not do that by itself; the away answer does.
    r.push_back({"c2_checkAwayClosesAtLastInput", own, check, away(600), 1, decision(closeS(600), setAt())});
    // Vouched at T(701), which is 299 s before the event: an unreadable answer is tolerated, but
    // it does not renew the vouch.
    r.push_back({"c3_unreadableVouched299sAgoStaysOpen", situation(onA, automaticRow(true, T(at - 299))), check,
                 unreadable(), 1, decision(nothing, keep)});
    // One second older, vouched at T(700), and the tolerance is used up: exactly 300 s closes.
    // With no last input to go by, the end is the event time.
    r.push_back({"c4_unreadableVouched300sAgoCloses", situation(onA, automaticRow(true, T(at - 300))), check,
                 unreadable(), 1, decision(closeS(at), setAt())});
    // Without an earlier vouch there is nothing to bridge the unreadable answer, so the first such
    // check closes the session.
    r.push_back({"c4_unreadableNeverVouchedCloses", own, check, unreadable(), 1, decision(closeS(at), setAt())});
    r.push_back({"c4_noAnswerNeverVouchedCloses", own, checkGap(20), std::nullopt, 1, decision(closeS(at), setAt())});
    // An unusual gap closes before presence is asked, even though the person would have been found
    // present. The end is the event time, not the last input.
    r.push_back({"c5_gapOf300IsUnusual", own, checkGap(300), present(990, true), 0, decision(closeS(at), setAt())});
    r.push_back({"c5_negativeGapIsUnusual", own, checkGap(-0.5), present(990, true), 0, decision(closeS(at), setAt())});
    r.push_back({"c5_infiniteGapIsUnusual", own, checkGap(std::numeric_limits<double>::infinity()), present(990, true),
                 0, decision(closeS(at), setAt())});
    // NaN compares false with every number, so a condition that only looks for values below 0 or
    // from 300 up would let it pass as ordinary. This row keeps it on the unusual side.
    r.push_back({"c5_notANumberGapIsUnusual", own, checkGap(std::numeric_limits<double>::quiet_NaN()),
                 present(990, true), 0, decision(closeS(at), setAt())});
    // For sleeping displays presence only supplies the end. The answer is present and resumed, and
    // the session still closes, at T(950) rather than at T(1000).
    r.push_back({"c6_displaysSleptPresentClosesAtLastInput", own, Event::displaysSlept(T(at)), present(950, true), 1,
                 decision(closeS(950), setAt())});
    // The last input at T(50) would end the session before it began; the end is clamped to its
    // start, T(100).
    r.push_back({"c6_displaysSleptAwayClosesNotBeforeStart", own, Event::displaysSlept(T(at)), away(50), 1,
                 decision(closeS(100), setAt())});
    r.push_back({"c7_displaysSleptUnreadableClosesAtEvent", own, Event::displaysSlept(T(at)), unreadable(), 1,
                 decision(closeS(at), setAt())});
    r.push_back(
        {"c8_resumedClosesAtEvent", own, Event::resumed(T(at)), present(990, true), 0, decision(closeS(at), setAt())});
    // The desktop still shows the session's own card, so nothing has to be decided and no reading
    // is made. The same holds for the other four events below.
    r.push_back({"c9_desktopChangedKeepsOpen", own, desktopChanged, present(990, true), 0, decision(nothing, keep)});
    r.push_back({"c9_bindingsChangedKeepsOpen", own, Event::bindingsChanged(T(at)), present(990, true), 0,
                 decision(nothing, keep)});
    r.push_back({"c9_boardReloadedKeepsOpen", own, Event::boardReloaded(T(at)), present(990, true), 0,
                 decision(nothing, keep)});
    r.push_back(
        {"c9_focusEndedKeepsOpen", own, Event::focusEnded(T(at)), present(990, true), 0, decision(nothing, keep)});
    r.push_back(
        {"c9_pauseChangedKeepsOpen", own, Event::pauseChanged(T(at)), present(990, true), 0, decision(nothing, keep)});

    // 6a..6e: an owned automatic session while another card, or none, is here.
    const Action swapB = Action::swap(QStringLiteral("B"), T(at));
    // Opening the other card has the same conditions as opening with nothing open: present,
    // resumed, and an event that may open. As with an open, the reference is cleared.
    r.push_back({"r6a_desktopChangeSwapsWhenResumed", ownOnB, desktopChanged, present(990, true), 1,
                 decision(swapB, Reference::clear())});
    r.push_back({"r6a_bindingChangeSwapsWhenResumed", ownOnB, Event::bindingsChanged(T(at)), present(990, true), 1,
                 decision(swapB, Reference::clear())});
    r.push_back(
        {"r6a_checkWithoutGapSwaps", ownOnB, check, present(990, true), 1, decision(swapB, Reference::clear())});
    // Present but not resumed is too little for a swap, yet the old session still has to end. It
    // does so at the last input, T(970).
    r.push_back({"r6b_notResumedClosesAtLastInput", ownOnB, desktopChanged, present(970, false), 1,
                 decision(closeS(970), keep)});
    // An input at T(1010) is later than the event, so the end is cut back to T(1000).
    r.push_back({"r6b_lastInputAfterEventClosesAtEvent", ownOnB, desktopChanged, present(1010, false), 1,
                 decision(closeS(at), keep)});
    // B cannot be opened during shutdown, but presence is still read once, because the last input
    // gives the end of the session on A.
    r.push_back({"r6b_cannotOpenWhileShutDown", with(ownOnB, [](Situation& s) { s.isShutDown = true; }), desktopChanged,
                 present(980, true), 1, decision(closeS(980), keep)});
    // The gap of 20 s is ordinary, so a reading is allowed, but a check with a gap may not open.
    // What is left is a close at T(980) plus the reference from the event.
    r.push_back({"r6b_checkWithOrdinaryGapCannotOpen", ownOnB, checkGap(20), present(980, true), 1,
                 decision(closeS(980), setAt())});
    r.push_back({"r6b_openBlockedCheckCannotSwap", with(ownOnB, [](Situation& s) { s.isOpenBlocked = true; }), check,
                 present(980, true), 1, decision(closeS(980), keep)});
    r.push_back({"r6b_referenceAfterEventCannotSwap", with(ownOnB, [](Situation& s) { s.reference = T(at + 1); }),
                 desktopChanged, present(980, true), 1, decision(closeS(980), keep)});
    // Reading and event times differ here on purpose: the session ends at the last input, T(700),
    // and the reference becomes T(990), the time of the reading, instead of the event's T(1000).
    r.push_back({"r6c_awayClosesAtLastInputAndSetsReferenceToReading", ownOnB, desktopChanged, away(700, 990), 1,
                 decision(closeS(700), setAt(990))});
    // Without a last input the end falls back to the event time. Unlike the away case, the
    // reference stays as it was.
    r.push_back({"r6d_unreadableClosesAtEvent", ownOnB, desktopChanged, unreadable(), 1, decision(closeS(at), keep)});
    r.push_back({"r6d_noAnswerClosesAtEvent", ownOnB, Event::bindingsChanged(T(at)), std::nullopt, 1,
                 decision(closeS(at), keep)});
    // A board reload does not count as activity, so it neither swaps nor asks for presence; a
    // desktop change in the same situation does both.
    r.push_back({"r6e_boardReloadElsewhereClosesAtEvent", ownOnB, Event::boardReloaded(T(at)), present(990, true), 0,
                 decision(closeS(at), keep)});
    // A gap of 600 s is unusual, so the check closes at the event time without a reading; with 20
    // s, as in r6b, the last input would have set the end.
    r.push_back({"r6e_unusualCheckElsewhereClosesAtEvent", ownOnB, checkGap(600), present(990, true), 0,
                 decision(closeS(at), setAt())});
    // With no card to swap to, the session on A ends at once, without a reading and at the event
    // time.
    r.push_back({"r6e_desktopWithoutCardClosesAtEvent", situation(noCard, automaticRow()), desktopChanged,
                 present(990, true), 0, decision(closeS(at), keep)});
    r.push_back({"r6e_finishedCardHereClosesAtEvent",
                 situation(Here::nothingEligible(NothingEligible::finishedCard), automaticRow()), check,
                 present(990, true), 0, decision(closeS(at), keep)});
    return r;
}

class WorkDecisionTable : public ::testing::TestWithParam<Row> {};

// Passes presence as a callback, so the test can see whether the decision asked at all. Decision
// and count are compared separately, and both failures are reported.
TEST_P(WorkDecisionTable, decidesAndAsksPresenceOnlyWhereTheRowSays) {
    const Row& row = GetParam();
    int reads = 0;
    const WorkDecision result = WorkDecision::decide(row.situation, row.event, [&] {
        ++reads;
        return row.presence;
    });
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(reads, row.reads);
}

// The overload that takes an Input must decide the same without a callback, so that a recorded
// input can be decided again.
TEST_P(WorkDecisionTable, decidesTheSameFromAKeptInput) {
    const Row& row = GetParam();
    // Supplies the reading only where the row expects one to be made. The other rows get none,
    // which shows that their decision does not depend on it.
    const std::optional<Presence> supplied = row.reads > 0 ? row.presence : std::nullopt;
    EXPECT_EQ(WorkDecision::decide(WorkDecision::Input{row.situation, row.event, supplied}), row.expected);
}

// The row name is used as the suffix of the test name. GoogleTest wants these to be unique and
// made of letters, digits and underscores, so row names have to keep to that.
INSTANTIATE_TEST_SUITE_P(Rows, WorkDecisionTable, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// No gap counts as ordinary as well. Zero is inside the range and 300 outside; negative, infinite
// and NaN values are outside too.
TEST(WorkDecision, gapsAreOrdinaryFromZeroToJustBelow300) {
    struct Case {
        std::optional<double> gap;
        bool ordinary;
    };
    const Case cases[] = {{std::nullopt, true},
                          {0.0, true},
                          {299.9, true},
                          {300.0, false},
                          {-0.001, false},
                          {std::numeric_limits<double>::infinity(), false},
                          {std::numeric_limits<double>::quiet_NaN(), false}};
    // In the failure message -1 stands for no gap, since an empty optional cannot be printed as a
    // number.
    for (const Case& c : cases)
        EXPECT_EQ(WorkDecision::isOrdinaryGap(c.gap), c.ordinary) << (c.gap ? *c.gap : -1);
}

// The two answers are independent: a check with a gap of 100 s sets the reference and is activity,
// one of 300 s only sets the reference, and a desktop change is only activity.
TEST(WorkDecision, baseReferenceAndActivityByEvent) {
    struct Case {
        Event event;
        bool setsReference;
        bool isActivity;
    };
    const Case cases[] = {
        {Event::desktopChanged(T(at)), false, true}, {Event::bindingsChanged(T(at)), false, true},
        {Event::boardReloaded(T(at)), false, false}, {Event::focusEnded(T(at)), false, false},
        {Event::pauseChanged(T(at)), false, false},  {Event::check(T(at), std::nullopt), false, true},
        {Event::check(T(at), 100.0), true, true},    {Event::check(T(at), 300.0), true, false},
        {Event::displaysSlept(T(at)), true, false},  {Event::resumed(T(at)), true, false},
    };
    for (const Case& c : cases) {
        // The trace shows the number of the event kind. The three checks share one number, so
        // their gap has to be told from the expected values.
        SCOPED_TRACE(static_cast<int>(c.event.kind));
        EXPECT_EQ(WorkDecision::baseReference(c.event), c.setsReference ? setAt() : keep);
        EXPECT_EQ(WorkDecision::countsAsActivity(c.event), c.isActivity);
    }
}

// The session starts at T(100) and the event is at T(1000): 50 is raised to 100, 500 stays, and
// 1500 is lowered to 1000.
TEST(WorkDecision, clampKeepsTheEndBetweenStartAndEvent) {
    const OpenRow row = automaticRow();
    EXPECT_EQ(WorkDecision::clamp(T(50), row, T(at)), T(100));
    EXPECT_EQ(WorkDecision::clamp(T(500), row, T(at)), T(500));
    EXPECT_EQ(WorkDecision::clamp(T(1500), row, T(at)), T(at));
}

// The first argument takes precedence: when it is false, the result is unavailable with or without
// a card.
TEST(WorkDecision, hereTellsWhyNothingIsEligible) {
    const auto card = [](CardStatus status, bool archived) {
        Card c;
        c.id = QStringLiteral("A");
        c.status = status;
        if (archived)
            c.archivedAt = T(0);
        return c;
    };
    const Card open = card(CardStatus::waiting, false);
    EXPECT_EQ(WorkDecision::here(false, std::nullopt), unavailable);
    EXPECT_EQ(WorkDecision::here(false, open), unavailable);
    EXPECT_EQ(WorkDecision::here(true, std::nullopt), noCard);
    EXPECT_EQ(WorkDecision::here(true, card(CardStatus::complete, false)),
              Here::nothingEligible(NothingEligible::finishedCard));
    // The archive date outweighs the status: a card in progress is finished for this purpose once
    // it is archived.
    EXPECT_EQ(WorkDecision::here(true, card(CardStatus::inProgress, true)),
              Here::nothingEligible(NothingEligible::finishedCard))
        << "archived, whatever its status";
    EXPECT_EQ(WorkDecision::here(true, open), onA);
}

// Tells without making a reading whether presence may matter for this situation and event. The
// cases change one condition at a time, against the plain eligible situation wherever nothing is
// open.
TEST(WorkDecision, mayUsePresence) {
    const Event desktopChanged = Event::desktopChanged(T(at));
    const Event check = Event::check(T(at), std::nullopt);
    struct Case {
        const char* name;
        Situation situation;
        Event event;
        bool expected;
    };
    const Case cases[] = {
        {"eligibleWithNothingOpen", situation(onA), desktopChanged, true},
        {"paused", with(situation(onA), [](Situation& s) { s.isPaused = true; }), desktopChanged, false},
        {"focusRow", situation(onA, focusRow()), desktopChanged, false},
        {"shutDown", with(situation(onA), [](Situation& s) { s.isShutDown = true; }), desktopChanged, false},
        {"pendingClose",
         with(situation(onA, automaticRow()),
              [](Situation& s) {
                  // Pending for the very session that is open. The close has to be retried first,
                  // so presence plays no part.
                  s.pendingClose = WorkDecision::PendingClose{QStringLiteral("S"), T(1)};
              }),
         check, false},
        {"nothingEligible", situation(noCard, automaticRow()), desktopChanged, false},
        {"openBlockedCheckWithoutRow", with(situation(onA), [](Situation& s) { s.isOpenBlocked = true; }), check,
         false},
        {"openBlockedCheckWithRow", with(situation(onA, automaticRow()), [](Situation& s) { s.isOpenBlocked = true; }),
         check, true},
        {"openBlockedDesktopChange", with(situation(onA), [](Situation& s) { s.isOpenBlocked = true; }), desktopChanged,
         true},
    };
    // The case name is added to the message, as the loop runs through all cases inside one test.
    for (const Case& c : cases)
        EXPECT_EQ(WorkDecision::mayUsePresence(c.situation, c.event), c.expected) << c.name;
}

} // namespace
} // namespace tolvan
