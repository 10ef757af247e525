// The switcher's panel and what the controller reaches through the platform, offscreen: the window, its Escape,
// its placement, its release, and the one filter of the app's keys and presses.
#include "switcher/ui/SwitcherPanel.h"
#include "switcher/ui/SwitcherPlatform.h"

#include "look/ui/ThemedLabel.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <memory>

namespace tolvan {
namespace {

class SwitcherPanelTest : public testing::Test {
protected:
    void TearDown() override {
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setPalette(boardPalette(Appearance::light));
    }
    void make(bool showsNote = false) {
        state = std::make_shared<SwitcherState>();
        state->setShowsOnDesktopNote(showsNote);
        SwitcherFooter footer;
        footer.timing = {SwitcherFooter::Timing::Kind::offered, false, u"Recording time on this desktop."_qs};
        state->setFooter(footer);
        QList<WorkspaceRow> rows(2);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            rows[i].spaceUUID = u"S%1"_qs.arg(i + 1);
            rows[i].label = u"Desktop %1"_qs.arg(i + 1);
        }
        rows[0].isCurrent = true;
        state->setRows(rows);
        state->selectCurrentDesktop();
        SwitcherActions actions;
        actions.dismiss = [this] { ++dismissals; };
        panel = platform.makePanel(state, actions);
        ASSERT_TRUE(panel);
    }
    // The panel's window among the app's top-level widgets.
    static SwitcherPanel* window() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<SwitcherPanel*>(top); found && !top->testAttribute(Qt::WA_WState_Hidden))
                return found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<SwitcherPanel*>(top))
                return found;
        return nullptr;
    }

    SwitcherPlatform platform{SwitcherPlatform::Services{}};
    std::shared_ptr<SwitcherState> state;
    std::shared_ptr<SwitcherPanelWindow> panel;
    int dismissals = 0;
};

TEST_F(SwitcherPanelTest, isAFramelessToolWindowNamedWorkspacesWhoseEscapeAndCloseDismiss) {
    make();
    SwitcherPanel* shown = window();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->windowTitle(), u"Workspaces"_qs);
    const Qt::WindowFlags flags = shown->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(panel->isVisible());

    panel->makeKeyAndOrderFront();
    EXPECT_TRUE(panel->isVisible());
    // The view's 440 by 540 points and the outline.
    auto* search = shown->findChild<QLineEdit*>();
    ASSERT_TRUE(search);
    EXPECT_EQ(panel->frameSize(), search->window()->size());
    EXPECT_EQ(shown->size(), shown->layout()->itemAt(0)->widget()->size() + QSize(2, 2));

    // Also when the on-desktop note makes the view's layout ask for more than its fixed size: no band of outline
    // colour beside and under the view.
    panel.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    make(true);
    panel->makeKeyAndOrderFront();
    shown = window();
    ASSERT_TRUE(shown);
    QWidget* view = shown->layout()->itemAt(0)->widget();
    ASSERT_GT(view->layout()->sizeHint().height(), view->height());
    EXPECT_EQ(shown->size(), view->size() + QSize(2, 2));
    EXPECT_EQ(view->pos(), QPoint(1, 1));
    search = shown->findChild<QLineEdit*>();

    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
    QTest::keyClick(search, Qt::Key_Escape); // the search field's Escape dismisses too
    EXPECT_EQ(dismissals, 2);
    QTest::keyClick(shown, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(dismissals, 2);
    shown->close(); // the window manager's close
    EXPECT_EQ(dismissals, 3);
    EXPECT_TRUE(panel->isVisible());

    test::inBothLooks([&](Appearance appearance) {
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        make();
        panel->makeKeyAndOrderFront();
        shown = window();
        test::saveScreenshot(shown->grab(), u"switcher-panel-"_qs + test::lookName(appearance));
    });
}

