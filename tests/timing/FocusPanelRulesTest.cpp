/*
 * Tests the rules that decide what the focus panel says, when it takes clicks, when it comes
 * forward and where it may stand. Most tests pass hand-made sessions, times or rectangles straight
 * to a rule and compare the result. The fixture near the end instead drives a real timer model
 * over a migrated database and a virtual clock, and reads the panel's content anew after each
 * step. That shows the same rules working together from the start of a session to its rating.
 */
#include "timing/FocusPanelRules.h"

#include "base/Text.h"
#include "base/VirtualClock.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"
#include "timing/TimerModel.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using Stage = FocusPresentation::Stage;
namespace Rules = FocusPanelRules;

// The one fixed moment that sessions, click times and the virtual clock are counted from, in UTC
// so that the local time zone has no influence.
const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

// Builds a session that began at the fixed start. Without ranSeconds it has no end and counts as
// still running; a negative value puts the end before the start.
TimeSession session(std::optional<qint64> target, std::optional<qint64> ranSeconds) {
    TimeSession s(u"S"_qs, u"C"_qs, start, std::nullopt, TimeSession::Source::manual, 1.0, std::nullopt, target);
    if (ranSeconds)
        s.setEndedAt(start.addSecs(*ranSeconds));
    return s;
}

// ---- The running stage's clock and target line. -------------------------------------------------------------

struct FaceCase {
    const char* name;
    std::optional<qint64> target;
    double elapsed;
    const char* clock;
    bool orange;
    const char* line;
};

class RunningFaceTest : public testing::TestWithParam<FaceCase> {};

TEST_P(RunningFaceTest, clockColourAndTargetLine) {
    const FaceCase& c = GetParam();
    // A target below 1 leaves no remaining time, just like a missing one. Past the target the
    // value goes negative: 1500 - 1620 = -120, which the face shows as 2:00 over.
    const std::optional<double> remaining =
        c.target && *c.target >= 1 ? std::optional(static_cast<double>(*c.target) - c.elapsed) : std::nullopt;
    const Rules::RunningFace face = Rules::runningFace(session(c.target, std::nullopt), remaining, c.elapsed);
    EXPECT_EQ(face.clock, QString::fromUtf8(c.clock));
    EXPECT_EQ(face.overTarget, c.orange);
    EXPECT_EQ(face.targetLine, QString::fromUtf8(c.line));
}

