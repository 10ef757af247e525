#include "shell/ui/RootView.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/BoardView.h"
#include "board_views/ui/BoardWindowBody.h"
#include "board_views/ui/FilterBar.h"
#include "board_views/ui/FilterMenu.h"
#include "folders/ui/InstallLocationGateView.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/Defaults.h"
#include "settings/AppearanceSetting.h"
#include "settings/ui/DesktopLabelSection.h"
#include "settings/ui/FinderSection.h"
#include "settings/ui/SettingsView.h"
#include "shell/AppModel.h"
#include "shell/ShellTestSupport.h"
#include "shell/ui/BoardWindow.h"
#include "shell/ui/SceneWindows.h"
#include "shell/ui/StartingUpPlaceholder.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace tolvan {
namespace {

// The application font at `scale` times the standard text size of 13 pixels while it lives.
class ApplicationFontScale {
public:
    explicit ApplicationFontScale(double scale)
        : m_saved(QApplication::font()) {
        QFont font = m_saved;
        font.setPointSizeF(13 * scale * 72 / QGuiApplication::primaryScreen()->logicalDotsPerInchY());
        QApplication::setFont(font);
    }
    ~ApplicationFontScale() { QApplication::setFont(m_saved); }
    ApplicationFontScale(const ApplicationFontScale&) = delete;
    ApplicationFontScale& operator=(const ApplicationFontScale&) = delete;

private:
    QFont m_saved;
};

class RootViewTest : public test::ShellTest {
protected:
    // One of the suite's two screens: "large" (1440 by 900, the primary one) or "small" (800 by 600) beside it.
    static QScreen* screenNamed(const QString& name) {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == name)
                return screen;
        }
        ADD_FAILURE() << "no screen " << name.toStdString();
        return QGuiApplication::primaryScreen();
    }
    // The page of the root view now on top.
    static QWidget* currentPage(const BoardWindow& window) {
        auto* stack = qobject_cast<QStackedLayout*>(window.rootView()->layout());
        return stack ? stack->currentWidget() : nullptr;
    }
};

TEST_F(RootViewTest, theBoardWindowIsTitledTolvanAtItsDefaultSize) {
    AppModel app;
    BoardWindow window(&app);
    EXPECT_EQ(window.windowTitle(), u"Tolvan"_qs);
    EXPECT_EQ(window.objectName(), u"board"_qs);
    EXPECT_EQ(window.size(), QSize(1180, 760));
}

TEST_F(RootViewTest, whileStartingItShowsTheOpeningText) {
    AppModel app;
    BoardWindow window(&app);
    window.show();
    EXPECT_EQ(window.rootView()->shown(), RootView::Shown::starting);
    QWidget* page = currentPage(window);
    ASSERT_TRUE(page);
    auto* label = page->findChild<QLabel*>(u"startupLabel"_qs);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), u"Opening the shared database\u2026"_qs);
    auto* progress = page->findChild<QProgressBar*>(u"startupProgress"_qs);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->maximum(), 0); // indeterminate
    EXPECT_GE(page->minimumWidth(), 900);
    EXPECT_GE(page->minimumHeight(), 460);
    test::saveScreenshot(window, u"shell-starting"_qs);
}

TEST_F(RootViewTest, whenReadyItShowsTheBoard) {
    AppModel app;
    BoardWindow window(&app);
    window.show();
    test::await(app.start());
    EXPECT_EQ(window.rootView()->shown(), RootView::Shown::board);
    QWidget* page = currentPage(window);
    ASSERT_TRUE(page);
    auto* body = qobject_cast<BoardWindowBody*>(page);
    ASSERT_TRUE(body);
    ASSERT_TRUE(body->boardView());
    // The four columns of the empty board, over the graph's board.
    QStringList columns;
    for (auto* column : body->boardView()->findChildren<BoardColumnView*>())
        columns.append(column->objectName());
    EXPECT_EQ(columns, (QStringList{u"column-not_started"_qs, u"column-in_progress"_qs, u"column-waiting"_qs,
                                    u"column-complete"_qs}));
    EXPECT_EQ(body->boardView()->findChild<BoardColumnView*>()->board(), &app.graph()->board());
    EXPECT_FALSE(window.rootView()->hasFailurePage()); // a start that succeeds never builds the failure page
    test::saveScreenshot(window, u"shell-ready"_qs);
    test::saveScreenshotsInBothLooks(window, u"shell-ready"_qs);
}

