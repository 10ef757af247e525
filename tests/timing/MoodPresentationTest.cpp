/*
 * Pins down how the moods are presented: their order, titles, emoji and dark and light colours,
 * with one table row per mood. The second test keeps the displayed title apart from the stored
 * text.
 */
#include "timing/MoodPresentation.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct MoodRow {
    Mood mood;
    const char* title;
    char32_t emoji;
    const char* dark;
    const char* light;
};

TEST(MoodPresentation, titlesEmojiAndColoursFollowTheMoodOrder) {
    const MoodRow rows[] = {
        {Mood::deep, "Deep", U'\U0001F603', "#008300", "#008300"},
        {Mood::focused, "Focused", U'\U0001F642', "#199E70", "#1BAF7A"},
        {Mood::ok, "OK", U'\U0001F610', "#C98500", "#EDA100"},
        {Mood::scattered, "Scattered", U'\U0001F615', "#D95926", "#EB6834"},
        {Mood::interrupted, "Interrupted", U'\U0001F61E', "#E66767", "#E34948"},
    };
    // The loop uses one index for both lists, so their lengths must agree before it runs.
    ASSERT_EQ(allMoods().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const MoodRow& row = rows[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(allMoods()[i], row.mood);
        EXPECT_EQ(moodTitle(row.mood), QString::fromUtf8(row.title));
        // Each emoji is a single code point without a terminator, so the length of 1 has to be
        // given.
        EXPECT_EQ(moodEmoji(row.mood), QString::fromUcs4(&row.emoji, 1));
        EXPECT_EQ(moodColors(row.mood), (MoodColors{QString::fromUtf8(row.dark), QString::fromUtf8(row.light)}));
    }
}

TEST(MoodPresentation, okIsTitledInCapitalsButStoredInLowerCase) {
    EXPECT_EQ(moodTitle(Mood::ok), u"OK");
    EXPECT_EQ(storedValue(Mood::ok), u"ok");
    // Stored text is matched exactly: the title "Deep" is no stored value and gives an empty
    // result.
    EXPECT_EQ(moodFromStored(QStringLiteral("Deep")), std::nullopt);
}

} // namespace
} // namespace tolvan
