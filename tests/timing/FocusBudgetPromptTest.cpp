/*
 * Tests the focus budget prompt in three independent parts: the lengths it offers, the question it
 * puts to a waiting caller, and the place where it opens. The first and last are plain
 * calculations, checked against fixed numbers. The middle part starts coroutines that suspend on
 * ask() and go on when answer() is called or a newer question takes over, while a signal spy
 * counts the changes of the asking state.
 */
#include "timing/FocusBudgetPrompt.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

TEST(FocusBudgetPromptChoices, areTwelveLengthsFromFiveToSixtyMinutes) {
    const QList<qint64> expected{300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600};
    EXPECT_EQ(FocusBudgetPrompt::choices(), expected);
}

TEST(FocusBudgetPromptChoices, theDefaultIsTheNearestLengthAndTheSmallerOfTwoEquallyNear) {
    // 450 lies 150 away from both 300 and 600 and falls to 300, while 451 goes to 600. Targets
    // beyond either end, such as 14400 or -100, land on the last or the first choice.
    const std::pair<qint64, qint64> cases[] = {{1500, 1500}, {450, 300},   {60, 300},   {14400, 3600},
                                               {451, 600},   {2700, 2700}, {0, 300},    {-100, 300},
                                               {3449, 3300}, {3450, 3300}, {3451, 3600}};
    for (const auto& [target, pick] : cases)
        EXPECT_EQ(FocusBudgetPrompt::nearestChoice(target), pick) << target;
}

// A caller that asks and keeps the answer when it comes.
struct Asker {
    // The two levels keep two states apart: an empty outer optional means the caller still waits,
    // an empty inner one means the question ended without a length.
    std::optional<std::optional<qint64>> answer;
    bool askingWhenResumed = false;
    // Both references are used after the co_await, so the prompt and the asker must outlive the
    // task.
    static QCoro::Task<> ask(FocusBudgetPrompt& prompt, Asker& asker) {
        asker.answer = co_await prompt.ask();
        asker.askingWhenResumed = prompt.isAsking();
    }
};

TEST(FocusBudgetPromptAsking, aCallerWaitsUntilAnAnswerComesAndIsResumedAfterTheQuestionClosed) {
    FocusBudgetPrompt prompt;
    QSignalSpy changes(&prompt, &FocusBudgetPrompt::isAskingChanged);
    Asker asker;
    // Starts as true so that the false seen at the end can only come from the coroutine having run
    // past its co_await.
    asker.askingWhenResumed = true;
    auto task = Asker::ask(prompt, asker);
    EXPECT_TRUE(prompt.isAsking());
    EXPECT_EQ(changes.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asker.answer);

    prompt.answer(2700);
    EXPECT_FALSE(prompt.isAsking());
    EXPECT_EQ(changes.count(), 2);
    test::await(std::move(task));
    EXPECT_EQ(asker.answer, std::optional<qint64>(2700));
    EXPECT_FALSE(asker.askingWhenResumed);

    // An answer nobody waits for is ignored.
    prompt.answer(600);
    EXPECT_EQ(changes.count(), 2);
}

TEST(FocusBudgetPromptAsking, aNewerQuestionAnswersTheOlderWithNoneAndKeepsAsking) {
    FocusBudgetPrompt prompt;
    QSignalSpy changes(&prompt, &FocusBudgetPrompt::isAskingChanged);
    Asker first;
    Asker second;
    auto firstTask = Asker::ask(prompt, first);
    // The first coroutine is already suspended in ask() here, so this call meets an open question.
    auto secondTask = Asker::ask(prompt, second);
    EXPECT_TRUE(prompt.isAsking());
    EXPECT_EQ(changes.count(), 1); // the panel is not told to close and reopen
    test::await(std::move(firstTask));
    EXPECT_EQ(first.answer, std::make_optional(std::optional<qint64>()));
    EXPECT_FALSE(second.answer);

    prompt.answer(std::nullopt);
    test::await(std::move(secondTask));
    EXPECT_EQ(second.answer, std::make_optional(std::optional<qint64>()));
    EXPECT_FALSE(prompt.isAsking());
}

// ---- Placement at the pointer (y grows downwards). --------------------------------------------------------------

struct PlaceCase {
    const char* name;
    QList<FocusBudgetPrompt::Screen> screens;
    QPointF pointer;
    QRectF expected;
};

class FrameNearPointerTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(FrameNearPointerTest, placesThePromptAtThePointerInsideItsScreen) {
    EXPECT_EQ(FocusBudgetPrompt::frameNearPointer(GetParam().screens, QSizeF(300, 200), GetParam().pointer),
              GetParam().expected);
}

// The second rectangle leaves out the top 30 of the screen; the prompt is kept inside that smaller
// area.
const FocusBudgetPrompt::Screen mainScreen{{0, 0, 1920, 1080}, {0, 30, 1920, 1050}};
const FocusBudgetPrompt::Screen secondScreen{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}};

// The prompt is centred on the pointer and opens 8 below it: 800 - 150 = 650 and 400 + 8 = 408. It
// must end at least 4 above the area's bottom, so 868 + 8 + 200 = 1076 just fits within 1080. From
// 869 on it flips, with its top at 869 - 8 - 200 = 661.
INSTANTIATE_TEST_SUITE_P(
    Pointers, FrameNearPointerTest,
    testing::Values(PlaceCase{"underThePointer", {mainScreen}, {800, 400}, {650, 408, 300, 200}},
                    PlaceCase{"noScreensIsNotClamped", {}, {-50, 5000}, {-200, 5008, 300, 200}},
                    // Near the bottom the prompt opens above the pointer.
                    PlaceCase{"nearTheBottom", {mainScreen}, {800, 1000}, {650, 792, 300, 200}},
                    PlaceCase{"justFitsBelow", {mainScreen}, {800, 868}, {650, 876, 300, 200}},
                    PlaceCase{"oneTooLowGoesAbove", {mainScreen}, {800, 869}, {650, 661, 300, 200}},
                    // Side edges keep it 4 inside the area.
                    PlaceCase{"leftEdge", {mainScreen}, {10, 400}, {4, 408, 300, 200}},
                    PlaceCase{"rightEdge", {mainScreen}, {1910, 400}, {1616, 408, 300, 200}},
                    // Under the top panel: kept 4 below the area's top.
                    PlaceCase{"inTheTopPanel", {mainScreen}, {800, 0}, {650, 34, 300, 200}},
                    PlaceCase{"onTheSecondDisplay", {mainScreen, secondScreen}, {2500, 500}, {2350, 508, 300, 200}},
                    PlaceCase{
                        "secondDisplaysRightEdge", {mainScreen, secondScreen}, {3195, 500}, {2896, 508, 300, 200}},
                    // A pointer on no screen uses the first.
                    PlaceCase{"offEveryScreen", {mainScreen, secondScreen}, {5000, 500}, {1616, 508, 300, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither side of the pointer has room: above it the top would be 500 - 8 - 2000 = -1508. The top
// limit of 30 + 4 = 34 then wins over the bottom one, and the prompt runs off the lower edge.
TEST(FrameNearPointer, aPromptTallerThanTheScreenKeepsItsTopOnScreen) {
    EXPECT_EQ(FocusBudgetPrompt::frameNearPointer({mainScreen}, QSizeF(300, 2000), {800, 500}),
              QRectF(650, 34, 300, 2000));
}

} // namespace
} // namespace tolvan
