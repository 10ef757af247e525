/*
 * Checks the sort keys that place an entry between its neighbours without touching the other keys.
 * key() is run over one table of placements and one of neighbours it refuses, and on a gap with no
 * double left inside. The other tests cover the text form of keys, as seen in the failure
 * messages, and the fresh sequence used for renumbering.
 */
#include "store/FractionalIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tolvan {
namespace {

using FractionalIndex::Failure;

// index is the position the new entry is to take: 0 is before the first key, and the number of
// keys is after the last.
struct KeyCase {
    const char* name;
    std::vector<double> keys;
    std::int64_t index;
    double expected;
};

class FractionalIndexKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FractionalIndexKeyTest, PlacesTheKey) {
    const auto& c = GetParam();
    // Exact comparison works because the expected keys are whole numbers and halves, which a
    // double holds without rounding.
    EXPECT_EQ(FractionalIndex::key(c.keys, c.index), c.expected);
}

// The top is the first key minus 1 (1.0 gives 0.0), the bottom the last plus 1 (2.0 gives 3.0),
// and a place between is the midpoint: -3.0 and -2.0 give -2.5. An empty column gives 0.0 whatever
// the index. In the last case index 2 lies between 1.0 and 2.0, so the 9.0 in front does no harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, FractionalIndexKeyTest,
    ::testing::Values(KeyCase{"EmptyColumnIndexZero", {}, 0, 0.0}, KeyCase{"EmptyColumnAnyIndex", {}, 7, 0.0},
                      KeyCase{"EmptyColumnNegativeIndex", {}, -2, 0.0}, KeyCase{"Top", {1.0, 2.0}, 0, 0.0},
                      KeyCase{"NegativeIndexCountsAsTop", {1.0, 2.0}, -3, 0.0}, KeyCase{"Bottom", {1.0, 2.0}, 2, 3.0},
                      KeyCase{"PastTheBottom", {1.0, 2.0}, 9, 3.0}, KeyCase{"Between", {1.0, 2.0}, 1, 1.5},
                      KeyCase{"BetweenNegativeKeys", {-3.0, -2.0, 5.0}, 1, -2.5},
                      // Only the neighbours around the index are looked at.
                      KeyCase{"IgnoresDisorderElsewhere", {9.0, 1.0, 2.0}, 2, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FractionalIndexTest, AdjacentDoublesAreExhausted) {
    // This is the very next double above 1.0, so a midpoint can only round to one of the two
    // neighbours.
    const double next = std::nextafter(1.0, 2.0);
    try {
        FractionalIndex::key({1.0, next}, 1);
        FAIL() << "expected a failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::exhausted);
        EXPECT_EQ(failure.before(), 1.0);
        EXPECT_EQ(failure.after(), next);
        EXPECT_EQ(failure.description(),
                  QStringLiteral("no value fits between 1.0 and 1.0000000000000002; the column needs renumbering"));
        EXPECT_STREQ(failure.what(), failure.description().toUtf8().constData());
    }
}

struct OrderCase {
    const char* name;
    std::vector<double> keys;
    const char* text;
};

class FractionalIndexOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FractionalIndexOrderTest, RefusesNeighboursOutOfOrder) {
    const auto& c = GetParam();
    try {
        // Index 1 makes the two keys of the case the neighbours of the new place.
        FractionalIndex::key(c.keys, 1);
        FAIL() << "expected a failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::neighboursOutOfOrder);
        EXPECT_EQ(failure.before(), c.keys[0]);
        EXPECT_EQ(failure.after(), c.keys[1]);
        EXPECT_EQ(failure.description(), QString::fromUtf8(c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FractionalIndexOrderTest,
    ::testing::Values(OrderCase{"Equal", {5.0, 5.0}, "sort orders are not ascending: 5.0 then 5.0"},
                      OrderCase{"Descending", {2.0, 1.0}, "sort orders are not ascending: 2.0 then 1.0"},
                      OrderCase{"Halves", {0.5, -0.5}, "sort orders are not ascending: 0.5 then -0.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FractionalIndexTest, FormatsKeysShortestWithAFractionOrExponent) {
    EXPECT_EQ(FractionalIndex::formatKey(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(FractionalIndex::formatKey(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(FractionalIndex::formatKey(2.0), QStringLiteral("2.0"));
    EXPECT_EQ(FractionalIndex::formatKey(0.0), QStringLiteral("0.0"));
    EXPECT_EQ(FractionalIndex::formatKey(-3.0), QStringLiteral("-3.0"));
    EXPECT_EQ(FractionalIndex::formatKey(0.1), QStringLiteral("0.1"));
    // The exponent already marks the text as a floating-point number, so no ".0" is added.
    EXPECT_EQ(FractionalIndex::formatKey(1e300), QStringLiteral("1e+300"));
    EXPECT_EQ(FractionalIndex::formatKey(std::numeric_limits<double>::infinity()), QStringLiteral("inf"));
    // Every text reads back to the same double.
    for (double value : {0.1, 1.0 / 3.0, std::nextafter(1.0, 2.0), 123456.789, 5e-324}) {
        bool ok = false;
        // Shortest must not mean rounded: the double after 1.0 needs all 17 digits, and 5e-324 is
        // the smallest positive double.
        EXPECT_EQ(FractionalIndex::formatKey(value).toDouble(&ok), value);
        EXPECT_TRUE(ok);
    }
}

TEST(FractionalIndexTest, Renumbered) {
    EXPECT_EQ(FractionalIndex::renumbered(3), (std::vector<double>{0.0, 1.0, 2.0}));
    // Zero and negative counts give an empty list, not an error.
    EXPECT_TRUE(FractionalIndex::renumbered(0).empty());
    EXPECT_TRUE(FractionalIndex::renumbered(-4).empty());
}

} // namespace
} // namespace tolvan
