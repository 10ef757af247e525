/*
 * Checks that sizes follow the application's font. Each case sets a font on QGuiApplication, then
 * compares the scale, the scaled points, the scaled font or the whole pixels with the font's
 * height in pixels over 13. That font belongs to the whole process, so the fixture keeps the one
 * it finds when it is built and sets it again after the case.
 */
#include "platform/SizeScale.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

namespace tolvan {
namespace {

// Sets the application font for one case and puts the one before it back.
class SizeScaleTest : public ::testing::Test {
protected:
    void TearDown() override { QGuiApplication::setFont(m_saved); }

private:
    QFont m_saved = QGuiApplication::font();
};

TEST_F(SizeScaleTest, FollowsTheApplicationFontInPixelsOverTheStandardThirteen) {
    struct Case {
        int pixels;
        double scale;
    };
    // 20 and 10 give scales that are no whole numbers, one above 1 and one below, so a rounded or
    // clamped scale would show.
    for (const Case& c : {Case{13, 1.0}, Case{26, 2.0}, Case{20, 20.0 / 13}, Case{10, 10.0 / 13}}) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(c.pixels);
        QGuiApplication::setFont(font);
        EXPECT_DOUBLE_EQ(sizeScale(), c.scale) << c.pixels;
        EXPECT_DOUBLE_EQ(scaledPoints(11.5), 11.5 * c.scale) << c.pixels;
    }
}

TEST_F(SizeScaleTest, ConvertsAFontSetInPointsAtTheScreensLogicalResolution) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const double dpi = screen->logicalDotsPerInchY();
    for (const double points : {9.0, 10.0, 15.0}) {
        QFont font = QGuiApplication::font();
        font.setPointSizeF(points);
        QGuiApplication::setFont(font);
        // Points become pixels by dpi / 72: at 96 dpi, 9 points are 12 pixels, a scale of 12 / 13.
        EXPECT_NEAR(sizeScale(), points * dpi / 72 / 13, 1e-9) << points;
    }
    // A font of 13 logical pixels, given in points, is the standard size.
    QFont standard = QGuiApplication::font();
    standard.setPointSizeF(13 * 72 / dpi);
    QGuiApplication::setFont(standard);
    EXPECT_NEAR(sizeScale(), 1.0, 1e-9);
    EXPECT_NEAR(scaledPoints(15), 15.0, 1e-9);
}

TEST_F(SizeScaleTest, ScaledFontsAndPixelsGrowWithTheUsersFont) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    const QFont standard = scaledFont(bold, 11.5);
    EXPECT_NEAR(standard.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72, 11.5, 0.01);
    EXPECT_EQ(standard.weight(), QFont::DemiBold);
    EXPECT_EQ(scaledPixels(11), 11);

    font.setPixelSize(20);
    QGuiApplication::setFont(font);
    const QFont larger = scaledFont(bold, 13);
    // The font passed in still has 13 pixels; the size comes from the argument and the application
    // font, 13 * 20 / 13 = 20.
    EXPECT_NEAR(larger.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72, 20, 1e-9);
    EXPECT_EQ(scaledPixels(11), 17); // 16.92, to whole pixels
}

} // namespace
} // namespace tolvan
