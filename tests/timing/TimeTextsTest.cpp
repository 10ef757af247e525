#include "timing/TimeTexts.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct TextCase {
    const char* name;
    double seconds;
    const char* clock;
    const char* duration;
};

class TimeTextsTest : public testing::TestWithParam<TextCase> {};

TEST_P(TimeTextsTest, clockAndDurationTexts) {
    EXPECT_EQ(clockText(GetParam().seconds), QString::fromUtf8(GetParam().clock));
    EXPECT_EQ(durationText(GetParam().seconds), QString::fromUtf8(GetParam().duration));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TimeTextsTest,
    testing::Values(TextCase{"zero", 0, "0:00", "—"}, TextCase{"negative", -5, "0:00", "—"},
                    TextCase{"underAHalf", 0.4, "0:00", "—"}, TextCase{"aHalfRoundsUp", 0.5, "0:01", "1s"},
                    TextCase{"seconds", 45, "0:45", "45s"}, TextCase{"justUnderAMinute", 59.6, "1:00", "1m"},
                    TextCase{"twoMinutes", 120, "2:00", "2m"}, TextCase{"twentyFiveMinutes", 1500, "25:00", "25m"},
                    TextCase{"justUnderAnHour", 3599, "59:59", "59m"}, TextCase{"anHour", 3600, "1:00:00", "1h"},
                    TextCase{"hourAndAHalf", 5400, "1:30:00", "1h 30m"},
                    TextCase{"hourAndSeconds", 3659, "1:00:59", "1h"},
                    TextCase{"tenHours", 36000 + 61, "10:01:01", "10h 1m"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvan
