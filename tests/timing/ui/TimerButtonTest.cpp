/*
 * Clicks a real timer button and checks its text, tooltip, icon and the timer behind it. The start
 * callback stands in for the board: it counts the request, then starts the timer with a preset
 * length or gives up when there is none. Starting and stopping finish asynchronously, so tests
 * wait for the timer's state before they read the button.
 */
#include "timing/ui/TimerButton.h"

#include "timing/ui/FocusTimerFixture.h"

#include <QImage>

#include <algorithm>
#include <utility>

namespace tolvan {
namespace {

using Stage = FocusPresentation::Stage;

class TimerButtonTest : public test::FocusTimerFixture {
protected:
    // The board's start without a desktop trip: a length (none when the question was cancelled), then the timer.
    TimerButton::StartFocus boardStart() {
        // The card is taken by value so that it lives in the coroutine's frame and stays valid
        // across the await.
        return [this](Card card) -> QCoro::Task<> {
            // Counted before the length is looked at, so a cancelled request is still seen by the
            // test that waits for it.
            ++starts;
            if (!answer)
                co_return;
            co_await timer->start(std::move(card), *answer);
        };
    }

    // Seconds passed to the timer; resetting it plays the cancelled question.
    std::optional<qint64> answer = 1500;
    int starts = 0;
};

TEST_F(TimerButtonTest, anArchivedCardShowsADisabledButtonWithTheUnarchiveHelp) {
    TimerButton button(addCard(u"Old"_qs, true), *timer, boardStart());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), u"Start Timer"_qs);
    EXPECT_EQ(button.toolTip(), u"Unarchive this card to track time on it."_qs);
}

TEST_F(TimerButtonTest, startingHereStopsTheOtherFocusAndStoppingRaisesTheRating) {
    const Card other = addCard(u"Other"_qs);
    const Card card = addCard(u"Here"_qs);
    // Started on the timer directly, so it does not count in starts and the one counted later
    // comes from the click.
    test::await(timer->start(other, 600));
    TimerButton button(card, *timer, boardStart());
    EXPECT_EQ(button.text(), u"Start Timer"_qs);
    EXPECT_EQ(button.toolTip(), u"Start Focus on this card. Any other Focus stops."_qs);

    button.click();
    ASSERT_TRUE(test::waitUntil([&] { return timer->isRunning(card); }));
    EXPECT_FALSE(timer->isRunning(other));
    EXPECT_EQ(button.text(), u"Stop Timer"_qs);
    EXPECT_EQ(button.toolTip(), u"Stop Focus on this card"_qs);

    button.click();
    ASSERT_TRUE(test::waitUntil([&] { return timer->presentation().stage() == Stage::rating; }));
    EXPECT_FALSE(timer->openSession());
    EXPECT_EQ(button.text(), u"Start Timer"_qs);
    EXPECT_EQ(starts, 1); // the stop went to the timer, not through the board
}

TEST_F(TimerButtonTest, aCancelledLengthQuestionStartsNothing) {
    answer.reset();
    TimerButton button(addCard(u"Here"_qs), *timer, boardStart());
    button.click();
    ASSERT_TRUE(test::waitUntil([&] { return starts == 1; }));
    // Nothing signals that a start did not happen, so any work left by the request gets a chance
    // to run before the checks.
    settle();
    EXPECT_FALSE(timer->openSession());
    EXPECT_EQ(button.text(), u"Start Timer"_qs);
}

// The darkest and the lightest opaque pixel of the button's icon.
std::pair<int, int> iconLightness(const TimerButton& button) {
    const QImage image = button.icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    // The extremes start reversed so that the first opaque pixel replaces both; with no such pixel
    // the pair stays 255 and 0.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Half-transparent edge pixels are left out, since their colour says little about the
            // symbol's own.
            if (pixel.alpha() < 200)
                continue;
            darkest = std::min(darkest, pixel.lightness());
            lightest = std::max(lightest, pixel.lightness());
        }
    }
    return {darkest, lightest};
}

TEST_F(TimerButtonTest, theSymbolIsDrawnInTheButtonsTextColourInEitherLook) {
    TimerButton button(addCard(u"Here"_qs), *timer, boardStart());
    QPalette dark = button.palette();
    dark.setColor(QPalette::Button, QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    button.setPalette(dark);
    const auto [darkestOnDark, lightestOnDark] = iconLightness(button);
    // Text 0xEE has lightness 238 and the button 0x32 has 50. Testing the darkest pixel means the
    // whole symbol must be light, not just part of it.
    EXPECT_GT(darkestOnDark, 200) << lightestOnDark;

    QPalette light = button.palette();
    light.setColor(QPalette::Button, QColor(0xF4, 0xF4, 0xF4));
    light.setColor(QPalette::ButtonText, QColor(0x10, 0x10, 0x10));
    button.setPalette(light);
    const auto [darkestOnLight, lightestOnLight] = iconLightness(button);
    // The mirror case: text 0x10 is 16, so even the lightest pixel must stay below 60. An icon
    // kept from the dark palette would fail here.
    EXPECT_LT(lightestOnLight, 60) << darkestOnLight;

    // The running state is checked for having an icon at all; its colours are not measured again.
    test::await(timer->start(button.card(), 600));
    settle();
    EXPECT_EQ(button.text(), u"Stop Timer"_qs);
    EXPECT_FALSE(button.icon().isNull());
}

} // namespace
} // namespace tolvan
