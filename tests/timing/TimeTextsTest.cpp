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

TEST(ParseHexColor, readsSixDigitsWithOrWithoutTheHashAndRefusesTheRest) {
    EXPECT_EQ(parseHexColor(u"#008300"_qs), (RgbColor{0, 131 / 255.0, 0}));
    EXPECT_EQ(parseHexColor(u" ff0080\n"_qs), (RgbColor{1, 0, 128 / 255.0}));
    for (const QString& bad : {u""_qs, u"#"_qs, u"#12345"_qs, u"#1234567"_qs, u"##123456"_qs, u"#12 456"_qs,
                               u"#GG0000"_qs, u"+12345"_qs, u"0x1234"_qs})
        EXPECT_EQ(parseHexColor(bad), std::nullopt) << bad.toStdString();
}

} // namespace
} // namespace tolvan
