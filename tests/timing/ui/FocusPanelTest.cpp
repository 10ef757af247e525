/*
 * Runs the focus panel against a real timer and a clock the tests move by hand, from a running
 * session through its rating to the hidden panel. Sessions start and stop through the timer or the
 * panel's own controls, and the controller turns the timer's stage into what the window shows. The
 * checks read child widgets by object name, the timer's presentation and the stored mood. The
 * panel exists only once a controller has met a session, so both must come before a test touches
 * it.
 */
#include "timing/ui/FocusPanel.h"

#include "support/Screenshots.h"
#include "timing/FocusPanelRules.h"
#include "timing/ui/FocusPanelController.h"
#include "timing/ui/FocusPanelView.h"
#include "timing/ui/FocusTimerFixture.h"
#include "timing/ui/MoodButton.h"
#include "timing/ui/PanelError.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using Stage = FocusPresentation::Stage;

// The timer, clock, defaults and focus settings come from the base fixture; this class adds one
// card and a controller that each test creates when it needs it.
class FocusPanelTest : public test::FocusTimerFixture {
protected:
    void SetUp() override {
        FocusTimerFixture::SetUp();
        card = addCard(u"Write the quarterly report"_qs);
    }
    void TearDown() override {
        // The controller was given the timer and the defaults, so it must be gone before the base
        // fixture takes its own parts down.
        controller.reset();
        FocusTimerFixture::TearDown();
    }

    // Kept out of SetUp() because some tests must start a session or save a frame before the
    // controller exists.
    void makeController() { controller = std::make_unique<FocusPanelController>(*timer, *defaults, nullptr); }
    FocusPanel& panel() { return *controller->panel(); }
    // Centred within the window frame's few points (unknown before the window is first shown).
    void expectCentred(const QRect& area) {
        // The horizontal and vertical distances are added: an offset of 2 and 4 gives 6 and
        // passes, 4 and 4 gives 8 and fails.
        const QPoint offset = panel().frameGeometry().center() - area.center();
        EXPECT_LE(offset.manhattanLength(), 6) << offset.x() << "," << offset.y();
    }
    // Gives an empty string when no label of that name is showing, so an empty result can mean a
    // hidden line as well as a blank one. Visibility is judged relative to the panel, so it does
    // not depend on the window itself being shown.
    QString text(const char* name) {
        // Both stages have a name line; the one of the stage shown counts.
        for (QLabel* label : panel().findChildren<QLabel*>(QString::fromLatin1(name)))
            if (label->isVisibleTo(&panel()))
                return label->text();
        return {};
    }
    QColor clockColour() {
        return panel().findChild<QLabel*>(u"focusPanel.clock"_qs)->palette().color(QPalette::WindowText);
    }
    // The object name ends in the mood's stored value, so changing that value on one side alone
    // makes this lookup return null.
    MoodButton* moodButton(Mood mood) {
        return panel().findChild<MoodButton*>(u"focusPanel.mood."_qs + storedValue(mood));
    }
    void start(qint64 target) {
        test::await(timer->start(card, target));
        settle();
    }
    void stop() {
        test::await(timer->stop());
        settle();
    }

    Card card;
    std::unique_ptr<FocusPanelController> controller;
};