// With a target the clock counts down to it and then up again from zero; without one it shows the
// elapsed time. Reaching the target exactly already counts as over, so 0:00 is orange.
INSTANTIATE_TEST_SUITE_P(Sessions, RunningFaceTest,
                         testing::Values(FaceCase{"targetAtStart", 1500, 0, "25:00", false, "of 25m"},
                                         FaceCase{"targetOneSecondBefore", 1500, 1499, "0:01", false, "of 25m"},
                                         FaceCase{"targetReached", 1500, 1500, "0:00", true, "Over the 25m target"},
                                         FaceCase{"twoMinutesOver", 1500, 1620, "2:00", true, "Over the 25m target"},
                                         FaceCase{"noTargetAtStart", std::nullopt, 0, "0:00", false, "No target"},
                                         FaceCase{"noTargetAfterAnHour", std::nullopt, 3600, "1:00:00", false,
                                                  "No target"},
                                         FaceCase{"zeroTargetIsNoTarget", 0, 90, "1:30", false, "No target"},
                                         FaceCase{"hourAndAHalfTarget", 5400, 0, "1:30:00", false, "of 1h 30m"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The rating stage. ---------------------------------------------------------------------------------------

TEST(FocusPanelRating, headlineSaysHowLongTheSessionRan) {
    // The current time passed here equals the start, so the 1h 30m can only come from the
    // session's own end, 5400 seconds later. The target of 25 minutes plays no part.
    EXPECT_EQ(Rules::ratingHeadline(session(1500, 5400), start), u"Logged 1h 30m — how was it?"_qs);
    EXPECT_EQ(Rules::ratingHeadline(session(1500, 1500), start), u"Logged 25m — how was it?"_qs);
    // Without an end the length runs to now; an end before the start counts as nothing.
    EXPECT_EQ(Rules::ratingHeadline(session(1500, std::nullopt), start.addSecs(600)), u"Logged 10m — how was it?"_qs);
    // The first dash is the text for a length of nothing; the second belongs to the sentence.
    EXPECT_EQ(Rules::ratingHeadline(session(1500, -60), start), u"Logged — — how was it?"_qs);
}

// The target is met from its exact second on: 1500 of 1500 is completed, 1499 is not. A session
// with no target, a target of zero or no end has nothing to meet, however long it ran.
TEST(FocusPanelRating, completedOnlyWhenTheSessionRanItsTarget) {
    EXPECT_EQ(Rules::outcomeText(session(1500, 1500)), u"Completed"_qs);
    EXPECT_EQ(Rules::outcomeText(session(1500, 4000)), u"Completed"_qs);
    EXPECT_EQ(Rules::outcomeText(session(1500, 1499)), u"Ended early"_qs);
    EXPECT_EQ(Rules::outcomeText(session(std::nullopt, 9000)), u"Ended early"_qs);
    EXPECT_EQ(Rules::outcomeText(session(0, 9000)), u"Ended early"_qs);
    EXPECT_EQ(Rules::outcomeText(session(1500, std::nullopt)), u"Ended early"_qs);
}

// The ignored span includes its first moment but not its last: with 400 ms, clicks at 0 and 399
// are dropped and one at 400 counts. With no time of appearance there is nothing to wait for, so
// input is accepted.
TEST(FocusPanelRating, clicksWithinTheDoubleClickIntervalAfterTheRatingAppearedAreIgnored) {
    const auto interval = 400ms;
    EXPECT_TRUE(Rules::acceptsInput(std::nullopt, start, interval));
    EXPECT_FALSE(Rules::acceptsInput(start, start, interval));
    EXPECT_FALSE(Rules::acceptsInput(start, start.addMSecs(399), interval));
    EXPECT_TRUE(Rules::acceptsInput(start, start.addMSecs(400), interval));
    // A clock set back since then.
    EXPECT_TRUE(Rules::acceptsInput(start, start.addMSecs(-1), interval));
}

TEST(FocusPanelNameLine, showsTheTrimmedNameOnlyWhenNamesAreShownAndItIsNotBlank) {
    EXPECT_EQ(Rules::nameLine(true, u"  Write report \n"_qs), u"Write report"_qs);
    EXPECT_EQ(Rules::nameLine(false, u"Write report"_qs), std::nullopt);
    EXPECT_EQ(Rules::nameLine(true, u"   "_qs), std::nullopt);
    EXPECT_EQ(Rules::nameLine(true, u"\n\t"_qs), std::nullopt);
    EXPECT_EQ(Rules::nameLine(true, std::nullopt), std::nullopt);
}

// The second argument makes the difference for a running panel: it is brought forward on false and
// left where it is on true. The rating stage comes forward even on true.
TEST(FocusPanelWindow, onlyTheRatingStageFloatsAndAlwaysComesForward) {
    EXPECT_TRUE(Rules::floats(Stage::rating));
    EXPECT_FALSE(Rules::floats(Stage::running));
    EXPECT_TRUE(Rules::ordersFront(Stage::rating, true));
    EXPECT_TRUE(Rules::ordersFront(Stage::running, false));
    // A running panel the user sent behind other windows stays there.
    EXPECT_FALSE(Rules::ordersFront(Stage::running, true));
}

// ---- Placement (y grows downwards). ----------------------------------------------------------------------------

struct ReachCase {
    const char* name;
    QRectF frame;
    QList<QRectF> screens;
    QRectF expected;
};

class ReachableFrameTest : public testing::TestWithParam<ReachCase> {};

TEST_P(ReachableFrameTest, keepsAReachableTitleStripAndCentresTheRest) {
    EXPECT_EQ(Rules::reachableFrame(GetParam().frame, GetParam().screens), GetParam().expected);
}

const QRectF mainArea(0, 30, 1920, 1050);
const QRectF rightArea(1920, 0, 1280, 1024);

// A frame stays when enough of its title strip lies on one of the screens. At y = 3 the strip ends
// at 31 and reaches 1 into an area that begins at 30; at y = 2 it only touches the edge. Otherwise
// the frame is centred on the first screen: (1920 - 820) / 2 = 550 across and 30 + (1050 - 600) /
// 2 = 255 down.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReachableFrameTest,
    testing::Values(
        ReachCase{"onScreen", {100, 100, 820, 600}, {mainArea}, {100, 100, 820, 600}},
        ReachCase{"noScreens", {-5000, -5000, 820, 600}, {}, {-5000, -5000, 820, 600}},
        ReachCase{"originZeroIsARealPlace", {0, 30, 820, 600}, {mainArea}, {0, 30, 820, 600}},
        // 80 of the strip still on the screen at the right edge is enough; 79 is not.
        ReachCase{"eightyVisibleAtTheRight", {1840, 100, 820, 600}, {mainArea}, {1840, 100, 820, 600}},
        ReachCase{"seventyNineVisible", {1841, 100, 820, 600}, {mainArea}, {550, 255, 820, 600}},
        // The strip is the top 28: a frame whose top is above the area but whose strip reaches into it stays.
        ReachCase{"stripReachesIntoTheTop", {100, 3, 820, 600}, {mainArea}, {100, 3, 820, 600}},
        ReachCase{"stripAboveTheArea", {100, 2, 820, 600}, {mainArea}, {550, 255, 820, 600}},
        // The body on screen does not help when the title bar is off it.
        ReachCase{"onlyTheBodyOnScreen", {100, -200, 820, 600}, {mainArea}, {550, 255, 820, 600}},
        // A removed display: centred on the first screen, of the same size.
        ReachCase{"onARemovedDisplay", {4000, 200, 500, 400}, {mainArea, rightArea}, {710, 355, 500, 400}},
        ReachCase{"onTheSecondScreen", {2000, 200, 500, 400}, {mainArea, rightArea}, {2000, 200, 500, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FocusPanelSavedFrame, isReadBackAndAnOriginOfZeroCounts) {
    Defaults defaults(test::makeTempDirectory(u"frame"_qs) + u"/standard.json"_qs);
    // A missing frame is reported as no value, not as an empty rectangle, which is what lets an
    // origin of zero count as a saved place.
    EXPECT_EQ(Rules::savedFrame(defaults), std::nullopt);
    Rules::saveFrame(defaults, QRectF(0, 0, 820, 600));
    EXPECT_EQ(Rules::savedFrame(defaults), QRectF(0, 0, 820, 600));
    Rules::saveFrame(defaults, QRectF(-1200.5, 40, 430, 320));
    EXPECT_EQ(Rules::savedFrame(defaults), QRectF(-1200.5, 40, 430, 320));
    // Exactly four finite numbers are needed, and a zero in the third place is refused although
    // the origin may be zero. A good frame was stored under this key before, so the result also
    // shows that a bad text does not fall back to the earlier frame.
    for (const QString& bad : {u""_qs, u"1 2 3"_qs, u"1 2 3 x"_qs, u"1 2 0 5"_qs, u"1 2 3 4 5"_qs, u"nan 2 3 4"_qs}) {
        defaults.setString(Rules::frameKey, bad);
        EXPECT_EQ(Rules::savedFrame(defaults), std::nullopt) << bad.toStdString();
    }
}

// ---- What the panel shows for a real timer. ---------------------------------------------------------------------

class FocusPanelContentTest : public testing::Test {
protected:
    // The timer is built from the database, the settings and the clock, so these are ready first,
    // with the clock already at the fixed start. Waiting for the insert makes sure the card's row
    // exists before a test starts the timer on that card.
    void SetUp() override {
        database = test::makeMigratedDatabase();
        focus = std::make_unique<FocusSettings>(Defaults(test::makeTempDirectory(u"focus"_qs) + u"/standard.json"_qs));
        clock.set(start);
        timer = std::make_unique<TimerModel>(*database, *focus, clock);
        card = Card(text::newIdentifier(), QByteArray("bookmark"), u"/cards/Report"_qs, u"Report"_qs,
                    CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt, 1.0, false, start, start);
        test::awaitOrThrow(
            database->run([c = card](SQLiteConnection& connection) { CardRepository::insertCard(connection, c); }));
    }
    // The timer goes first because it was given the database and the clock. The clock moves on
    // only after that, and the database is closed last.
    void TearDown() override {
        timer.reset();
        clock.advance(2s);
        database.reset();
    }

    std::unique_ptr<Database> database;
    std::unique_ptr<FocusSettings> focus;
    // Time moves only when a test advances it, so a session of 25 minutes passes without waiting.
    VirtualClock clock;
    std::unique_ptr<TimerModel> timer;
    Card card;
};

TEST_F(FocusPanelContentTest, aTwentyFiveMinuteSessionCountsDownThenOverInOrangeThenAsksForItsRating) {
    test::await(timer->start(card, 1500));
    // The content is a snapshot of the timer at this moment, so it has to be asked for again after
    // every change of the clock, the settings or the stage.
    Rules::Content content = Rules::contentOf(*timer);
    EXPECT_EQ(content.stage, Stage::running);
    EXPECT_EQ(content.nameLine, u"Report"_qs);
    EXPECT_EQ(content.running, (Rules::RunningFace{u"25:00"_qs, false, u"of 25m"_qs}));

    clock.advance(1500s);
    EXPECT_EQ(Rules::contentOf(*timer).running, (Rules::RunningFace{u"0:00"_qs, true, u"Over the 25m target"_qs}));
    clock.advance(120s);
    EXPECT_EQ(Rules::contentOf(*timer).running, (Rules::RunningFace{u"2:00"_qs, true, u"Over the 25m target"_qs}));

    focus->persistShowsCardNames(false);
    EXPECT_EQ(Rules::contentOf(*timer).nameLine, std::nullopt);
    // Names are switched on again so that the rating stage below can show the card's name.
    focus->persistShowsCardNames(true);

    test::await(timer->stop());
    content = Rules::contentOf(*timer);
    EXPECT_EQ(content.stage, Stage::rating);
    // 1500 + 120 seconds have passed, which makes 27 minutes, two more than the target.
    EXPECT_EQ(content.headline, u"Logged 27m — how was it?"_qs);
    EXPECT_EQ(content.outcome, u"Completed"_qs);
    EXPECT_EQ(content.nameLine, u"Report"_qs);
    // After the stop the timer's presentation still holds the finished session, and the content
    // carries its identifier.
    EXPECT_EQ(content.sessionID, timer->presentation().session()->id);
}

TEST_F(FocusPanelContentTest, aStopOneSecondShortOfTheTargetEndedEarly) {
    test::await(timer->start(card, 600));
    clock.advance(599s);
    EXPECT_EQ(Rules::contentOf(*timer).running, (Rules::RunningFace{u"0:01"_qs, false, u"of 10m"_qs}));
    test::await(timer->stop());
    // Lengths are cut to whole minutes: 599 seconds read as 9m, although the session was one
    // second short of 10. The outcome is judged by the seconds, not by this rounded text.
    EXPECT_EQ(Rules::contentOf(*timer).headline, u"Logged 9m — how was it?"_qs);
    EXPECT_EQ(Rules::contentOf(*timer).outcome, u"Ended early"_qs);
}

} // namespace
} // namespace tolvan