TEST_F(RootViewTest, withoutABoardYetTheIndicatorHasNoLabel) {
    AppModel app;
    RootView root(&app, [] { return nullptr; });
    test::await(app.start());
    EXPECT_EQ(root.shown(), RootView::Shown::waitingForBoard);
    auto* stack = qobject_cast<QStackedLayout*>(root.layout());
    ASSERT_TRUE(stack);
    EXPECT_TRUE(stack->currentWidget()->findChild<QProgressBar*>(u"startupProgress"_qs));
    EXPECT_FALSE(stack->currentWidget()->findChild<QLabel*>(u"startupLabel"_qs));
}

TEST_F(RootViewTest, aFailedStartShowsTheErrorAndTryAgainRunsStartUpAgain) {
    writeNewerDatabase();
    AppModel app;
    BoardWindow window(&app);
    window.show();
    test::await(app.start());
    ASSERT_EQ(window.rootView()->shown(), RootView::Shown::failure);
    QWidget* page = currentPage(window);
    ASSERT_TRUE(page);
    auto* title = page->findChild<QLabel*>(u"startupFailureTitle"_qs);
    auto* message = page->findChild<QLabel*>(u"startupFailureMessage"_qs);
    auto* retry = page->findChild<QPushButton*>(u"startupRetryButton"_qs);
    ASSERT_TRUE(title && message && retry);
    EXPECT_EQ(title->text(), u"Tolvan could not start"_qs);
    EXPECT_EQ(message->text(), test::newerDatabaseText);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(retry->text(), u"Try again"_qs);
    test::saveScreenshot(window, u"shell-failed"_qs);

    // The newer file is moved away, then "Try again": the opening text returns, then the board.
    ASSERT_TRUE(QFile::remove(databasePath()));
    std::vector<RootView::Shown> seen;
    QObject::connect(&app, &AppModel::startupChanged, &app, [&] { seen.push_back(window.rootView()->shown()); });
    retry->click();
    EXPECT_TRUE(seen.empty()); // the retry starts on a later turn
    ASSERT_TRUE(test::waitUntil([&] { return app.startup().phase == AppModel::Startup::Phase::ready; }));
    // The start goes on with the first loads; the case ends once they are done.
    ASSERT_TRUE(test::waitUntil([&] { return app.graph() && app.graph()->timer().hasLoaded(); }));
    EXPECT_EQ(seen, (std::vector<RootView::Shown>{RootView::Shown::starting, RootView::Shown::board}));
    EXPECT_EQ(window.rootView()->shown(), RootView::Shown::board);
}

TEST_F(RootViewTest, theInspectorColumnFollowsTheSelectionAndClosingItClearsIt) {
    const ApplicationFontScale standard(1); // the column's widths in points are pixels
    AppModel app;
    BoardWindow window(&app);
    window.show();
    test::await(app.start());
    auto* body = qobject_cast<BoardWindowBody*>(currentPage(window));
    ASSERT_TRUE(body);
    BoardModel& board = app.graph()->board();
    EXPECT_FALSE(body->inspectorPresented());
    EXPECT_EQ(body->inspector()->minimumWidth(), 320);
    EXPECT_EQ(body->inspector()->maximumWidth(), 480);

    // An id that names no card: the column is open, and empty.
    board.setSelectedCardID(u"no such card"_qs);
    QApplication::processEvents();
    EXPECT_TRUE(body->inspectorPresented());
    // The window grows for the column's ideal width where the screen has room, and never past the screen.
    const int freeWidth = window.screen()->availableGeometry().width();
    if (freeWidth >= window.frameGeometry().width() + 400)
        EXPECT_EQ(body->splitter()->sizes().value(1), 380);
    else
        EXPECT_LE(window.width(), std::max(freeWidth, 1180));
    EXPECT_GE(body->splitter()->sizes().value(1), 320);
    EXPECT_FALSE(body->inspectorContent()->isVisible());
    test::saveScreenshot(window, u"shell-inspector-open"_qs);

    // The user drags it shut: the selection goes; selecting again opens it.
    body->splitter()->setSizes({body->splitter()->width(), 0});
    emit body->splitter()->splitterMoved(body->splitter()->width(), 1);
    EXPECT_FALSE(board.selectedCardID());
    EXPECT_FALSE(body->inspectorPresented());
    body->setInspectorPresented(true); // opening by itself selects nothing
    EXPECT_FALSE(board.selectedCardID());
    board.setSelectedCardID(u"another"_qs);
    EXPECT_TRUE(body->inspectorPresented());
    ASSERT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
}

