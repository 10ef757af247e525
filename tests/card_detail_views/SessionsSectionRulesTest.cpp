/*
 * Checks the decisions the Time pane makes without its widgets: the summary in its header, how the
 * editor is set up, what an edited session keeps, and which sessions can be edited. Sessions are
 * placed by seconds from a fixed noon, and "now" is passed in, so nothing depends on the real
 * time.
 */
#include "SessionsAtNoon.h"

#include "card_detail_views/SessionsSectionRules.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

using Source = TimeSession::Source;

TEST(SessionsSectionRulesTest, theSummaryIsTheEndedTimeOrSaysThereIsNone) {
    EXPECT_EQ(SessionsSectionRules::summary({}, 0), u"No time yet"_qs);
    // The text follows the total that is passed in, 3900 seconds, and not the 1500 of the session;
    // the list just tells an empty card from one whose sessions are still running.
    EXPECT_EQ(SessionsSectionRules::summary({sessionOf(u"a"_qs, 0, 1500)}, 3900), u"1h 5m"_qs);
    // Only a running session: nothing has ended yet.
    EXPECT_EQ(SessionsSectionRules::summary({sessionOf(u"a"_qs, 0, std::nullopt)}, 0), u"—"_qs);
}

TEST(SessionsSectionRulesTest, theEditorOpensByTheKindOfSessionAndAnAddTakesTheLastHour) {
    const QDateTime now = noon.addSecs(7200);
    TimeSession visit = sessionOf(u"v"_qs, 0, 600, Source::automatic);
    visit.mood = Mood::ok;
    const TimeSession targeted = sessionOf(u"t"_qs, 0, 1500, Source::automatic, 1500);
    const TimeSession running = sessionOf(u"r"_qs, 0, std::nullopt);
    struct Case {
        const char* label;
        SessionSheet sheet;
        SessionEditorSetup expected;
    };
    // The mood question goes with focus time, so a visit is opened without it and still hands its
    // mood on. A running session has no end to show, and now stands in for it.
    const QList<Case> cases{
        {"a visit", SessionSheet::edit(visit), {u"Edit Visit"_qs, false, noon, noon.addSecs(600), Mood::ok}},
        {"an automatic session with a target",
         SessionSheet::edit(targeted),
         {u"Edit Session"_qs, true, noon, noon.addSecs(1500), std::nullopt}},
        {"a session without an end", SessionSheet::edit(running), {u"Edit Session"_qs, true, noon, now, std::nullopt}},
        {"an add", SessionSheet::add(), {u"Add Session"_qs, true, now.addSecs(-3600), now, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionsSectionRules::editorSetup(c.sheet, now), c.expected) << c.label;
    EXPECT_EQ(SessionSheet::add().id(), u"add"_qs);
    EXPECT_EQ(SessionSheet::edit(visit).id(), u"v"_qs);
}

TEST(SessionsSectionRulesTest, anEditedCopyKeepsAllButTheTimesAndTheMoodAndFloorsTheTimes) {
    TimeSession visit(u"v"_qs, u"C"_qs, noon, noon.addSecs(600), Source::automatic, 0.4, u"at the desk"_qs);
    // Flooring goes back in time on both sides of noon: -30.7 seconds becomes -31, where cutting
    // off the fraction would give -30, and 900.9 becomes 900.
    const TimeSession copy =
        SessionsSectionRules::editedCopy(visit, noon.addMSecs(-30'700), noon.addMSecs(900'900), Mood::deep);
    TimeSession expected = visit;
    expected.startedAt = noon.addSecs(-31);
    expected.endedAt = noon.addSecs(900);
    expected.mood = Mood::deep;
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(copy.startedAt.time().msec(), 0);

    // A running session cannot be edited from the pane.
    EXPECT_EQ(SessionsSectionRules::editRequest(sessionOf(u"r"_qs, 0, std::nullopt)), std::nullopt);
    EXPECT_EQ(SessionsSectionRules::editRequest(visit), SessionSheet::edit(visit));
    EXPECT_FALSE(SessionsSectionRules::offersEditing(sessionOf(u"r"_qs, 0, std::nullopt)));
    EXPECT_TRUE(SessionsSectionRules::offersEditing(visit));
}

} // namespace
} // namespace tolvan::test
