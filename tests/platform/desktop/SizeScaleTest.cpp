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
        EXPECT_NEAR(sizeScale(), points * dpi / 72 / 13, 1e-9) << points;
    }
    // A font of 13 logical pixels, given in points, is the standard size.
    QFont standard = QGuiApplication::font();
    standard.setPointSizeF(13 * 72 / dpi);
    QGuiApplication::setFont(standard);
    EXPECT_NEAR(sizeScale(), 1.0, 1e-9);
    EXPECT_NEAR(scaledPoints(15), 15.0, 1e-9);
}

} // namespace
} // namespace tolvan
