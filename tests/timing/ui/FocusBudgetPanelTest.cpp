/*
 * Drives the question for a focus length from asking to stored answer, with settings kept in a
 * temporary directory. A test starts a coroutine that suspends on the prompt, lets the event loop
 * show the panel, then answers with a button, a key or by hiding the popup. Awaiting the task lets
 * the coroutine finish, after which the answer, the stored target and the panel's visibility can
 * be checked.
 */
#include "timing/ui/FocusBudgetPanel.h"

#include "support/Screenshots.h"
#include "support/TestEnvironment.h"
#include "timing/FocusBudgetPrompt.h"
#include "timing/FocusSettings.h"
#include "timing/ui/FocusBudgetPanelController.h"
#include "timing/ui/FocusBudgetView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace tolvan {
namespace {

class FocusBudgetPanelTest : public testing::Test {
protected:
    void SetUp() override {
        // Order matters: the settings are built on the defaults, and the controller on the
        // settings. Members are destroyed in reverse order of declaration, so the controller goes
        // before the objects it was given.
        defaults = std::make_unique<Defaults>(test::makeTempDirectory(u"budget"_qs) + u"/standard.json"_qs);
        settings = std::make_unique<FocusSettings>(*defaults);
        controller = std::make_unique<FocusBudgetPanelController>(prompt, *settings);
    }

    static void settle() {
        // Several passes are made because handling one event can post another.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // How the board chooses a length: ask, and keep a picked length as the new target.
    static QCoro::Task<> choose(FocusBudgetPrompt& prompt, FocusSettings& settings,
                                std::optional<std::optional<qint64>>& result) {
        // The reference parameters are used again after this suspension, so the prompt, settings
        // and result must outlive the task. A cancelled question skips the store but still fills
        // the result.
        const std::optional<qint64> picked = co_await prompt.ask();
        if (picked)
            settings.setTargetSeconds(*picked);
        result = picked;
    }

    // Asks and waits until the panel shows.
    QCoro::Task<> ask() {
        // A QCoro task starts running when called, so the question is already put before settle()
        // runs. The task handed back is still waiting for its answer.
        auto task = choose(prompt, *settings, result);
        settle();
        return task;
    }

    // Both helpers need an earlier question, since the controller's panel is null until then.
    FocusBudgetPanel& panel() { return *controller->panel(); }
    FocusBudgetView& view() { return *panel().view(); }

    FocusBudgetPrompt prompt;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FocusSettings> settings;
    std::unique_ptr<FocusBudgetPanelController> controller;
    // The outer optional is empty while no answer has come; the inner one is empty when the answer
    // was no length.
    std::optional<std::optional<qint64>> result;
};

TEST_F(FocusBudgetPanelTest, theLengthNearestTheStoredTargetIsHighlightedAndReturnPicksIt) {
    // Pairs of stored target and expected pick. 450 lies 150 from both 300 and 600, and the tie
    // goes to the shorter; 60 and 14400 lie beyond the offered lengths and get the nearest end.
    const std::pair<qint64, qint64> cases[] = {{1500, 1500}, {450, 300}, {60, 300}, {14400, 3600}};
    for (const auto& [target, pick] : cases) {
        settings->setTargetSeconds(target);
        // Two rounds in a row expect 300, so a leftover answer could hide a missing one.
        result.reset();
        auto task = ask();
        ASSERT_TRUE(panel().isVisible()) << target;
        EXPECT_EQ(view().defaultPick(), pick) << target;
        EXPECT_TRUE(view().buttonFor(pick)->isDefault()) << target;
        EXPECT_EQ(view().buttonFor(pick)->text(), QStringLiteral("%1 min").arg(pick / 60));
        if (target == 1500) {
            test::saveScreenshot(panel(), u"timing-focus-length-prompt"_qs);
        }
        QTest::keyClick(&panel(), Qt::Key_Return);
        test::await(std::move(task));
        EXPECT_EQ(result, std::make_optional(std::optional<qint64>(pick))) << target;
        settle();
        EXPECT_FALSE(panel().isVisible());
    }
}

TEST_F(FocusBudgetPanelTest, pickingFortyFiveMinutesStoresItAndTheNextQuestionHighlightsIt) {
    auto task = ask();
    view().buttonFor(2700)->click();
    test::await(std::move(task));
    EXPECT_EQ(result, std::make_optional(std::optional<qint64>(2700)));
    EXPECT_EQ(settings->targetSeconds(), 2700);
    // Reading the defaults directly shows that the pick went past the settings object to its
    // stored key.
    EXPECT_EQ(defaults->integerValue(FocusSettings::targetSecondsKey), 2700);
    settle();
    EXPECT_FALSE(panel().isVisible());

    auto next = ask();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(view().defaultPick(), 2700);
    // Answers the open question, so its coroutine ends while the fixture members it refers to
    // still exist.
    view().cancelButton()->click();
    test::await(std::move(next));
}

TEST_F(FocusBudgetPanelTest, escapeCancelAndAClickOutsideAnswerNoneAndLeaveTheTarget) {
    settings->setTargetSeconds(1200);
    for (int route = 0; route < 3; ++route) {
        result.reset();
        auto task = ask();
        ASSERT_TRUE(panel().isVisible());
        if (route == 0)
            QTest::keyClick(&panel(), Qt::Key_Escape);
        else if (route == 1)
            view().cancelButton()->click();
        else
            panel().hide(); // what the popup does when the user clicks elsewhere
        test::await(std::move(task));
        EXPECT_EQ(result, std::make_optional(std::optional<qint64>())) << route;
        settle();
        EXPECT_FALSE(panel().isVisible()) << route;
        EXPECT_EQ(settings->targetSeconds(), 1200) << route;
    }
}

TEST_F(FocusBudgetPanelTest, aSecondQuestionAnswersTheFirstWithNoneAndLeavesThePanelAsItIs) {
    std::optional<std::optional<qint64>> first;
    auto firstTask = choose(prompt, *settings, first);
    settle();
    // Taken before the second question, so that equal values afterwards show the view was not
    // replaced and the panel did not move.
    FocusBudgetView* shown = panel().view();
    const QPoint place = panel().pos();

    auto secondTask = ask();
    test::await(std::move(firstTask));
    EXPECT_EQ(first, std::make_optional(std::optional<qint64>()));
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().view(), shown);
    EXPECT_EQ(panel().pos(), place);