TEST_F(SwitcherPanelTest, isPlacedWhereAskedOrCentredAndGoesOnlyOnceItsEventsAreOver) {
    make();
    panel->setFrameOrigin({30, 40});
    EXPECT_EQ(window()->pos(), QPoint(30, 40));
    panel->center();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window()->geometry().center(), area.center());

    // Losing key status is told until the registration is taken back.
    int resigned = 0;
    const SwitcherRemoval stop = panel->observeResignKey([&] { ++resigned; });
    panel->makeKeyAndOrderFront();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window(), &deactivate);
    EXPECT_EQ(resigned, 1);
    stop();
    QApplication::sendEvent(window(), &deactivate);
    EXPECT_EQ(resigned, 1);

    // Released, it hides at once; the window and the state it shows go on a later turn.
    const QPointer<SwitcherPanel> gone(window());
    const std::weak_ptr<SwitcherState> kept = state;
    state.reset();
    panel.reset();
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->isVisible());
    EXPECT_FALSE(kept.expired());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(kept.expired());
}

TEST_F(SwitcherPanelTest, theLocalMonitorSeesTheAppsKeysAndPressesOnlyWhileInstalled) {
    make();
    panel->makeKeyAndOrderFront();
    QWidget board;
    board.resize(200, 100);
    board.show();
    QList<SwitcherKeyPress> keys;
    QList<SwitcherClick> clicks;
    bool consume = false;
    SwitcherRemoval remove = platform.monitorLocalEvents(
        *panel,
        [&](const SwitcherKeyPress& press) {
            if (!press.text.isEmpty()) // the modifier keys' own presses carry no text
                keys.append(press);
            return consume;
        },
        [&](const SwitcherClick& click) { clicks.append(click); });
    ASSERT_TRUE(remove);
    auto* search = window()->findChild<QLineEdit*>();

    QTest::keyClick(search, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_3, Qt::AltModifier);
    QTest::keyClick(search, Qt::Key_3, Qt::MetaModifier);
    ASSERT_EQ(keys.size(), 3);
    for (const SwitcherKeyPress& press : keys)
        EXPECT_TRUE(press.hasCommandModifier);
    keys.clear();
    search->clear(); // what the combinations typed is the line edit's own affair
    QTest::keyClick(search, Qt::Key_4);
    ASSERT_EQ(keys.size(), 1); // once, however far it goes up its widgets
    EXPECT_FALSE(keys[0].hasCommandModifier);
    EXPECT_EQ(keys[0].text, u"4"_qs);
    EXPECT_EQ(search->text(), u"4"_qs); // passed on: typed
    consume = true;
    QTest::keyClick(search, Qt::Key_5);
    EXPECT_EQ(search->text(), u"4"_qs); // consumed: never typed

    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_FALSE(clicks.isEmpty());
    EXPECT_TRUE(clicks[0].isInPanel);
    clicks.clear();
    // A menu opened from the panel is part of it.
    QMenu menu(search);
    menu.addAction(u"Entry"_qs);
    menu.popup(QPoint(0, 0));
    QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(clicks.isEmpty());
    EXPECT_TRUE(clicks[0].isInPanel);
    menu.hide();
    clicks.clear();
    QTest::mouseClick(&board, Qt::RightButton, {}, QPoint(10, 20));
    ASSERT_FALSE(clicks.isEmpty());
    EXPECT_FALSE(clicks[0].isInPanel);
    EXPECT_EQ(clicks[0].globalPosition, board.mapToGlobal(QPoint(10, 20)));
    clicks.clear();
    QTest::mouseClick(&board, Qt::MiddleButton);
    EXPECT_TRUE(clicks.isEmpty());

    remove();
    keys.clear();
    QTest::keyClick(search, Qt::Key_6);
    QTest::mouseClick(&board, Qt::LeftButton);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(clicks.isEmpty());
    // Off X11 there is no monitor of presses elsewhere; the panel still closes by the other ways.
    EXPECT_FALSE(platform.monitorOutsideClicks([](QPoint) {}));
}

TEST_F(SwitcherPanelTest, theStatusButtonIsPlacedOnItsScreensAvailableArea) {
    std::optional<QRect> rect;
    QObject button;
    SwitcherPlatform withButton(SwitcherPlatform::Services{
        nullptr, {}, [&](QObject* asked) { return asked == &button ? rect : std::nullopt; }, {}, {}});
    EXPECT_EQ(withButton.buttonPlace(&button), std::nullopt); // in no window
    rect = QRect(10, 0, 80, 22);
    const std::optional<StatusButtonPlace> place = withButton.buttonPlace(&button);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->rect, *rect);
    EXPECT_EQ(place->screenArea, QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(withButton.buttonPlace(nullptr), std::nullopt);
}

} // namespace
} // namespace tolvan
