// The rating's own dismissal after a minute, and that it leaves nothing asleep once it is no longer needed.
#include "timing/ui/FocusPanelController.h"
#include "timing/ui/FocusTimerFixture.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using Stage = FocusPresentation::Stage;

class FocusPanelDismissalTest : public test::FocusTimerFixture {
protected:
    void SetUp() override {
        FocusTimerFixture::SetUp();
        card = addCard(u"Budget review"_qs);
        controller = std::make_unique<FocusPanelController>(*timer, *defaults, nullptr);
        test::await(timer->start(card, 1500));
        settle();
        test::await(timer->stop());
        settle();
        ASSERT_EQ(timer->presentation().stage(), Stage::rating);
    }
    void TearDown() override {
        controller.reset();
        FocusTimerFixture::TearDown();
    }
    void advance(std::chrono::seconds by) {
        clock.advance(by);
        settle();
    }

    Card card;
    std::unique_ptr<FocusPanelController> controller;
};

TEST_F(FocusPanelDismissalTest, anUnansweredRatingGoesAfterAMinute) {
    advance(59s);
    EXPECT_EQ(timer->presentation().stage(), Stage::rating);
    advance(1s);
    EXPECT_EQ(timer->presentation().stage(), Stage::hidden);
    EXPECT_EQ(clock.sleepers(), 0u);
}

TEST_F(FocusPanelDismissalTest, aRatingGivenEndsTheWaitWithinASecond) {
    const QString session = timer->presentation().session()->id;
    test::await(timer->rate(Mood::ok, session));
    settle();
    ASSERT_EQ(timer->presentation().stage(), Stage::hidden);
    // Nothing stays asleep for the rest of the minute (an app quitting now leaves no wait behind).
    advance(1s);
    EXPECT_EQ(clock.sleepers(), 0u);
    EXPECT_EQ(storedMood(session), u"ok"_qs);
}

} // namespace
} // namespace tolvan