    view().buttonFor(600)->click();
    test::await(std::move(secondTask));
    EXPECT_EQ(result, std::make_optional(std::optional<qint64>(600)));
}

TEST_F(FocusBudgetPanelTest, thePopupIsSetApartByARuleInBothLooks) {
    for (const QColor window : {QColor(0xec, 0xec, 0xec), QColor(0x2b, 0x2b, 0x2e)}) {
        SCOPED_TRACE(window.name().toStdString());
        QApplication::setPalette(QPalette(window));
        auto asking = ask();
        ASSERT_TRUE(panel().isVisible());
        const QImage image = panel().grab().toImage();
        // Samples the middle of the top row, where the rule is expected, and a point three pixels
        // lower, inside the popup.
        const QColor edge = image.pixelColor(image.width() / 2, 0);
        const QColor inside = image.pixelColor(image.width() / 2, 3);
        EXPECT_EQ(edge.name(), FocusBudgetPanel::ruleColor(window).name());
        EXPECT_GT(std::abs(edge.lightness() - inside.lightness()), 25);
        view().cancel();
        settle();
    }
    // The palette belongs to the whole application, so it is reset for tests that run later in the
    // same process.
    QApplication::setPalette(QPalette());
}

TEST_F(FocusBudgetPanelTest, nothingIsMadeBeforeTheFirstQuestion) {
    EXPECT_EQ(controller->panel(), nullptr);
}

} // namespace
} // namespace tolvan
