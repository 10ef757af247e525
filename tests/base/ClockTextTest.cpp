/*
 * Feeds lengths in seconds to clockText and compares the text with the m:ss or h:mm:ss form
 * expected for each, including negative, infinite and not-a-number input, which read as zero.
 */
#include "base/ClockText.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvan {
namespace {

// The name becomes part of the test's name, so it must be unique in the list and made of letters
// and digits.
struct ClockCase {
    const char* name;
    double seconds;
    const char* clock;
};

class ClockTextTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTextTest, minutesAndSecondsBelowAnHourThenHours) {
    EXPECT_EQ(clockText(GetParam().seconds), QString::fromUtf8(GetParam().clock));
}

// The length is rounded to whole seconds before it is split: 3599.5 becomes 3600 and reads
// 1:00:00, not 59:60. Minutes get a leading zero once hours are shown, as in 3659 = 3600 + 59
// giving 1:00:59, and hours run on past 24.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ClockTextTest,
    testing::Values(ClockCase{"zero", 0, "0:00"}, ClockCase{"negative", -5, "0:00"},
                    ClockCase{"underAHalf", 0.4, "0:00"}, ClockCase{"aHalfRoundsUp", 0.5, "0:01"},
                    ClockCase{"seconds", 45, "0:45"}, ClockCase{"fractionsRoundDown", 59.4, "0:59"},
                    ClockCase{"justUnderAMinuteRoundsUp", 59.6, "1:00"}, ClockCase{"twentyFiveMinutes", 1500, "25:00"},
                    ClockCase{"justUnderAnHour", 3599, "59:59"}, ClockCase{"roundsUpToAnHour", 3599.5, "1:00:00"},
                    ClockCase{"anHour", 3600, "1:00:00"}, ClockCase{"hourAndSeconds", 3659, "1:00:59"},
                    ClockCase{"tenHours", 36000 + 61, "10:01:01"}, ClockCase{"hundredHours", 360000, "100:00:00"},
                    ClockCase{"aDayLessASecond", 86399, "23:59:59"},
                    ClockCase{"notANumber", std::numeric_limits<double>::quiet_NaN(), "0:00"},
                    ClockCase{"infinite", std::numeric_limits<double>::infinity(), "0:00"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvan
