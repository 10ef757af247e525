/*
 * Checks the transition function behind the focus panel, which takes the current state and one
 * event and returns the next state. A table pairs the running, rating and hidden states with the
 * started, adopted, rating raised, rating resolved and ended silently events, and one
 * parameterised test compares each result with the expected cell. The two sessions X and S differ
 * in their id alone, so an expected value built from S shows that the event's session replaced the
 * one held. Two further tests cover what a rating carries over and how equality works.
 */
#include "timing/FocusPresentation.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// The start is a fixed instant, so two calls with the same arguments give equal sessions, which
// the equality tests below depend on. With ended set, the end lies 600 seconds after the start;
// otherwise it stays empty, as for a session still running.
TimeSession session(const QString& id, std::optional<qint64> target = 1500, bool ended = false) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    return TimeSession(id, QStringLiteral("CARD"), start, ended ? std::optional(start.addSecs(600)) : std::nullopt,
                       TimeSession::Source::manual, 1.0, std::nullopt, target);
}

using Event = FocusPresentation::Event;

const TimeSession x = session(QStringLiteral("X"));
const TimeSession s = session(QStringLiteral("S"));

struct Cell {
    const char* name;
    FocusPresentation current;
    Event event;
    FocusPresentation expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the cell's name when a
// check fails, where it would otherwise dump the bytes of the struct.
void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cell.name;
}

class FocusPresentationReduce : public testing::TestWithParam<Cell> {};

TEST_P(FocusPresentationReduce, givesTheTablesCell) {
    EXPECT_EQ(FocusPresentation::reduce(GetParam().current, GetParam().event), GetParam().expected);
}

// Built from x, which has to be defined above it: objects at namespace scope in one source file
// are initialised in the order of their definitions.
const FocusPresentation runningX = FocusPresentation::running(x);
const FocusPresentation ratingX = FocusPresentation::rating(x);
const FocusPresentation hidden = FocusPresentation::hidden();

// Starting a session or raising a rating wins over whatever was shown, while adopting a session
// changes nothing. A resolved rating hides the panel just when it names the rated session: X
// resolves the rating of X, but S leaves it up.
INSTANTIATE_TEST_SUITE_P(
    Table, FocusPresentationReduce,
    testing::Values(Cell{"startedWhileRunning", runningX, Event::sessionStarted(s), FocusPresentation::running(s)},
                    Cell{"startedWhileRating", ratingX, Event::sessionStarted(s), FocusPresentation::running(s)},
                    Cell{"startedWhileHidden", hidden, Event::sessionStarted(s), FocusPresentation::running(s)},
                    Cell{"adoptedWhileRunning", runningX, Event::sessionAdopted(s), runningX},
                    Cell{"adoptedWhileRating", ratingX, Event::sessionAdopted(s), ratingX},
                    Cell{"adoptedWhileHidden", hidden, Event::sessionAdopted(s), hidden},
                    Cell{"ratingRaisedWhileRunning", runningX, Event::ratingRaised(s), FocusPresentation::rating(s)},
                    Cell{"ratingRaisedWhileRating", ratingX, Event::ratingRaised(s), FocusPresentation::rating(s)},
                    Cell{"ratingRaisedWhileHidden", hidden, Event::ratingRaised(s), FocusPresentation::rating(s)},
                    Cell{"resolvedWhileRunningTheSameSession", runningX, Event::ratingResolved(QStringLiteral("X")),
                         runningX},
                    Cell{"resolvedForTheRatedSession", ratingX, Event::ratingResolved(QStringLiteral("X")), hidden},
                    Cell{"resolvedForAnotherSession", ratingX, Event::ratingResolved(QStringLiteral("S")), ratingX},
                    Cell{"resolvedWhileHidden", hidden, Event::ratingResolved(QStringLiteral("X")), hidden},
                    Cell{"endedSilentlyWhileRunning", runningX, Event::sessionEndedSilently(), hidden},
                    Cell{"endedSilentlyWhileRating", ratingX, Event::sessionEndedSilently(), hidden},
                    Cell{"endedSilentlyWhileHidden", hidden, Event::sessionEndedSilently(), hidden}),
    [](const testing::TestParamInfo<Cell>& info) { return std::string(info.param.name); });

TEST(FocusPresentation, aRatingCarriesTheEndedSessionAsStored) {
    // The running session has no end; the rated one is the same row with its end written.
    const TimeSession ended = session(QStringLiteral("X"), 1500, true);
    // The event's session has the same id and target as the running one and differs in its end
    // alone, so the final inequality with ratingX fails if the reducer keeps the session it
    // already held.
    const FocusPresentation next = FocusPresentation::reduce(runningX, Event::ratingRaised(ended));
    EXPECT_EQ(next.stage(), FocusPresentation::Stage::rating);
    ASSERT_TRUE(next.session());
    EXPECT_EQ(next.session()->endedAt, ended.endedAt);
    EXPECT_EQ(next.session()->targetSeconds, 1500);
    EXPECT_NE(next, ratingX);
}

TEST(FocusPresentation, equalityComparesTheCaseAndEveryFieldOfTheSession) {
    EXPECT_EQ(FocusPresentation(), FocusPresentation::hidden());
    EXPECT_NE(runningX, ratingX);
    // Same id, but a target of 1200 against 1500: a comparison by id alone would call these equal.
    EXPECT_NE(runningX, FocusPresentation::running(session(QStringLiteral("X"), 1200)));
    EXPECT_EQ(runningX, FocusPresentation::running(session(QStringLiteral("X"))));

    EXPECT_EQ(Event::ratingResolved(QStringLiteral("X")), Event::ratingResolved(QStringLiteral("X")));
    EXPECT_NE(Event::ratingResolved(QStringLiteral("X")), Event::ratingResolved(QStringLiteral("S")));
    // Both events carry the same session, so the kind of event has to take part in the comparison.
    EXPECT_NE(Event::sessionStarted(x), Event::sessionAdopted(x));
    EXPECT_EQ(Event::sessionEndedSilently(), Event::sessionEndedSilently());
}

} // namespace
} // namespace tolvan
