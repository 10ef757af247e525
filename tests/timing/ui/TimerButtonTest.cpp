#include "timing/ui/TimerButton.h"

#include "timing/ui/FocusTimerFixture.h"

namespace tolvan {
namespace {

using Stage = FocusPresentation::Stage;

class TimerButtonTest : public test::FocusTimerFixture {
protected:
    // The board's start without a desktop trip: a length (none when the question was cancelled), then the timer.
    TimerButton::StartFocus boardStart() {
        return [this](Card card) -> QCoro::Task<> {
            ++starts;
            if (!answer)
                co_return;
            co_await timer->start(std::move(card), *answer);
        };
    }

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
    settle();
    EXPECT_FALSE(timer->openSession());
    EXPECT_EQ(button.text(), u"Start Timer"_qs);
}

} // namespace
} // namespace tolvan
