/*
 * Checks NaturalOrder, which compares names with digit runs taken by value and without regard to
 * case or to composed and decomposed spelling. A table of pairs tests compare() in both
 * directions, and one test sorts a short list with lessThan().
 */
#include "base/NaturalOrder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace tolvan {
namespace {

struct OrderCase {
    const char* name;
    const char16_t* first;
    const char16_t* second;
    int expected; // sign of compare(first, second)
};

class NaturalOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Only the sign of compare() is tested, not its size: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST_P(NaturalOrderTest, comparesAsAFileManagerDoes) {
    const OrderCase& c = GetParam();
    const QString a = QString::fromUtf16(c.first);
    const QString b = QString::fromUtf16(c.second);
    EXPECT_EQ(sign(NaturalOrder::compare(a, b)), c.expected);
    // Swapping the arguments must flip the sign, and 0 must stay 0; a sort depends on this.
    EXPECT_EQ(sign(NaturalOrder::compare(b, a)), -c.expected);
}

// In "a 007 b" against "a 8" the value 7 is less than 8, which decides before the trailing " b" is
// reached. The long runs do not fit into 64 bits, so digit runs cannot be compared by converting
// them to a machine integer.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NaturalOrderTest,
    ::testing::Values(
        OrderCase{"digitRunsByValue", u"Task 2", u"Task 10", -1}, OrderCase{"caseIgnored", u"alpha", u"Zeta", -1},
        OrderCase{"caseOnlyDifferenceIsEqual", u"Plans", u"PLANS", 0},
        OrderCase{"leadingZerosIgnored", u"007", u"7", 0}, OrderCase{"leadingZerosThenValue", u"a 007 b", u"a 8", -1},
        OrderCase{"prefixFirst", u"a", u"a 2", -1}, OrderCase{"emptyFirst", u"", u"a", -1},
        OrderCase{"longRunsBeyond64Bits", u"v99999999999999999999999", u"v100000000000000000000000", -1},
        OrderCase{"digitsBeforeLetters", u"2 plans", u"plans", -1},
        OrderCase{"otherScriptDigitsByValue", u"x \u0663", u"x 12", -1}, // Arabic-Indic three
        OrderCase{"composedEqualsDecomposed", u"caf\u00E9", u"cafe\u0301", 0},
        OrderCase{"fullCaseFolding", u"stra\u00DFe", u"STRASSE", 0}, OrderCase{"versionLike", u"1.9.2", u"1.10.0", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NaturalOrder, sortsAMixedList) {
    QStringList names{QStringLiteral("b.txt"), QStringLiteral("a 10.md"), QStringLiteral("A 2.md"),
                      QStringLiteral("a 1.md")};
    // Names that differ only in case or leading zeros compare as equal, and a stable sort keeps
    // those in their given order.
    std::stable_sort(names.begin(), names.end(), NaturalOrder::lessThan);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a 1.md"), QStringLiteral("A 2.md"), QStringLiteral("a 10.md"),
                                  QStringLiteral("b.txt")}));
}

} // namespace
} // namespace tolvan
