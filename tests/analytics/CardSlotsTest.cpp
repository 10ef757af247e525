#include "analytics/CardSlots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvan {
namespace {

// Ids that differ only in their last byte, in a byte past the eighth, in length (a prefix of another), the empty id,
// ids with bytes beyond ASCII and ids much longer than a UUID: each gets its own slot, numbered in order of first
// sight, and keeps it as the table grows far past the size it was made for.
TEST(CardSlotsTest, everyDistinctIdKeepsTheSlotItWasFirstGiven) {
    std::vector<std::string> ids{"",
                                 "A",
                                 "AB",
                                 "ABCDEFGH",
                                 "ABCDEFGHI",
                                 "ABCDEFGHJ",
                                 "4F1C2A7E-0000-4000-8000-000000000001",
                                 "4F1C2A7E-0000-4000-8000-000000000002",
                                 "4F1C2A7E-1000-4000-8000-000000000001",
                                 "Karte \xC3\xBC\xE2\x80\x94 \xF0\x9F\x93\x8C",
                                 std::string(300, 'x'),
                                 std::string(300, 'x') + "y"};
    for (int i = 0; i < 5000; ++i)
        ids.push_back("4F1C2A7E-0000-4000-8000-" + std::to_string(100000000000 + i));
    CardSlots slots(4);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(slots.slotOf(ids[i]), i) << ids[i];
    ASSERT_EQ(slots.size(), ids.size());
    for (std::size_t i = ids.size(); i-- > 0;) {
        EXPECT_EQ(slots.slotOf(ids[i]), i) << ids[i];
        EXPECT_EQ(slots.id(std::uint32_t(i)), ids[i]);
    }
    EXPECT_EQ(slots.size(), ids.size());
}

} // namespace
} // namespace tolvan