TEST_F(RootViewTest, aBadInstallLocationShowsOnlyTheGateWhileStartUpRunsOn) {
    AppModel app;
    BoardWindow window(&app, InstallLocation::Verdict::readOnlyVolume);
    window.show();
    EXPECT_EQ(window.rootView()->shown(), RootView::Shown::installGate);
    test::await(app.start());
    EXPECT_EQ(app.startup().phase, AppModel::Startup::Phase::ready);
    EXPECT_EQ(window.rootView()->shown(), RootView::Shown::installGate);
    QWidget* page = currentPage(window);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), QString::fromLatin1(InstallLocationGateView::viewName));
    EXPECT_EQ(page->findChild<QLabel*>(QString::fromLatin1(InstallLocationGateView::titleName))->text(),
              u"Tolvan is running from a read-only mount"_qs);
    EXPECT_FALSE(window.findChild<BoardWindowBody*>());
    bool quit = false;
    QObject::connect(&window, &BoardWindow::quitRequested, [&] { quit = true; });
    page->findChild<QPushButton*>(QString::fromLatin1(InstallLocationGateView::quitName))->click();
    EXPECT_TRUE(quit);
    test::saveScreenshot(window, u"shell-install-gate"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
}

TEST_F(RootViewTest, theAnalyticsActionOpensAnalyticsWhichSaysTolvanIsStillStartingUp) {
    AppModel app;
    BoardWindow window(&app);
    AppearanceSetting appearance(Defaults(QDir(test::makeTempDirectory(u"look"_qs)).filePath(u"defaults.json"_qs)));
    QList<QUrl> pages;
    SceneWindows scenes(app, appearance, [&](const QUrl& url) { pages.append(url); });
    window.show();
    QAction* analytics = window.analyticsAction();
    ASSERT_TRUE(analytics);
    EXPECT_EQ(analytics->objectName(), u"openAnalytics"_qs);
    EXPECT_EQ(analytics->text(), u"Analytics"_qs);
    EXPECT_EQ(analytics->toolTip(), u"Open Analytics (Ctrl+Shift+1)"_qs);
    analytics->trigger();
    QWidget* opened = scenes.window(SceneWindows::analytics());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    const struct {
        QString identifier;
        QString title;
        QSize size;
    } scenesShown[] = {{SceneWindows::analytics(), u"Analytics"_qs, QSize(720, 720)},
                       {SceneWindows::diagnostics(), u"Tolvan Diagnostics"_qs, QSize(760, 680)}};
    for (const auto& scene : scenesShown) {
        ASSERT_TRUE(app.windows().show(scene.identifier));
        QWidget* w = scenes.window(scene.identifier);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), scene.title);
        EXPECT_EQ(w->size(), scene.size);
        EXPECT_EQ(w->findChild<QLabel*>(u"startingUpPlaceholder.title"_qs)->text(), u"Not available yet"_qs);
        EXPECT_EQ(w->findChild<QLabel*>(u"startingUpPlaceholder.description"_qs)->text(),
                  u"Tolvan is still starting up."_qs);
    }
    // The settings window works before start-up: its column, as high as its content, with the starting-up row.
    ASSERT_TRUE(app.windows().show(SceneWindows::settings()));
    QWidget* settings = scenes.window(SceneWindows::settings());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->windowTitle(), u"Tolvan Settings"_qs);
    auto* view = settings->findChild<SettingsView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->findChild<QLabel*>(u"settings.startingUp"_qs)->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return settings->height() == view->height() && view->height() > 300; }));
    EXPECT_EQ(settings->width(), view->width());
    // Opened again: the same window, brought forward.
    analytics->trigger();
    EXPECT_EQ(scenes.window(SceneWindows::analytics()), opened);
    test::saveScreenshot(*opened, u"shell-analytics-starting"_qs);

    // Each opened centred on the board window's screen, inside its available area (a default size larger than the
    // area is fitted to it); Ctrl+W closes it.
    const QRect area = window.screen()->availableGeometry();
    for (const QString& identifier :
         {SceneWindows::analytics(), SceneWindows::diagnostics(), SceneWindows::settings()}) {
        QWidget* shown = scenes.window(identifier);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(area.contains(shown->frameGeometry())) << identifier.toStdString();
        if (identifier != SceneWindows::settings()) { // as high as its content, which grows once it is placed
            EXPECT_LE((shown->frameGeometry().center() - area.center()).manhattanLength(), 4)
                << identifier.toStdString();
        }
        // No key is held by two shortcuts of the window (it would then do nothing).
        QList<QKeySequence> held;
        for (QAction* action : shown->findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts()) {
                EXPECT_FALSE(held.contains(key)) << identifier.toStdString() << " " << key.toString().toStdString();
                held.append(key);
            }
        shown->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(shown, Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(shown->isVisible()) << identifier.toStdString();
    }
}

