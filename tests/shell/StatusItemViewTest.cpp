// The status item on screen: the strip where there is no tray, the tray icon where there is one.
#include "shell/ui/StatusItem.h"

#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "shell/StatusItemController.h"
#include "shell/ui/StatusMark.h"
#include "shell/ui/StatusStrip.h"
#include "store/ProjectPalette.h"
#include "support/BoardCommandsFixture.h"
#include "support/PaintCounter.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

namespace tolvan {
namespace {

// Puts a StatusItem on screen over a StatusItemController and checks what the user gets in its two
// forms, strip and tray icon. The controller reads its models through a callback that yields
// nothing until `built` is set, so a test sees the state before start-up first and the running one
// after runFocus(). The tray's presence is faked through `trayThere` and the argument of
// makeItem(), and the item's actions only raise counters that the tests compare. Changes reach the
// widgets through the event loop, so turn() comes between a change and the checks on it. Some
// tests need no item and draw a StatusStrip directly.
class StatusItemViewTest : public test::BoardCommandsFixture {
protected:
    void SetUp() override {
        BoardCommandsFixture::SetUp();
        // The lambda reads `built`, `timer` and `model` through `this` when it is called, so
        // flipping the flag later is enough to change its answer.
        controller = std::make_unique<StatusItemController>([this]() -> std::optional<StatusItemController::Models> {
            if (!built)
                return std::nullopt;
            return StatusItemController::Models{timer.get(), model.get(), nullptr, false};
        });
        // Runs while `built` is still false, so the controller has already been through an update
        // without models when a test creates its item.
        controller->update();
    }
    void TearDown() override {
        // The item was given a reference to the controller, and the controller's callback reaches
        // into the fixture's timer and model. Tearing down in the order item, controller, base
        // keeps what is referred to alive longer than what refers to it.
        item.reset();
        controller.reset();
        BoardCommandsFixture::TearDown();
    }
    void makeItem(bool trayAvailable) {
        item = std::make_unique<StatusItem>(*controller,
                                            StatusItem::Actions{[this] { ++clicks; }, [this] { ++showBoards; },
                                                                [this] { ++quits; }, [this] { ++settingsOpened; }},
                                            nullptr);
        // `trayAvailable` is copied and stays fixed for the item, while `trayThere` is read at
        // every call, so a test can take the tray away afterwards. The answer is installed before
        // show(), so the item does not first appear by the desktop's real tray.
        item->setTrayAvailability([this, trayAvailable] { return trayAvailable && trayThere; });
        item->show();
    }
    // Several rounds, because handling one event may post another that a single pass could leave
    // waiting.
    void turn() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // A focus session on "Budget review" with 25 minutes to go.
    void runFocus() {
        const Card budget = addCard(u"Budget review"_qs, CardStatus::inProgress);
        // A failed ASSERT here leaves only runFocus(); the calling test goes on and fails at its
        // own checks.
        ASSERT_TRUE(load());
        // Must be set before invalidate(), or the refresh it leads to would still get nullopt from
        // the callback.
        built = true;
        controller->invalidate(); // as the graph's arrival does
        turn();
        startSession(stored(budget.id));
        turn();
    }
    bool built = false;
    bool trayThere = true;
    std::unique_ptr<StatusItemController> controller;
    std::unique_ptr<StatusItem> item;
    int clicks = 0;
    int showBoards = 0;
    int quits = 0;
    int settingsOpened = 0;
};

TEST_F(StatusItemViewTest, withoutATrayTheStripShowsTheGlyphAloneAtTheTopRightBeforeStartUp) {
    makeItem(false);
    ASSERT_EQ(item->form(), StatusItem::Form::strip);
    StatusStrip* strip = item->strip();
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->content(), StatusItemContent{});
    EXPECT_FALSE(item->trayIcon());

