/*
 * Feeds lengths in seconds to durationText and compares the short text expected for each: seconds
 * alone below a minute, then minutes, then hours with the minutes left over.
 */
#include "base/DurationText.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvan {
namespace {

// The name ends up in the test's name and so has to be unique, with letters and digits alone.
struct TextCase {
    const char* name;
    double seconds;
    const char* duration;
};

class DurationTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(DurationTextTest, secondsThenMinutesThenHoursAndMinutes) {
    EXPECT_EQ(durationText(GetParam().seconds), QString::fromUtf8(GetParam().duration));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DurationTextTest,
    testing::Values(TextCase{"zero", 0, "—"}, TextCase{"negative", -5, "—"}, TextCase{"underAHalf", 0.49, "—"},
                    TextCase{"aHalfRoundsUp", 0.5, "1s"}, TextCase{"seconds", 45, "45s"},
                    TextCase{"aHalfUnderAMinuteRoundsToAMinute", 59.5, "1m"}, TextCase{"aMinute", 60, "1m"},
                    TextCase{"minutesTruncate", 119, "1m"}, TextCase{"twentyFiveMinutes", 1500, "25m"},
                    TextCase{"justUnderAnHour", 3599, "59m"}, TextCase{"anHour", 3600, "1h"},
                    TextCase{"aRestUnderAMinuteIsDropped", 3659, "1h"}, TextCase{"anHourAndAMinute", 3660, "1h 1m"},
                    TextCase{"hourAndAHalf", 5400, "1h 30m"}, TextCase{"justUnderTwoHours", 7199, "1h 59m"},
                    TextCase{"hoursAreNotCapped", 90000, "25h"}, TextCase{"tenHours", 36000 + 61, "10h 1m"},
                    TextCase{"notANumber", std::numeric_limits<double>::quiet_NaN(), "—"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvan
