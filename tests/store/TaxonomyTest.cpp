#include "store/ProjectPalette.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(ProjectPaletteTest, SlotsAndSuggestionOrder) {
    const auto& table = ProjectPalette::allSlots();
    EXPECT_EQ(table[0], (ProjectPalette::Slot{QStringLiteral("Blue"), QStringLiteral("#2A78D6"),
                                               QStringLiteral("#3987E5")}));
    EXPECT_EQ(table[7], (ProjectPalette::Slot{QStringLiteral("Red"), QStringLiteral("#E34948"),
                                               QStringLiteral("#E66767")}));
    QStringList suggested;
    for (qint64 n = 0; n < 9; ++n)
        suggested << ProjectPalette::suggestedColor(n);
    EXPECT_EQ(suggested, (QStringList{"#2A78D6", "#4A3AA7", "#E87BA4", "#EB6834", "#1BAF7A", "#EDA100", "#008300",
                                      "#E34948", "#2A78D6"}));
}

TEST(ProjectPaletteTest, DarkVariant) {
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#2a78d6")), QStringLiteral("#3987E5"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#123456")), QStringLiteral("#123456"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#008300")), QStringLiteral("#008300"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#1BAF7A")), QStringLiteral("#199E70"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#EDA100")), QStringLiteral("#C98500"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#EB6834")), QStringLiteral("#D95926"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#E34948")), QStringLiteral("#E66767"));
}

TEST(ProjectPaletteTest, NextColor) {
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#2A78D6")), QStringLiteral("#4A3AA7"));
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#4a3aa7")), QStringLiteral("#E87BA4"));
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#E34948")), QStringLiteral("#2A78D6"));
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#123456")), QStringLiteral("#2A78D6"));
    EXPECT_EQ(ProjectPalette::nextColor(QString()), QStringLiteral("#2A78D6"));
}

TEST(ProjectPaletteTest, IsValidHex) {
    struct Case {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("#2A78D6"), true},  {QStringLiteral("#2a78d6"), true},   {QStringLiteral("2A78D6"), true},
        {QStringLiteral(""), false},        {QStringLiteral("#"), false},        {QStringLiteral("##2A78D6"), false},
        {QStringLiteral("#GGGGGG"), false}, {QStringLiteral("#12345"), false},   {QStringLiteral("#1234567"), false},
        {QStringLiteral("#１２３４５６"), false}, {QStringLiteral(" #2A78D6"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectPalette::isValidHex(c.text), c.valid) << c.text.toStdString();
}

} // namespace
} // namespace tolvan
