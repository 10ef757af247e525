/*
 * Checks the timer button's label, symbol, help text and final flag for the four combinations of
 * archived (the first argument) and running (the second).
 */
#include "timing/TimerButtonState.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(TimerButtonState, labelSymbolAndHelpFollowTheCardAndTheArchivedHelpWins) {
    EXPECT_EQ(TimerButtonState::of(false, false),
              (TimerButtonState{u"Start Timer"_qs, u"play.fill"_qs,
                                u"Start Focus on this card. Any other Focus stops."_qs, true}));
    EXPECT_EQ(TimerButtonState::of(false, true),
              (TimerButtonState{u"Stop Timer"_qs, u"stop.fill"_qs, u"Stop Focus on this card"_qs, true}));
    EXPECT_EQ(
        TimerButtonState::of(true, false),
        (TimerButtonState{u"Start Timer"_qs, u"play.fill"_qs, u"Unarchive this card to track time on it."_qs, false}));
    // Running still decides the label and symbol here, while archived decides the help text and
    // sets the last field to false.
    EXPECT_EQ(
        TimerButtonState::of(true, true),
        (TimerButtonState{u"Stop Timer"_qs, u"stop.fill"_qs, u"Unarchive this card to track time on it."_qs, false}));
}

} // namespace
} // namespace tolvan
