// What the status item shows: the title rules as plain functions, then the controller over a real timer and board.
#include "shell/StatusItemController.h"

#include "support/BoardCommandsFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

using Mark = StatusItemContent::Mark;

const QDateTime made = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

Card card(const QString& id, const QString& name, std::optional<QString> projectID = std::nullopt) {
    // The name serves both as the last part of the path and as the title.
    return Card(id, QByteArray("b"), u"/cards/"_qs + name, name, CardStatus::inProgress, Priority::today,
                std::move(projectID), std::nullopt, 1.0, false, made, made);
}

// The board of the cases: Quarterly report (project coloured #2A78D6), Budget review, Inbox (no project), on
// desktops 1 to 3 of which the current one is the second.
StatusTitleFacts board() {
    // Built afresh on each call, so a case can change its facts without touching another's. No
    // card is bound to the desktop yet.
    StatusTitleFacts facts;
    facts.cards = {card(u"Q"_qs, u"Quarterly report"_qs, u"P"_qs), card(u"B"_qs, u"Budget review"_qs),
                   card(u"I"_qs, u"Inbox"_qs)};
    facts.projects = {Project{u"P"_qs, u"Reports"_qs, u"#2A78D6"_qs}};
    facts.hasWorkspaces = true;
    facts.currentSpaceUUID = u"D2"_qs;
    // The desktop's number is its place in this list: D2 is second, hence "Desktop 2".
    facts.allSpaceUUIDs = {u"D1"_qs, u"D2"_qs, u"D3"_qs};
    return facts;
}
// This helper and those below take the facts by value and return them, so they can be nested. The
// ID is not checked against the cards, which lets a test bind a card that does not exist.
StatusTitleFacts onDesktopOf(const QString& cardID, StatusTitleFacts facts = board()) {
    facts.boundCardID = cardID;
    return facts;
}
// The remaining time is in seconds: positive before the target, negative past it, and absent for a
// session without a target.
StatusTitleFacts focusOn(const QString& cardID, std::optional<double> remaining, StatusTitleFacts facts = board()) {
    facts.hasFocusSession = true;
    facts.focusSessionCardID = cardID;
    facts.remaining = remaining;
    return facts;
}
StatusTitleFacts namesHidden(StatusTitleFacts facts) {
    facts.namesShown = false;
    return facts;
}
StatusTitleFacts pausedFacts(StatusTitleFacts facts) {
    facts.paused = true;
    return facts;
}
StatusTitleFacts noCurrentDesktop(StatusTitleFacts facts) {
    facts.currentSpaceUUID = std::nullopt;
    return facts;
}

