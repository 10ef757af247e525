/*
 * Checks that the notice about desktop names opens by itself with the board window and that later
 * requests reuse its window. The test stores a label in the shared defaults, reloads the migration
 * model and then shows the board. Events are processed before the checks that follow a reload, a
 * show or a request, so that queued work is done.
 */
#include "shell/ui/DesktopNamesWindow.h"
#include "desktops/ui/DesktopIdentityMigrationView.h"
#include "shell/AppModel.h"
#include "shell/ShellTestSupport.h"
#include "shell/ui/BoardWindow.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace tolvan {
namespace {

class DesktopNamesWindowTest : public test::ShellTest {
protected:
    void TearDown() override {
        // The standard defaults outlive the test, so the label is removed for the tests after it.
        Defaults::standard().remove(DesktopIdentityMigration::labelsKey());
        test::ShellTest::TearDown();
    }
    static int namesWindows() {
        int count = 0;
        // Hidden windows are not counted, so a closed notice that still exists adds nothing.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == u"desktopNames"_qs && window->isVisible())
                ++count;
        return count;
    }
};

TEST_F(DesktopNamesWindowTest, theBoardWindowOpensTheNoticeOnceAndARequestBringsTheOpenWindowForward) {
    QVariantMap labels;
    labels.insert(u"desktop-1"_qs, u"Mail"_qs);
    ASSERT_TRUE(Defaults::standard().set(DesktopIdentityMigration::labelsKey(), labels));
    AppModel app;
    BoardWindow board(&app);
    DesktopNamesWindow names(app, &board);
    app.desktopIdentityMigration().reload(); // what start-up does
    QApplication::processEvents();
    EXPECT_EQ(namesWindows(), 0); // the board window is not shown yet
    board.show();
    QApplication::processEvents();
    ASSERT_TRUE(names.window());
    EXPECT_EQ(namesWindows(), 1);
    EXPECT_EQ(names.window()->windowTitle(), u"Desktop Names"_qs);
    // Opening the window uses up the request, so a later one can be noticed as a change.
    EXPECT_FALSE(app.desktopIdentityMigration().isPresentationRequested());
    DesktopIdentityMigrationView* first = names.window();

    app.desktopIdentityMigration().setPresentationRequested(true);
    QApplication::processEvents();
    EXPECT_EQ(names.window(), first);
    EXPECT_EQ(namesWindows(), 1);

    // Closed with its close control and opened again from elsewhere: the same window, the names hidden again.
    app.desktopIdentityMigration().setRevealed(true);
    first->close();
    EXPECT_FALSE(app.desktopIdentityMigration().isRevealed());
    EXPECT_TRUE(app.windows().show(u"desktopNames"_qs));
    EXPECT_EQ(names.window(), first);
    EXPECT_EQ(namesWindows(), 1);
}

} // namespace
} // namespace tolvan