TEST_F(FocusPanelTest, theRunningStageCountsDownToTheTargetThenOverItInOrange) {
    makeController();
    // This is why panel() may not be called before start(): it would dereference null.
    EXPECT_EQ(controller->panel(), nullptr); // nothing is made before the first session
    start(1500);
    ASSERT_NE(controller->panel(), nullptr);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().windowTitle(), u"Focus"_qs);
    EXPECT_TRUE(panel().windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(text("focusPanel.name"), u"Write the quarterly report"_qs);
    EXPECT_EQ(text("focusPanel.clock"), u"25:00"_qs);
    EXPECT_EQ(text("focusPanel.target"), u"of 25m"_qs);
    // Remembered before the target is reached, to prove later that the orange is a change of
    // colour.
    const QColor primary = clockColour();
    settle();
    test::saveScreenshot(panel(), u"timing-focus-panel-running"_qs);

    // Exactly at the target the remaining time is 1500 - 1500 = 0, and the panel already counts as
    // over it. From here the clock counts up, so 120 more seconds read as 2:00.
    clock.advance(1500s);
    EXPECT_EQ(text("focusPanel.clock"), u"0:00"_qs);
    EXPECT_EQ(clockColour(), QColor(0xFF, 0x95, 0x00));
    EXPECT_NE(primary, clockColour());
    EXPECT_EQ(text("focusPanel.target"), u"Over the 25m target"_qs);
    clock.advance(120s);
    EXPECT_EQ(text("focusPanel.clock"), u"2:00"_qs);
    EXPECT_EQ(clockColour(), QColor(0xFF, 0x95, 0x00));
    settle();
    test::saveScreenshot(panel(), u"timing-focus-panel-over-target"_qs);

    // Hiding names removes the line at once; a blank name shows none.
    focus->persistShowsCardNames(false);
    // The name line is either hidden or blank now; text() returns an empty string for both.
    EXPECT_EQ(text("focusPanel.name"), QString());
}

TEST_F(FocusPanelTest, aSessionAlreadyRunningIsShownWhenTheControllerIsMade) {
    // The session starts before any controller exists, so the controller has to pick up the
    // current state when made rather than wait for the next change.
    start(1500);
    makeController();
    ASSERT_NE(controller->panel(), nullptr);
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(FocusPanelTest, theRatingStageIgnoresTheFirstClickThenStoresTheMoodAndHides) {
    makeController();
    start(1500);
    clock.advance(1500s);
    panel().findChild<QPushButton*>(u"focusPanel.stop"_qs)->click();
    settle();
    // The click returns no task to await, unlike timer->stop(), so the test polls until the stage
    // has changed.
    test::waitUntil([&] { return timer->presentation().stage() == Stage::rating; });
    settle();
    ASSERT_TRUE(panel().isVisible());
    // The clock moved 1500 seconds, which is 25 minutes and the whole target, hence both the
    // logged length and the outcome "Completed".
    EXPECT_EQ(text("focusPanel.headline"), u"Logged 25m — how was it?"_qs);
    EXPECT_EQ(text("focusPanel.outcome"), u"Completed"_qs);
    EXPECT_TRUE(panel().findChild<QPushButton*>(u"focusPanel.skip"_qs)->isVisibleTo(&panel()));
    settle();
    test::saveScreenshot(panel(), u"timing-focus-panel-rating"_qs);
    // Kept now because the rating's session is needed to look up the mood after the panel has
    // hidden.
    const QString sessionID = timer->presentation().session()->id;

    // The click that stopped the session lands within the double-click interval: nothing happens.
    QTest::mouseClick(moodButton(Mood::deep), Qt::LeftButton);
    settle();
    EXPECT_EQ(timer->presentation().stage(), Stage::rating);
    // The stage alone could still say rating while a mood is being saved; this shows that no save
    // was begun.
    EXPECT_EQ(timer->ratingInFlight(), std::nullopt);

    // Moves the test clock past the guard interval, so the next click counts. No real time has to
    // pass.
    clock.advance(1s);
    QTest::mouseClick(moodButton(Mood::focused), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return timer->presentation().isHidden(); }));
    settle();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(storedMood(sessionID), u"focused"_qs);
}

TEST_F(FocusPanelTest, skipClosesTheRatingWithoutAMood) {
    makeController();
    start(1500);
    // Stopped with no time on the clock, well short of the 1500 second target, which gives the
    // outcome "Ended early".
    stop();
    const QString sessionID = timer->presentation().session()->id;
    EXPECT_EQ(text("focusPanel.outcome"), u"Ended early"_qs);
    clock.advance(1s);
    panel().findChild<QPushButton*>(u"focusPanel.skip"_qs)->click();
    settle();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(storedMood(sessionID), QString());
}