// An absent title means that the mark stands alone; it is not the same as an empty text.
struct TitleCase {
    const char* name;
    StatusTitleFacts facts;
    Mark mark;
    std::optional<QString> title;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class StatusItemTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(StatusItemTitleTest, showsTheMarkAndTitle) {
    // Goes through both steps: the facts become a title, and the title becomes the mark and the
    // text to show.
    const StatusItemContent content =
        StatusItemController::content(StatusItemController::menuBarTitle(GetParam().facts));
    EXPECT_EQ(content.mark, GetParam().mark);
    EXPECT_EQ(content.text, GetParam().title);
}

// 754 seconds, shown as 12:34.
const double left1234 = 12 * 60 + 34;

// The name gives way so that the clock stays whole. "Focus: " takes 7 characters, " · " takes 3
// and "12:34" takes 5, which leaves 9 of 24 for "Budget r…"; the shorter "0:00" leaves 10.
// "+10:00:00" would leave 5, yet the name keeps 6 and the title reaches 25.
INSTANTIATE_TEST_SUITE_P(
    Situations, StatusItemTitleTest,
    testing::Values(
        TitleCase{"nothingRunningNoDesktopKnown", noCurrentDesktop(board()), Mark::glyph(), std::nullopt},
        TitleCase{"noDesktopsAtAll", StatusTitleFacts{}, Mark::glyph(), std::nullopt},
        TitleCase{"secondDesktopWithoutCard", board(), Mark::glyph(), u"Desktop 2"_qs},
        TitleCase{"desktopOfACardWithAProject", onDesktopOf(u"Q"_qs), Mark::swatch(u"#2A78D6"_qs),
                  u"Quarterly report"_qs},
        TitleCase{"theSameWithNamesHidden", namesHidden(onDesktopOf(u"Q"_qs)), Mark::swatch(u"#2A78D6"_qs),
                  u"Desktop 2"_qs},
        TitleCase{"desktopCardWithoutProject", onDesktopOf(u"I"_qs), Mark::glyph(), u"Inbox"_qs},
        TitleCase{"pausedOnTheSecondDesktop", pausedFacts(board()), Mark::glyph(), u"Desktop 2 · Paused"_qs},
        TitleCase{"pausedWithoutADesktop", pausedFacts(noCurrentDesktop(board())), Mark::glyph(), u"Paused"_qs},
        TitleCase{"focusOnAnotherCard", focusOn(u"B"_qs, left1234), Mark::glyph(), u"Focus: Budget r… · 12:34"_qs},
        TitleCase{"focusWithNamesHidden", namesHidden(focusOn(u"B"_qs, left1234)), Mark::glyph(), u"Focus · 12:34"_qs},
        TitleCase{"focusPastItsTarget", focusOn(u"B"_qs, -125.0), Mark::glyph(), u"Focus: Budget r… · +2:05"_qs},
        TitleCase{"focusOnTheCardOfTheDesktop", focusOn(u"Q"_qs, left1234, onDesktopOf(u"Q"_qs)),
                  Mark::swatch(u"#2A78D6"_qs), u"Quarterly report · 12:34"_qs},
        TitleCase{"focusOnAnotherCardWhilePaused", pausedFacts(focusOn(u"B"_qs, left1234)), Mark::glyph(),
                  u"Focus: Budget r… · 12:34"_qs},
        TitleCase{"focusWithoutTargetCountsUp", focusOn(u"B"_qs, std::nullopt, noCurrentDesktop(board())),
                  Mark::glyph(), u"Focus: Budget re… · 0:00"_qs},
        TitleCase{"focusTenHoursPast", focusOn(u"B"_qs, -36000.0), Mark::glyph(), u"Focus: Budge… · +10:00:00"_qs},
        // Half a second past the target rounds to one second past it.
        TitleCase{"focusHalfASecondPast", focusOn(u"B"_qs, -0.5), Mark::glyph(), u"Focus: Budget r… · +0:01"_qs},
        TitleCase{"focusJustUnderASecondBefore", focusOn(u"B"_qs, 0.4), Mark::glyph(), u"Focus: Budget re… · 0:00"_qs},
        // The current desktop is missing from the list: no label, so focus on its own card shows the clock alone.
        TitleCase{"focusOnTheCardOfAnUnlistedDesktop",
                  [] {
                      StatusTitleFacts f = focusOn(u"Q"_qs, left1234, onDesktopOf(u"Q"_qs));
                      // D2 remains the current desktop but has no place in a list that holds just
                      // D1.
                      f.allSpaceUUIDs = {u"D1"_qs};
                      return f;
                  }(),
                  Mark::glyph(), u"12:34"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusItemTitleRulesTest, aProjectColourThatDoesNotParseGivesTheGreySwatch) {
    StatusTitleFacts facts = onDesktopOf(u"Q"_qs);
    // Five digits instead of six. The card still has a project, so it keeps a swatch in the
    // fallback colour and does not drop to the glyph.
    facts.projects[0].color = u"#12345"_qs;
    EXPECT_EQ(StatusItemController::content(StatusItemController::menuBarTitle(facts)).mark,
              Mark::swatch(u"#8E8E93"_qs));
}

TEST(StatusItemTitleRulesTest, anArchivedOrMissingDesktopCardLeavesTheDesktopNumber) {
    StatusTitleFacts facts = onDesktopOf(u"Q"_qs);
    // Q is the first card of board(); its project is still there, but an archived card no longer
    // names the desktop.
    facts.cards[0].archivedAt = made;
    EXPECT_EQ(StatusItemController::menuBarTitle(facts).text(), u"Desktop 2"_qs);
    EXPECT_EQ(StatusItemController::menuBarTitle(onDesktopOf(u"GONE"_qs)).text(), u"Desktop 2"_qs);
}

TEST(StatusItemTitleRulesTest, aCardTheBoardDoesNotHoldIsNamedByTheTimer) {
    StatusTitleFacts facts = focusOn(u"ELSEWHERE"_qs, left1234);
    // No card has the ID ELSEWHERE, so the timer's own name is used, with the space around it
    // removed.
    facts.timerFocusCardName = u"  Notes  "_qs;
    EXPECT_EQ(StatusItemController::menuBarTitle(facts).text(), u"Focus: Notes · 12:34"_qs);
    // A name of nothing but white space counts as no name, and the colon goes with it.
    facts.timerFocusCardName = u" \n "_qs;
    EXPECT_EQ(StatusItemController::menuBarTitle(facts).text(), u"Focus · 12:34"_qs);
}

TEST(StatusItemTitleRulesTest, aLongDesktopCardNameIsCutToFortyThenToTheTitle) {
    StatusTitleFacts facts = onDesktopOf(u"I"_qs);
    // Index 2 is the Inbox card bound above, so this depends on the order of the cards in board().
    facts.cards[2].title = QString(50, u'x');
    const MenuBarTitle title = StatusItemController::menuBarTitle(facts);
    // The first cut leaves 40 characters and adds no ellipsis. The second, made by text(), keeps
    // 23 and adds one, 24 in all.
    EXPECT_EQ(title.subject, QString(40, u'x'));
    EXPECT_EQ(title.text(), QString(23, u'x') + u"…"_qs);
}

// The limit counts characters as the user sees them, and the ellipsis is one of them.
struct TruncateCase {
    const char* name;
    QString text;
    qsizetype limit;
    QString expected;
};

class MenuBarTitleTruncateTest : public testing::TestWithParam<TruncateCase> {};

TEST_P(MenuBarTitleTruncateTest, cutsToTheLimit) {
    EXPECT_EQ(MenuBarTitle::truncate(GetParam().text, GetParam().limit), GetParam().expected);
}

// The text is trimmed first, then limit - 1 characters are kept. For "Weekly  planning" and 9 that
// is "Weekly" with two spaces, which are dropped before the ellipsis, so the result has 7
// characters. A limit of 0 still gives the ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Cuts, MenuBarTitleTruncateTest,
    testing::Values(TruncateCase{"fits", u"  Budget \n"_qs, 6, u"Budget"_qs},
                    TruncateCase{"cut", u"Budget review"_qs, 9, u"Budget r…"_qs},
                    TruncateCase{"whiteSpaceBeforeTheCutGoes", u"Weekly  planning"_qs, 9, u"Weekly…"_qs},
                    TruncateCase{"limitOne", u"Budget"_qs, 1, u"…"_qs},
                    TruncateCase{"limitZero", u"Budget"_qs, 0, u"…"_qs},
                    // A flag is one character as the user sees it, however many code units it takes.
                    TruncateCase{"graphemes", u"🇸🇪🇸🇪🇸🇪🇸🇪"_qs, 3, u"🇸🇪🇸🇪…"_qs},
                    TruncateCase{"graphemesFit", u"🇸🇪🇸🇪🇸🇪"_qs, 3, u"🇸🇪🇸🇪🇸🇪"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBarTitleTextTest, aSubjectOfSpacesCountsAsAbsent) {
    // The fourth value marks a focus session and the fifth a pause. The blank subject leaves no
    // trace, neither a colon nor an extra separator.
    MenuBarTitle focus{u"   "_qs, u"1:00"_qs, false, true, false, std::nullopt};
    EXPECT_EQ(focus.text(), u"Focus · 1:00"_qs);
    MenuBarTitle desktop{u"   "_qs, std::nullopt, true, false, true, std::nullopt};
    EXPECT_EQ(desktop.text(), u"Paused"_qs);
    MenuBarTitle nothing{u"   "_qs, std::nullopt, true, false, false, std::nullopt};
    // With nothing to say the text is absent, not empty.
    EXPECT_EQ(nothing.text(), std::nullopt);
    MenuBarTitle focusAlone{std::nullopt, std::nullopt, false, true, false, std::nullopt};
    EXPECT_EQ(focusAlone.text(), u"Focus"_qs);
}

// ---- The controller over a real timer and board.

class StatusItemControllerTest : public test::BoardCommandsFixture {
protected:
    void SetUp() override {
        BoardCommandsFixture::SetUp();
        // Every pass asks for the models once: the asks count the passes.
        controller = std::make_unique<StatusItemController>([this]() -> std::optional<StatusItemController::Models> {
            // Counted before the check below, so a pass that finds no models counts as well.
            ++passes;
            if (!built)
                return std::nullopt;
            // The controller gets plain pointers to objects that the fixture owns.
            return StatusItemController::Models{timer.get(), model.get(), nullptr, false};
        });
    }
    void TearDown() override {
        // The controller goes first, while the timer and the board it points to still exist.
        controller.reset();
        BoardCommandsFixture::TearDown();
    }
    void turn() {
        // Handling one event can post another, such as a model's change that asks for a pass, so
        // one round may not be enough.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // While false, the provider has no models to give, as during start-up.
    bool built = false;
    qint64 passes = 0;
    std::unique_ptr<StatusItemController> controller;
};

TEST_F(StatusItemControllerTest, beforeStartUpTheItemShowsTheGlyphAlone) {
    controller->update();
    EXPECT_EQ(controller->content(), StatusItemContent{});
    EXPECT_EQ(controller->content().text, std::nullopt);
}

TEST_F(StatusItemControllerTest, aFocusSessionShowsItsCardAndClockAndEachChangeRendersOnce) {
    const Card budget = addCard(u"Budget review"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    built = true;
    controller->update();
    EXPECT_EQ(controller->content().text, std::nullopt); // no desktops: nothing to name

    QSignalSpy changes(controller.get(), &StatusItemController::contentChanged);
    startSession(stored(budget.id)); // 1500 s target
    turn();
    EXPECT_EQ(controller->content().text, u"Focus: Budget r… · 25:00"_qs);
    // Starting a session may change several things in the timer, but they end in a single change
    // of content.
    EXPECT_EQ(changes.count(), 1);

    // Once a second while the clock runs: no more passes than changes of the clock.
    const qint64 passesBefore = passes;
    QSignalSpy ticks(timer.get(), &TimerModel::elapsedChanged);
    // 1500 - 746 = 754 seconds are left, which reads 12:34.
    clock.advance(std::chrono::seconds(746));
    turn();
    EXPECT_EQ(controller->content().text, u"Focus: Budget r… · 12:34"_qs);
    // Without at least one tick, the bound below would demand that no pass ran at all.
    EXPECT_GE(ticks.count(), 1);
    EXPECT_LE(passes - passesBefore, ticks.count());

    // Names hidden.
    focus->persistShowsCardNames(false);
    turn();
    EXPECT_EQ(controller->content().text, u"Focus · 12:34"_qs);

    // Stopped: nothing running, no desktops.
    test::await(timer->stop());
    turn();
    EXPECT_EQ(controller->content(), StatusItemContent{});
}

TEST_F(StatusItemControllerTest, anAutomaticSessionWithoutTargetDoesNotRenderEverySecond) {
    const Card inbox = addCard(u"Inbox"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    ASSERT_EQ(test::await(timer->refresh()), RefreshOutcome::applied);
    built = true;
    controller->update();
    ASSERT_TRUE(test::await(timer->startAutomatic(stored(inbox.id), clock.now())));
    turn();
    // Taken after the passes that the start itself caused, so just the 30 seconds that follow are
    // measured.
    const qint64 passesBefore = passes;
    clock.advance(std::chrono::seconds(30));
    turn();
    EXPECT_EQ(passes, passesBefore);
    // The session is running, yet with no target and no desktop it adds nothing to the item.
    EXPECT_EQ(controller->content(), StatusItemContent{});
}

TEST_F(StatusItemControllerTest, severalAsksBeforeTheTurnMakeOnePass) {
    built = true;
    controller->invalidate();
    controller->invalidate();
    controller->invalidate();
    // invalidate only posts a pass; nothing runs until the event loop turns.
    EXPECT_EQ(passes, 0);
    turn();
    EXPECT_EQ(passes, 1);
    // A pass run directly makes the posted one unnecessary.
    controller->invalidate();
    controller->update();
    turn();
    // One pass from the first turn and one from update. The pass posted just before update is
    // dropped; otherwise this would be 3.
    EXPECT_EQ(passes, 2);
}

TEST_F(StatusItemControllerTest, anUnchangedContentIsNotToldAgain) {
    ASSERT_TRUE(load());
    built = true;
    controller->update();
    QSignalSpy changes(controller.get(), &StatusItemController::contentChanged);
    controller->update();
    // The reload may well cause a pass, but its result equals the content already shown, so no
    // signal follows.
    ASSERT_TRUE(load()); // a reload with the same cards
    turn();
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
} // namespace tolvan