TEST(SceneWindowShortcuts, closeIsCtrlWAndThePlatformsOtherCloseKeysEachOnce) {
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    const struct {
        const char* name;
        QList<QKeySequence> platform;
        QList<QKeySequence> expected;
    } cases[] = {
        {"the platform binds Ctrl+W too (X11 desktops)", {ctrlW, ctrlF4}, {ctrlW, ctrlF4}},
        {"the platform binds another key", {ctrlF4}, {ctrlW, ctrlF4}},
        {"the platform binds nothing", {}, {ctrlW}},
        {"an empty binding", {QKeySequence()}, {ctrlW}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        EXPECT_EQ(closeWindowShortcuts(one.platform), one.expected);
    }
}

// The settings window opened before start-up gains the Finder and Desktops sections in place once start-up has built
// the graph, stays within the screen, and loses them again while the graph goes.
TEST_F(RootViewTest, theSettingsWindowGainsTheSectionsOfTheGraphWithoutReopening) {
    AppModel app;
    AppearanceSetting appearance(Defaults(QDir(test::makeTempDirectory(u"look"_qs)).filePath(u"defaults.json"_qs)));
    SceneWindows scenes(app, appearance, [](const QUrl&) {});
    ASSERT_TRUE(app.windows().show(SceneWindows::settings()));
    QWidget* settings = scenes.window(SceneWindows::settings());
    ASSERT_TRUE(settings);
    auto* view = settings->findChild<SettingsView*>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->finder());
    test::await(app.start());
    ASSERT_TRUE(app.graph());
    EXPECT_EQ(scenes.window(SceneWindows::settings()), settings);
    ASSERT_TRUE(view->finder());
    ASSERT_TRUE(view->desktops());
    EXPECT_TRUE(view->finder()->isVisible());
    EXPECT_FALSE(view->findChild<QLabel*>(u"settings.startingUp"_qs)->isVisible());
    const QRect area = settings->screen()->availableGeometry();
    ASSERT_TRUE(test::waitUntil([&] { return settings->height() == std::min(view->height(), area.height() - 48); }));
    EXPECT_LE(settings->height(), area.height());
    EXPECT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
    app.leave(std::chrono::seconds(5));
    EXPECT_FALSE(view->finder());
    EXPECT_FALSE(view->desktops());
    EXPECT_TRUE(view->findChild<QLabel*>(u"settings.startingUp"_qs)->isVisible());
}