TEST_F(FocusPanelTest, theRatingStageTakesTheKeyboardAndIsRatedOrSkippedWithKeysAlone) {
    makeController();
    // Each case starts with the focus on the rating as a whole, so the first Tab or arrow lands on
    // the first mood, deep. Tab, Right, Right, Left goes deep, focused, third mood, focused. Five
    // Tabs reach interrupted, the last mood; one Right beyond it is Skip, and the sixth Right in
    // the Skip case stays there.
    const struct {
        const char* name;
        QList<Qt::Key> keys;
        QString stored; // empty: skipped, no mood
    } cases[] = {
        {"Tab and Return choose the first mood", {Qt::Key_Tab, Qt::Key_Return}, u"deep"_qs},
        {"the arrows move and Space chooses",
         {Qt::Key_Tab, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Space},
         u"focused"_qs},
        {"an arrow first goes to the first mood", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, u"focused"_qs},
        {"Tab walks to the last mood",
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return},
         u"interrupted"_qs},
        {"the arrows stop at Skip, which Return chooses",
         {Qt::Key_Tab, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
          Qt::Key_Return},
         QString()},
        {"Escape skips", {Qt::Key_Escape}, QString()},
        {"Escape skips from a mood too", {Qt::Key_Tab, Qt::Key_Escape}, QString()},
    };
    bool screenshotTaken = false;
    QWidget elsewhere; // the window the user works in, which has the keyboard before the rating
    elsewhere.show();
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        // Gives the keyboard back to the other window before each round, so that the panel has to
        // take it again. Activation is asynchronous, hence the wait.
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        start(1500);
        EXPECT_FALSE(panel().takesKeyboard()); // a running session leaves the keyboard where it is
        stop();
        ASSERT_EQ(timer->presentation().stage(), Stage::rating);
        const QString sessionID = timer->presentation().session()->id;
        EXPECT_TRUE(panel().takesKeyboard());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
        ASSERT_TRUE(QApplication::focusWidget());
        // The focus starts on the rating itself and not on a mood, so a stray Return has no mood
        // button under it.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), u"focusPanel.rating"_qs);
        clock.advance(1s); // past the guard against the click or key that stopped the session
        for (const Qt::Key key : one.keys) {
            // The focus widget is looked up again for each key, because Tab and the arrows move
            // it.
            QTest::keyClick(QApplication::focusWidget(), key);
            // The first case opens with Tab, so the check and the picture are done there, once for
            // the whole loop.
            if (key == Qt::Key_Tab && !screenshotTaken) {
                EXPECT_EQ(QApplication::focusWidget(), moodButton(Mood::deep))
                    << QApplication::focusWidget()->objectName().toStdString() << " "
                    << QApplication::focusWidget()->metaObject()->className();
                settle();
                test::saveScreenshot(panel(), u"timing-focus-panel-rating-after-tab"_qs);
                screenshotTaken = true;
            }
        }
        ASSERT_TRUE(test::waitUntil([&] { return timer->presentation().isHidden(); }));
        settle();
        EXPECT_FALSE(panel().isVisible());
        // For the skipped cases both sides are empty, which means no mood was stored.
        EXPECT_EQ(storedMood(sessionID), one.stored);
    }
}

