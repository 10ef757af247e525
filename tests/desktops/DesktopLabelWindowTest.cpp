/*
 * Checks the real label window that names a desktop: how it picks text size and colors, where it
 * sits on the screen, and how it behaves while being moved to its desktop. The window is driven
 * directly, without the controller that normally makes it. Moves go through a fake provider that
 * counts requests, or through one that holds its answer back until the test releases it.
 */
#include "desktops/ui/DesktopLabelWindow.h"

#include "base/Completion.h"
#include "platform/SizeScale.h"
#include "support/FakeSpaceProvider.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace tolvan {
namespace {

using test::FakeSpaceProvider;

TEST(DesktopLabelWindowTest, drawsTheNameOnItsColourOnlyWhenEitherChanges) {
    DesktopLabelWindow window(FakeSpaceProvider::spaceUUID(1), nullptr);
    window.configureLayers();
    EXPECT_EQ(window.size(), QSize(scaledPixels(360), scaledPixels(120)));
    window.apply(u"A"_qs, u"#E34948"_qs);
    EXPECT_EQ(window.fontPoints(), 46);
    EXPECT_EQ(window.textColor(), QColor(Qt::black));
    EXPECT_EQ(window.cardColor(), QColor(0xE3, 0x49, 0x48));
    window.apply(u"A"_qs, u"#E34948"_qs);
    // Two identical calls to apply gave one drawing; the counter moves again below when the color
    // alone changes.
    EXPECT_EQ(window.draws(), 1);
    window.apply(u"A"_qs, u"#000000"_qs);
    EXPECT_EQ(window.draws(), 2);
    EXPECT_EQ(window.textColor(), QColor(Qt::white));
    // Text that is no color gives the fallback grey instead of keeping the black from the call
    // before.
    window.apply(u"A"_qs, u"not a colour"_qs);
    EXPECT_EQ(window.cardColor(), QColor(0x8E, 0x8E, 0x93));
    test::saveScreenshot(window, u"desktop-label-short"_qs);

    // Sixty wide letters do not fit even at 30 points, the smallest size used, so the text is cut
    // and ends in an ellipsis.
    const QString wide(60, u'W');
    window.apply(wide, u"#4A3AA7"_qs);
    EXPECT_EQ(window.fontPoints(), 30);
    EXPECT_TRUE(window.shownText().endsWith(QChar(0x2026))) << window.shownText().toStdString();
    EXPECT_TRUE(window.textColor() == QColor(Qt::white));
    test::saveScreenshot(window, u"desktop-label-long"_qs);
}

TEST(DesktopLabelWindowTest, sitsInTheLowerLeftCornerOfTheScreensAvailableArea) {
    DesktopLabelWindow window(FakeSpaceProvider::spaceUUID(1), nullptr);
    window.positionOnScreen(std::nullopt);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The left edge is 64 scaled pixels in from the available area, and the window's bottom edge
    // is the same distance above the area's bottom.
    EXPECT_EQ(window.pos(),
              QPoint(area.left() + scaledPixels(64), area.top() + area.height() - scaledPixels(64) - window.height()));
    window.positionOnScreen(99); // no such screen: the primary one
    EXPECT_EQ(window.pos().x(), area.left() + scaledPixels(64));
}

TEST(DesktopLabelWindowTest, aPlacedLabelAsksNoMoreAndOneClosedDuringItsMoveStaysClosed) {
    FakeSpaceProvider provider;
    DesktopLabelWindow window(FakeSpaceProvider::spaceUUID(2), nullptr);
    window.apply(u"Alpha"_qs, u"#2A78D6"_qs);
    EXPECT_TRUE(test::await(window.moveToSpace(provider)));
    EXPECT_TRUE(window.isPlaced());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(provider.moveRequests().size(), 1);
    // Still answers true, but the request count stays at 1 because a placed label has nothing left
    // to ask.
    EXPECT_TRUE(test::await(window.moveToSpace(provider)));
    EXPECT_EQ(provider.moveRequests().size(), 1);

    // A provider whose confirmation comes on a later turn: the label is closed meanwhile.
    class LateProvider final : public SpaceProviding {
    public:
        bool isAvailable() const override { return true; }
        std::optional<QString> activeSpaceUUID() const override { return std::nullopt; }
        QList<SpaceDisplay> displays() const override { return {}; }
        QCoro::Task<bool> switchToSpace(QString, CancelToken) override { co_return false; }
        void observeActiveSpace(ActiveSpaceHandler) override {}
        void stopObservingActiveSpace() override {}
        // Suspends until the test finishes confirmed and then reports success, so a false result
        // below can come only from the label itself.
        QCoro::Task<bool> moveWindow(WindowNumber, QString, CancelToken) override {
            co_await confirmed;
            co_return true;
        }
        bool canPlaceWindows() const override { return true; }
        Completion<> confirmed{QCoreApplication::instance()};
    } late;
    DesktopLabelWindow closing(FakeSpaceProvider::spaceUUID(3), nullptr);
    // The task starts running at once and stops inside moveWindow. That leaves a window of time in
    // which close can be called on a move under way.
    auto moving = closing.moveToSpace(late);
    closing.close();
    late.confirmed.finish();
    // The provider said true, yet the move counts as failed because the label was closed before
    // the answer came.
    EXPECT_FALSE(test::await(std::move(moving)));
    EXPECT_FALSE(closing.isPlaced());
    EXPECT_FALSE(closing.isVisible());
}

} // namespace
} // namespace tolvan