// The board window's frame is kept when it closes (and when the app quits): the next board window opens with it,
// maximized when it was.
TEST_F(RootViewTest, theBoardWindowsFrameIsKeptForTheNextLaunch) {
    AppModel app;
    {
        BoardWindow first(&app);
        first.show();
        first.setWindowState(Qt::WindowMaximized);
        QApplication::processEvents();
        first.close();
    }
    {
        BoardWindow second(&app);
        EXPECT_TRUE(second.windowState().testFlag(Qt::WindowMaximized));
        second.show();
        QApplication::processEvents();
        second.setWindowState(Qt::WindowNoState);
        second.resize(950, 520);
        QApplication::processEvents();
        second.close();
    }
    BoardWindow third(&app);
    EXPECT_FALSE(third.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(third.size(), QSize(950, 520));
    Defaults::standard().remove(QString::fromLatin1(BoardWindow::frameKey));
}

// The board window has no toolbar row: "Analytics" is the last control of the board's top bar. The window can be
// made as small as the board's minimum of 940 by 500, before start-up, with the board, and with the inspector open;
// the start-up pages' frame does not stay in force once the board shows.
TEST_F(RootViewTest, theWindowShrinksToTheBoardsMinimumAndAnalyticsEndsTheTopBar) {
    const ApplicationFontScale standard(1); // 940 by 500 points are as many pixels
    AppModel app;
    BoardWindow window(&app);
    window.show();
    EXPECT_FALSE(window.findChild<QToolBar*>());
    const auto smallest = [&] {
        QApplication::processEvents();
        window.resize(100, 100);
        QApplication::processEvents();
        return window.size();
    };
    EXPECT_EQ(smallest(), QSize(900, 460)); // the start-up page's frame while it shows
    test::await(app.start());
    ASSERT_EQ(window.rootView()->shown(), RootView::Shown::board);
    EXPECT_EQ(smallest(), QSize(940, 500));

    auto* body = qobject_cast<BoardWindowBody*>(currentPage(window));
    ASSERT_TRUE(body);
    auto* bar = body->findChild<FilterBar*>();
    ASSERT_TRUE(bar);
    auto* analytics = bar->findChild<QToolButton*>(u"openAnalytics"_qs);
    ASSERT_TRUE(analytics);
    EXPECT_EQ(analytics->defaultAction(), window.analyticsAction());
    EXPECT_EQ(analytics->text(), u"Analytics"_qs);
    EXPECT_TRUE(analytics->isVisible());
    EXPECT_GE(analytics->geometry().left(), bar->addCardButton()->geometry().right());
    // At the smallest width every control of the bar has its full size, titles included.
    EXPECT_FALSE(bar->isCompact());
    for (QAbstractButton* button : bar->modeButtons())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    EXPECT_GE(analytics->width(), analytics->sizeHint().width());

    app.graph()->board().setSelectedCardID(u"no such card"_qs);
    QApplication::processEvents();
    ASSERT_TRUE(body->inspectorPresented());
    EXPECT_EQ(smallest(), QSize(940, 500));
    EXPECT_GE(body->splitter()->sizes().value(1), 320);
    // Beside the open column the bar shows the modes and Analytics by their symbols.
    EXPECT_TRUE(bar->isCompact());
    EXPECT_EQ(analytics->toolButtonStyle(), Qt::ToolButtonIconOnly);
    test::saveScreenshot(window, u"shell-smallest-with-inspector"_qs);
    app.graph()->board().setSelectedCardID(std::nullopt);
    EXPECT_EQ(smallest(), QSize(940, 500));
    test::saveScreenshotsInBothLooks(window, u"shell-smallest"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
}

// Tab goes through every control of the board's top bar as it reads, then to the board; each shows that it has the
// keyboard (the screenshot shows the ring on a preset).
TEST_F(RootViewTest, tabReachesEveryControlOfTheTopBarInOrder) {
    AppModel app;
    BoardWindow window(&app);
    window.show();
    test::await(app.start());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* bar = window.findChild<FilterBar*>();
    ASSERT_TRUE(bar);
    bar->modeButtons().first()->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 14; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        if (focused->objectName() == u"board"_qs)
            break;
        const auto* button = qobject_cast<QAbstractButton*>(focused);
        reached.append(!focused->objectName().isEmpty() ? focused->objectName()
                       : button                         ? button->text()
                                                        : QString::fromLatin1(focused->metaObject()->className()));
        if (i == 3)
            test::saveScreenshot(window, u"shell-focus-on-a-preset"_qs);
        // A focused tool button of the bar wears the focus ring (a preset draws its own).
        if (focused == bar->filterMenu()->button() || focused == bar->groupButton()) {
            EXPECT_TRUE(bar->focusRing()->isVisible());
            EXPECT_TRUE(
                bar->focusRing()->geometry().contains(QRect(focused->mapTo(bar, QPoint(0, 0)), focused->size())));
        }
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The mode picker is one stop, as a group of choices is (its arrows go through the modes).
    EXPECT_EQ(reached, (QStringList{u"Board"_qs, u"filter.search"_qs, u"filter.menu"_qs,
                                    bar->presetButtons().at(0)->objectName(), bar->presetButtons().at(1)->objectName(),
                                    u"filter.groupByProject"_qs, u"filter.addCard"_qs, u"openAnalytics"_qs}));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"board"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
}

// The sizes the board window sets follow the user's font: with an application font 1.5 times the standard 13,
// the column headers, the search field, the Filter button and Add Card are 1.5 times their standard size.
TEST_F(RootViewTest, theBoardsTextsFollowTheApplicationFontSize) {
    const QFont saved = QApplication::font();
    const auto pixels = [](const QFont& font) {
        return font.pixelSize() > 0 ? double(font.pixelSize())
                                    : font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72;
    };
    struct Sizes {
        double columnTitle = 0, search = 0, filter = 0, addCard = 0;
    };
    const auto measure = [&](int applicationPixels, const QString& shot) {
        QFont font = saved;
        font.setPixelSize(applicationPixels);
        QApplication::setFont(font);
        AppModel app;
        BoardWindow window(&app);
        window.show();
        test::await(app.start());
        Sizes sizes;
        auto* body = qobject_cast<BoardWindowBody*>(currentPage(window));
        EXPECT_TRUE(body);
        if (!body)
            return sizes;
        auto* title = body->findChild<QLabel*>(u"columnTitle"_qs);
        auto* search = body->findChild<QLineEdit*>();
        auto* filter = body->findChild<QToolButton*>(u"filter.menu"_qs);
        auto* addCard = body->findChild<QToolButton*>(u"filter.addCard"_qs);
        EXPECT_TRUE(title && search && filter && addCard);
        if (title && search && filter && addCard)
            sizes = {pixels(title->font()), pixels(search->font()), pixels(filter->font()), pixels(addCard->font())};
        test::inBothLooks([&](Appearance appearance) {
            test::saveScreenshot(window, u"shell-"_qs + shot + u'-' + test::lookName(appearance));
            // The top bar follows the look as the board does.
            if (auto* bar = body->findChild<FilterBar*>()) {
                const QImage drawn = bar->grab().toImage();
                EXPECT_EQ(drawn.pixelColor(2, drawn.height() / 2).rgb(),
                          ThemeColor::background.resolve(appearance, bar->palette()).rgb());
            }
        });
        EXPECT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
        return sizes;
    };
    const Sizes standard = measure(13, u"font-standard"_qs);
    const Sizes larger = measure(20, u"font-1.5x"_qs);
    QApplication::setFont(saved);
    EXPECT_NEAR(standard.columnTitle, 12.5, 0.01);
    EXPECT_NEAR(standard.search, 13, 0.01);
    EXPECT_NEAR(standard.filter, 12.5, 0.01);
    EXPECT_NEAR(standard.addCard, 13, 0.01);
    const double scale = 20.0 / 13;
    EXPECT_NEAR(larger.columnTitle, 12.5 * scale, 0.01);
    EXPECT_NEAR(larger.search, 13 * scale, 0.01);
    EXPECT_NEAR(larger.filter, 12.5 * scale, 0.01);
    EXPECT_NEAR(larger.addCard, 13 * scale, 0.01);
}

// At any font size the window's least size is the board's: 940 by 500 points, bounded so that an ordinary 1280 by
// 800 screen holds it with the window's frame, a panel and the menu bar; with the inspector open too. There the
// column yields to the board's top bar, and every control of the bar (Add Card and Analytics among them) and the
// inspector with its detail pane lie whole inside the window.
TEST_F(RootViewTest, atAnyFontSizeTheSmallestWindowFitsTheScreenWithTheInspectorOpen) {
    struct Case {
        double scale;
        QSize smallest;
        int inspectorAtLeast;
    };
    for (const Case& c : {Case{1, {940, 500}, 320}, Case{1.5, {1200, 640}, 300}, Case{2, {1200, 640}, 200}}) {
        SCOPED_TRACE(c.scale);
        const ApplicationFontScale fontScale(c.scale);
        test::RecordingWorkspace workspace;
        test::RecordingPasteboard pasteboard;
        AppModel app;
        BoardWindow window(&app);
        window.setDetailServices(&workspace, &pasteboard, nullptr, [] { return nullptr; });
        window.show();
        test::await(app.start());
        const QString folder = QDir(QDir::homePath()).filePath(u"Client site redesign"_qs);
        ASSERT_TRUE(QDir().mkpath(folder));
        BoardModel& board = app.graph()->board();
        test::await(board.addFolders({QUrl::fromLocalFile(folder)}));
        ASSERT_EQ(board.cards().size(), 1);
        const auto smallest = [&] {
            QApplication::processEvents();
            window.resize(100, 100);
            QApplication::processEvents();
            return window.size();
        };
        auto* body = qobject_cast<BoardWindowBody*>(currentPage(window));
        ASSERT_TRUE(body);
        auto* bar = body->findChild<FilterBar*>();
        ASSERT_TRUE(bar);
        for (const bool inspector : {false, true}) {
            SCOPED_TRACE(inspector ? "inspector open" : "inspector closed");
            board.setSelectedCardID(inspector ? std::optional(board.cards().first().id) : std::nullopt);
            EXPECT_EQ(smallest(), c.smallest);
            EXPECT_EQ(window.minimumSizeHint(), c.smallest);
            ASSERT_EQ(body->inspectorPresented(), inspector);
            const QRect inside = window.rect();
            // No control of the bar is squeezed below its least size, and each lies whole inside the window.
            for (QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!control->isVisible() || control == bar->focusRing())
                    continue;
                SCOPED_TRACE(control->objectName().toStdString());
                EXPECT_GE(control->width(), control->minimumSizeHint().width());
                EXPECT_TRUE(inside.contains(QRect(control->mapTo(&window, QPoint(0, 0)), control->size())));
            }
            EXPECT_TRUE(bar->addCardButton()->isVisible());
            if (!inspector)
                continue;
            QWidget* column = body->inspector();
            EXPECT_TRUE(inside.contains(QRect(column->mapTo(&window, QPoint(0, 0)), column->size())));
            EXPECT_GE(column->width(), c.inspectorAtLeast);
            ASSERT_TRUE(body->detailPane());
            EXPECT_TRUE(body->detailPane()->isVisible());
            test::saveScreenshot(window, u"shell-smallest-with-inspector-at-"_qs + QString::number(c.scale) + u"x"_qs);
        }
        board.setSelectedCardID(std::nullopt);
        EXPECT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
    }
}

// With no kept frame, the window opens at its default size centred on its screen, fitted into the screen's available
// area where that is too small for it (a large font widens it to the board's least width), also once the board shows.
TEST_F(RootViewTest, aFirstLaunchOpensCentredInsideItsScreen) {
    struct Case {
        const char* screen;
        double scale;
        QSize size; // empty: fitted to the screen
    };
    for (const Case& c : {Case{"large", 1, {1180, 760}}, Case{"large", 1.5, {1200, 760}}, Case{"small", 1, {}},
                          Case{"small", 1.5, {}}}) {
        SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.scale));
        Defaults::standard().remove(QString::fromLatin1(BoardWindow::frameKey));
        const ApplicationFontScale fontScale(c.scale);
        QScreen* screen = screenNamed(QString::fromLatin1(c.screen));
        const QRect area = screen->availableGeometry();
        AppModel app;
        BoardWindow window(&app);
        window.setScreen(screen);
        window.move(area.topLeft());
        window.show();
        for (const bool started : {false, true}) {
            SCOPED_TRACE(started ? "the board" : "starting up");
            if (started) {
                test::await(app.start());
                ASSERT_EQ(window.rootView()->shown(), RootView::Shown::board);
            }
            QApplication::processEvents();
            EXPECT_EQ(window.screen(), screen);
            EXPECT_TRUE(area.contains(window.frameGeometry()));
            if (!c.size.isEmpty()) {
                EXPECT_EQ(window.size(), started ? c.size : QSize(1180, 760));
            }
            if (started)
                continue;
            // Centred at first; the board's least width may widen it to the right afterwards.
            const QRect frame = window.frameGeometry();
            EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 1);
            EXPECT_LE(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())), 1);
        }
        if (!c.size.isEmpty())
            test::saveScreenshot(window, u"shell-first-launch-at-"_qs + QString::number(c.scale) + u"x-on-"_qs +
                                             screen->name());
        ASSERT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
    }
}