TEST_F(FocusPanelTest, closingWhileRunningStopsAndTheRatingComesBack) {
    makeController();
    start(1500);
    clock.advance(600s);
    // Closing the window of a running session acts as a stop, and the rating then brings the same
    // panel back. The 600 seconds run so far are logged as 10 minutes.
    panel().close();
    ASSERT_TRUE(test::waitUntil([&] { return timer->presentation().stage() == Stage::rating; }));
    settle();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(text("focusPanel.headline"), u"Logged 10m — how was it?"_qs);
    EXPECT_FALSE(timer->openSession());

    // Closing the rating stores no mood and hides the panel.
    const QString sessionID = timer->presentation().session()->id;
    // The same call now meets the rating stage, where it acts as Skip instead of Stop.
    panel().close();
    settle();
    EXPECT_TRUE(timer->presentation().isHidden());
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(storedMood(sessionID), QString());

    // The kept window comes back for the next session.
    start(1500);
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(FocusPanelTest, theRatingLeftAloneGoesAfterSixtySecondsAndAMoodPickedJustBeforeIsStored) {
    makeController();
    start(1500);
    stop();
    const QString first = timer->presentation().session()->id;
    // One second short of the limit the rating must still be there; the next second closes it.
    clock.advance(59s);
    settle();
    EXPECT_EQ(timer->presentation().stage(), Stage::rating);
    clock.advance(1s);
    settle();
    EXPECT_TRUE(timer->presentation().isHidden());
    EXPECT_EQ(storedMood(first), QString());

    start(1500);
    stop();
    const QString second = timer->presentation().session()->id;
    clock.advance(59s);
    // The click comes at 59 seconds, so the save and the time limit fall close together. Reaching
    // 60 seconds must not lose the picked mood.
    QTest::mouseClick(moodButton(Mood::ok), Qt::LeftButton);
    settle();
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return timer->presentation().isHidden(); }));
    EXPECT_EQ(storedMood(second), u"ok"_qs);
}

TEST_F(FocusPanelTest, theTimersErrorShowsUnderTheStageUntilDismissed) {
    makeController();
    start(1500);
    // The second argument makes the card archived, which the timer refuses to start; that refusal
    // is the source of the error shown.
    const Card archived = addCard(u"Old"_qs, true);
    test::await(timer->start(archived));
    settle();
    auto* error = panel().findChild<PanelError*>();
    ASSERT_TRUE(error->isVisibleTo(&panel()));
    EXPECT_EQ(error->message(), u"Unarchive this card to track time on it."_qs);
    settle();
    test::saveScreenshot(panel(), u"timing-focus-panel-error"_qs);
    error->findChild<QToolButton*>(u"focusPanel.error.dismiss"_qs)->click();
    // Dismissing clears the message in the timer as well as hiding the widget, so the error does
    // not linger in the timer's state.
    EXPECT_EQ(timer->errorMessage(), std::nullopt);
    EXPECT_FALSE(error->isVisibleTo(&panel()));
}

TEST_F(FocusPanelTest, aFreshInstallationOpensCentredAndASavedFrameIsRestoredAlsoAtZeroZero) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    makeController();
    start(1500);
    expectCentred(area);
    EXPECT_EQ(panel().size(), QSize(820, 600));
    // The old panel goes before the new frame is saved, and the next controller reads that frame
    // when it is made. The session keeps running, so the new controller has a panel at once.
    controller.reset();

    FocusPanelRules::saveFrame(*defaults, QRectF(0, 0, 500, 400));
    makeController();
    // A frame at 0,0 is a real position and must not be taken for a missing one, which would
    // centre the panel.
    EXPECT_EQ(panel().pos(), QPoint(0, 0));
    EXPECT_EQ(panel().size(), QSize(500, 400));
    // Moving it keeps the new frame for the next run.
    panel().move(40, 50);
    settle();
    // The move alone is enough to save the frame: the position is new, and the size is still the
    // restored 500 by 400.
    EXPECT_EQ(FocusPanelRules::savedFrame(*defaults), QRectF(40, 50, 500, 400));
}

TEST_F(FocusPanelTest, aSavedFrameOffEveryScreenIsCentred) {
    // With its corner at 9000,9000 the frame is meant to lie outside the screens. Its position is
    // dropped for the centre, but its size is still used.
    FocusPanelRules::saveFrame(*defaults, QRectF(9000, 9000, 500, 400));
    start(1500);
    makeController();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel().size(), QSize(500, 400));
    expectCentred(area);
}

} // namespace
} // namespace tolvan
