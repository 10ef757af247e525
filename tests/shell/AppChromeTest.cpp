// The wiring of the menus and the status item around the app model, before and after start-up.
#include "shell/ui/AppChrome.h"

#include "shell/AppModel.h"
#include "shell/ShellTestSupport.h"
#include "shell/ui/StatusStrip.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace tolvan {
namespace {

class AppChromeTest : public test::ShellTest {};

TEST_F(AppChromeTest, theMenusAndTheStatusItemFollowTheStartUp) {
    AppModel app;
    QMainWindow window;
    app.windows().add(WindowRegistry::board(), &window, [&window] { window.show(); });
    int quits = 0;
    AppChrome chrome(app, window, [&quits] { ++quits; });

    // The menu bar is the board window's, and the window icon is the app's.
    ASSERT_TRUE(window.menuBar());
    EXPECT_EQ(window.menuBar()->actions().size(), 4);
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    // Before start-up: the status item exists (from the next turn of the event loop, so the board window is not held
    // back) and shows the glyph alone; the menus wait for the models.
    EXPECT_EQ(chrome.statusController().content(), StatusItemContent{});
    ASSERT_TRUE(test::waitUntil([&] { return chrome.hasStatusItem(); }));
    ASSERT_EQ(chrome.statusItem().form(), StatusItem::Form::strip); // no tray on the offscreen platform
    EXPECT_TRUE(chrome.statusItem().strip()->isVisible());
    QAction* addFolder = chrome.actions().action(MenuCommand::addFolder);
    EXPECT_FALSE(addFolder->isEnabled());

    // "Quit" is the app's quit path.
    chrome.actions().action(MenuCommand::quit)->trigger();
    EXPECT_EQ(quits, 1);

    // A click on the item shows the board window while there is no switcher.
    window.hide();
    chrome.statusItem().menu()->actions().first()->trigger();
    EXPECT_TRUE(window.isVisible());

    test::await(app.start());
    ASSERT_TRUE(app.graph());
    EXPECT_TRUE(test::waitUntil([&] { return addFolder->isEnabled(); }));
    EXPECT_TRUE(chrome.actions().action(MenuCommand::boardMode)->isChecked());
    EXPECT_TRUE(chrome.statusItem().strip()->isVisible());
}

} // namespace
} // namespace tolvan