// The window's least size is the board's where the screen holds it; on a screen too small for it, it is what the
// screen's available area holds with the window's frame, and it follows the window from one screen to the other.
TEST_F(RootViewTest, theSmallestWindowStaysInsideTheScreenItIsOn) {
    const ApplicationFontScale fontScale(1.5);
    QScreen* large = screenNamed(u"large"_qs);
    QScreen* small = screenNamed(u"small"_qs);
    AppModel app;
    BoardWindow window(&app);
    window.setScreen(large);
    window.show();
    test::await(app.start());
    ASSERT_EQ(window.rootView()->shown(), RootView::Shown::board);
    const auto smallest = [&] {
        QApplication::processEvents();
        window.resize(100, 100);
        QApplication::processEvents();
        return window.frameGeometry().size();
    };
    const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                         window.geometry().top() - window.frameGeometry().top(),
                         window.frameGeometry().right() - window.geometry().right(),
                         window.frameGeometry().bottom() - window.geometry().bottom());
    EXPECT_EQ(smallest(), QSize(1200, 640).grownBy(frame));
    EXPECT_EQ(window.minimumSize(), window.minimumSizeHint());

    for (QScreen* screen : {small, large, small}) {
        SCOPED_TRACE(screen->name().toStdString());
        window.setScreen(screen);
        window.move(screen->availableGeometry().topLeft());
        QApplication::processEvents();
        ASSERT_EQ(window.screen(), screen);
        if (screen == large) {
            EXPECT_EQ(smallest(), QSize(1200, 640).grownBy(frame));
            continue;
        }
        // The content asks more than the small screen holds: the frame is as large as the screen's area.
        EXPECT_EQ(smallest(), screen->availableGeometry().size());
        EXPECT_TRUE(screen->availableGeometry().contains(window.frameGeometry()));
        // The content keeps its own least size and is cut at the window's right and bottom edges.
        test::saveScreenshot(window, u"shell-smallest-on-a-small-screen"_qs);
    }
    ASSERT_TRUE(test::waitUntil([&] { return app.graph()->timer().hasLoaded(); }));
}

} // namespace
} // namespace tolvan
