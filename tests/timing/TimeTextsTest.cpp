/*
 * Checks how a number of seconds becomes a short duration text, from a dash for nothing up to
 * hours and minutes.
 */
#include "timing/TimeTexts.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct TextCase {
    const char* name;
    double seconds;
    const char* duration;
};

class TimeTextsTest : public testing::TestWithParam<TextCase> {};

TEST_P(TimeTextsTest, durationTexts) {
    EXPECT_EQ(durationText(GetParam().seconds), QString::fromUtf8(GetParam().duration));
}

// Seconds are rounded first, so 0.5 gives "1s" and 59.6 becomes 60 and gives "1m". From a minute
// on, leftover seconds are dropped: 3599 is "59m", and 36061 is 10 hours, 1 minute and 1 second,
// shown as "10h 1m". Zero minutes are left out, as in "1h" for 3659.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TimeTextsTest,
    testing::Values(TextCase{"zero", 0, "—"}, TextCase{"negative", -5, "—"},
                    TextCase{"underAHalf", 0.4, "—"}, TextCase{"aHalfRoundsUp", 0.5, "1s"},
                    TextCase{"seconds", 45, "45s"}, TextCase{"justUnderAMinute", 59.6, "1m"},
                    TextCase{"twoMinutes", 120, "2m"}, TextCase{"twentyFiveMinutes", 1500, "25m"},
                    TextCase{"justUnderAnHour", 3599, "59m"}, TextCase{"anHour", 3600, "1h"},
                    TextCase{"hourAndAHalf", 5400, "1h 30m"},
                    TextCase{"hourAndSeconds", 3659, "1h"},
                    TextCase{"tenHours", 36000 + 61, "10h 1m"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvan
