/*
 * Runs one table of folder names through two questions: which number the name starts with, and how
 * many characters its leading digits take. Each row is asked both, because the answers can part: a
 * run too large for 64 bits has no number but keeps its length.
 */
#include "folders/TaskFolderNumber.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {
namespace {

TEST(TaskFolderNumber, ReadsTheLeadingDigitsAsWholeCharacters) {
    struct Case {
        const char* label;
        QString name;
        std::optional<std::int64_t> number;
        // 19 or 20 for the overflowing rows, so a missing number does not imply a length of 0.
        qsizetype digits;
    };
    const QList<Case> cases = {
        {"leading zeros", QStringLiteral("007-x"), 7, 3},
        {"digits and a blank", QStringLiteral("2024 Notes"), 2024, 4},
        {"digits alone", QStringLiteral("3"), 3, 1},
        {"no leading digit", QStringLiteral("x1"), std::nullopt, 0},
        {"an Arabic-Indic digit is not ASCII", QStringLiteral("\u0663-arabic"), std::nullopt, 0},
        {"a full-width digit is not ASCII", QStringLiteral("\uFF11-wide"), std::nullopt, 0},
        {"the largest 64-bit value", QStringLiteral("9223372036854775807-x"), 9223372036854775807LL, 19},
        {"one above it overflows", QStringLiteral("9223372036854775808-x"), std::nullopt, 19},
        {"twenty nines overflow", QStringLiteral("99999999999999999999-big"), std::nullopt, 20},
        {"a digit with a combining accent is no digit", QStringLiteral("1\u0301-x"), std::nullopt, 0},
        {"the accent ends the run before its digit", QStringLiteral("12\u0301-x"), 1, 1},
        {"a keycap sequence is no digit", QStringLiteral("1\uFE0F\u20E3"), std::nullopt, 0},
        {"a zero-width joiner joins too", QStringLiteral("4\u200D"), std::nullopt, 0},
        {"a zero-width non-joiner does too", QStringLiteral("4\u200C"), std::nullopt, 0},
        {"a following letter is separate", QStringLiteral("4a"), 4, 1},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since all rows share the same two expectations.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TaskFolderNumber::leadingNumber(c.name), c.number);
        EXPECT_EQ(TaskFolderNumber::leadingDigitLength(c.name), c.digits);
    }
}

} // namespace
} // namespace tolvan