    const Qt::WindowFlags flags = strip->windowFlags();
    EXPECT_EQ(strip->windowType(), Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(strip->testAttribute(Qt::WA_ShowWithoutActivating));

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Both corners come from QRect, whose right edge is left + width - 1, so the two sides count
    // the edge alike.
    EXPECT_EQ(strip->geometry().topRight(), area.topRight());
    test::saveScreenshot(*strip, u"shell-status-strip-glyph"_qs);
}

TEST_F(StatusItemViewTest, theStripShowsTheRunningTitleAndKeepsItsPlaceAsTheTextGrows) {
    makeItem(false);
    StatusStrip* strip = item->strip();
    // Taken while the strip shows the mark alone; it is the baseline for the growth check after
    // runFocus().
    const int glyphWidth = strip->width();
    runFocus();
    // The title is shortened: "Budget review" keeps its first eight characters, "Budget r", and
    // gets an ellipsis.
    ASSERT_EQ(strip->content().text, u"Focus: Budget r… · 25:00"_qs);
    EXPECT_GT(strip->width(), glyphWidth);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(strip->geometry().topRight(), area.topRight());
    test::saveScreenshot(*strip, u"shell-status-strip-focus"_qs);

    // The clock runs: the width stays while the digits change, and the strip is painted again.
    const int width = strip->width();
    // Created once the focus text is in place, so the paints that brought it up are not counted.
    test::PaintCounter paints(*strip);
    clock.advance(std::chrono::seconds(1));
    turn();
    EXPECT_EQ(strip->content().text, u"Focus: Budget r… · 24:59"_qs);
    EXPECT_EQ(strip->width(), width);
    // Kept as a baseline: the later check wants exactly this count, so even one needless repaint
    // fails it.
    const int painted = paints.paints(strip);
    EXPECT_GE(painted, 1);
    // Nothing changed: nothing is painted again.
    controller->update();
    turn();
    EXPECT_EQ(paints.paints(strip), painted);
}

TEST(StatusMarkTest, aSwatchIsFilledWithTheColourItsDarkVariantOrGrey) {
    const ProjectPalette::Slot& slot = ProjectPalette::allSlots().front();
    EXPECT_EQ(StatusMark::swatchColor(slot.light, false), QColor(slot.light));
    EXPECT_EQ(StatusMark::swatchColor(slot.light, true), QColor(slot.dark));
    // Five hex digits form no valid colour name, which leads to the grey fallback.
    EXPECT_EQ(StatusMark::swatchColor(u"#12345"_qs, false), QColor(u"#8E8E93"_qs));

    StatusStrip strip;
    strip.setContent({StatusItemContent::Mark::swatch(u"#2A78D6"_qs), u"Quarterly report"_qs});
    // grab() renders the widget into a pixmap, so the strip need not be shown.
    const QImage shown = strip.grab().toImage();
    // The middle of the mark, six points in from the left edge.
    EXPECT_EQ(shown.pixelColor(6 + 8, shown.height() / 2), QColor(u"#2A78D6"_qs));
    test::saveScreenshot(QPixmap::fromImage(shown), u"shell-status-strip-swatch"_qs);
}

// The strip is drawn in the app's look: the board's background and text colours, dark in the dark look.
TEST_F(StatusItemViewTest, theStripFollowsTheAppsLook) {
    StatusStrip strip;
    strip.setContent({StatusItemContent::Mark::glyph(), u"Focus"_qs});
    for (Appearance look : {Appearance::light, Appearance::dark}) {
        strip.setPalette(boardPalette(look));
        const QImage shown = strip.grab().toImage();
        const QColor background = ThemeColor::background.resolve(look, strip.palette());
        // Three pixels in from the right edge lies past the text, so the sample is plain
        // background.
        EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() / 2).rgb(), background.rgb())
            << (look == Appearance::dark ? "dark" : "light");
        test::saveScreenshot(strip, u"shell-status-strip-"_qs + test::lookName(look));
    }
}

TEST_F(StatusItemViewTest, everyDigitTakesTheSameWidth) {
    const QFontMetricsF metrics(QApplication::font());
    EXPECT_DOUBLE_EQ(StatusStrip::tabularWidth(metrics, u"11:11"_qs), StatusStrip::tabularWidth(metrics, u"00:00"_qs));
    // Both texts have three digits and the same other characters, so only the digits' own widths
    // could make them differ, as "1" and "8" do in many proportional fonts.
    EXPECT_DOUBLE_EQ(StatusStrip::tabularWidth(metrics, u"Focus · 1:11"_qs),
                     StatusStrip::tabularWidth(metrics, u"Focus · 8:08"_qs));
}

TEST_F(StatusItemViewTest, theStripsClicksShowTheBoardAndItsMenuOffersTheBoardAndQuitting) {
    makeItem(false);
    StatusStrip* strip = item->strip();
    QTest::mouseClick(strip, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    QMenu* menu = item->menu();
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    EXPECT_EQ(texts, (QStringList{u"Show Board"_qs, u"Settings…"_qs, u"Quit Tolvan"_qs}));
    // First and last are Show Board and Quit Tolvan, as the list of texts above has just
    // established.
    menu->actions().first()->trigger();
    menu->actions().last()->trigger();
    // Looked up by object name, so this does not depend on its place among the separators.
    QAction* settings = menu->findChild<QAction*>(u"statusItemSettings"_qs);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->shortcut(), QKeySequence(u"Ctrl+,"_qs));
    settings->trigger();
    EXPECT_EQ(showBoards, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(StatusItemViewTest, whereATrayExistsTheIconTakesTheMarkAndTheTitleGoesToItsToolTip) {
    makeItem(true);
    ASSERT_EQ(item->form(), StatusItem::Form::tray);
    QSystemTrayIcon* tray = item->trayIcon();
    ASSERT_TRUE(tray);
    EXPECT_FALSE(item->strip());
    EXPECT_FALSE(tray->icon().isNull());
    EXPECT_EQ(tray->toolTip(), u"Tolvan"_qs);
    EXPECT_EQ(tray->contextMenu(), item->menu());

    runFocus();
    EXPECT_EQ(tray->toolTip(), u"Focus: Budget r… · 25:00"_qs);

    // Emitting the signal by hand stands in for the desktop, so no real tray has to deliver a
    // click.
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(clicks, 1);
    emit tray->activated(QSystemTrayIcon::Context); // the menu, shown by the tray
    EXPECT_EQ(clicks, 1);
}

TEST_F(StatusItemViewTest, whenTheTrayGoesTheNextChangeBringsTheStrip) {
    makeItem(true);
    ASSERT_EQ(item->form(), StatusItem::Form::tray);
    // Flipping the flag notifies nobody; the item learns of it when the session started by
    // runFocus() changes its content.
    trayThere = false;
    runFocus();
    EXPECT_EQ(item->form(), StatusItem::Form::strip);
    ASSERT_TRUE(item->strip());
    EXPECT_TRUE(item->strip()->isVisible());
    EXPECT_EQ(item->strip()->content().text, u"Focus: Budget r… · 25:00"_qs);
}

} // namespace
} // namespace tolvan
