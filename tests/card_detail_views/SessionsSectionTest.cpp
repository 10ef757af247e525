#include "BoardModelFixture.h"

#include "board_views/ui/ThemedLabel.h"
#include "card_detail_views/SessionsSectionRules.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/SessionsSection.h"
#include "store/TimeSessionRepository.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"
#include "timing/ui/TimerButton.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

using namespace std::chrono_literals;
using Source = TimeSession::Source;

const QDateTime noon = QDateTime::fromString(u"2026-06-09T12:00:00Z"_qs, Qt::ISODate);

TimeSession sessionOf(const QString& id, qint64 fromNoon, std::optional<qint64> length, Source source = Source::manual,
                      std::optional<qint64> target = std::nullopt) {
    const QDateTime start = noon.addSecs(fromNoon);
    return TimeSession(id, u"C"_qs, start, length ? std::optional(start.addSecs(*length)) : std::nullopt, source, 1.0,
                       std::nullopt, target);
}

// ---- The pane's rules.

TEST(SessionsSectionRulesTest, theSummaryIsTheEndedTimeOrSaysThereIsNone) {
    EXPECT_EQ(SessionsSectionRules::summary({}, 0), u"No time yet"_qs);
    EXPECT_EQ(SessionsSectionRules::summary({sessionOf(u"a"_qs, 0, 1500)}, 3900), u"1h 5m"_qs);
    // Only a running session: nothing has ended yet.
    EXPECT_EQ(SessionsSectionRules::summary({sessionOf(u"a"_qs, 0, std::nullopt)}, 0), u"—"_qs);
}

TEST(SessionsSectionRulesTest, theEditorOpensByTheKindOfSessionAndAnAddTakesTheLastHour) {
    const QDateTime now = noon.addSecs(7200);
    TimeSession visit = sessionOf(u"v"_qs, 0, 600, Source::automatic);
    visit.mood = Mood::ok;
    const TimeSession targeted = sessionOf(u"t"_qs, 0, 1500, Source::automatic, 1500);
    const TimeSession running = sessionOf(u"r"_qs, 0, std::nullopt);
    struct Case {
        const char* label;
        SessionSheet sheet;
        SessionEditorSetup expected;
    };
    const QList<Case> cases{
        {"a visit", SessionSheet::edit(visit), {u"Edit Visit"_qs, false, noon, noon.addSecs(600), Mood::ok}},
        {"an automatic session with a target",
         SessionSheet::edit(targeted),
         {u"Edit Session"_qs, true, noon, noon.addSecs(1500), std::nullopt}},
        {"a session without an end", SessionSheet::edit(running), {u"Edit Session"_qs, true, noon, now, std::nullopt}},
        {"an add", SessionSheet::add(), {u"Add Session"_qs, true, now.addSecs(-3600), now, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionsSectionRules::editorSetup(c.sheet, now), c.expected) << c.label;
    EXPECT_EQ(SessionSheet::add().id(), u"add"_qs);
    EXPECT_EQ(SessionSheet::edit(visit).id(), u"v"_qs);
}

TEST(SessionsSectionRulesTest, anEditedCopyKeepsAllButTheTimesAndTheMoodAndFloorsTheTimes) {
    TimeSession visit(u"v"_qs, u"C"_qs, noon, noon.addSecs(600), Source::automatic, 0.4, u"at the desk"_qs);
    const TimeSession copy =
        SessionsSectionRules::editedCopy(visit, noon.addMSecs(-30'700), noon.addMSecs(900'900), Mood::deep);
    TimeSession expected = visit;
    expected.startedAt = noon.addSecs(-31);
    expected.endedAt = noon.addSecs(900);
    expected.mood = Mood::deep;
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(copy.startedAt.time().msec(), 0);

    // A running session cannot be edited from the pane.
    EXPECT_EQ(SessionsSectionRules::editRequest(sessionOf(u"r"_qs, 0, std::nullopt)), std::nullopt);
    EXPECT_EQ(SessionsSectionRules::editRequest(visit), SessionSheet::edit(visit));
    EXPECT_FALSE(SessionsSectionRules::offersEditing(sessionOf(u"r"_qs, 0, std::nullopt)));
    EXPECT_TRUE(SessionsSectionRules::offersEditing(visit));
}

// ---- The pane, in the card detail pane over a real board.

class SessionsSectionTest : public BoardModelFixture {
protected:
    void TearDown() override {
        pane.reset();
        window.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // The card detail pane for the card, the Time pane open as it starts.
    SessionsSection& show(const Card& card) {
        EXPECT_TRUE(load());
        model->setSelectedCardID(card.id);
        if (!pane) {
            window = std::make_unique<QWidget>();
            window->resize(380, 760);
            pane.reset(new CardDetailView(
                *model, CardDetailParts{workspace, pasteboard, clock, nullptr, nullptr, suite}, window.get()));
            pane->resize(window->size());
            window->show();
        }
        settle();
        EXPECT_NE(pane->sessionsSection(), nullptr);
        return *pane->sessionsSection();
    }
    void settle() {
        EXPECT_TRUE(waitUntil([&] { return !pane->isLoading() && !pane->detail().isLoading(); }));
        QApplication::processEvents();
    }
    SessionsSection& section() { return *pane->sessionsSection(); }
    QString summary() { return section().disclosure()->header()->summary(); }
    void store(const Card& card, TimeSession session) {
        session.cardID = card.id;
        awaitOrThrow(database->run(&TimeSessionRepository::insertSession, session));
    }
    QStringList menuItems(const TimeSession& session, bool enabled) {
        std::unique_ptr<QMenu> menu(section().makeRowMenu(session, nullptr));
        QStringList items;
        for (QAction* action : menu->actions())
            if (action->isEnabled() == enabled)
                items << action->text();
        return items;
    }
    void screenshot(const QString& name, QWidget* widget = nullptr) {
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(boardPalette(look));
            QApplication::processEvents();
            const QString path = screenshotDirectory() + u"/card-detail-time-"_qs + name +
                                 (look == Appearance::dark ? u"-dark.png"_qs : u"-light.png"_qs);
            EXPECT_TRUE((widget ? widget : &section())->grab().save(path)) << path.toStdString();
        }
        QApplication::setPalette(QPalette());
        QApplication::processEvents();
    }

    Defaults suite{makeTempDirectory() + u"/folds.json"_qs};
    RecordingPasteboard pasteboard;
    RecordingWorkspace workspace;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CardDetailView> pane;
};

TEST_F(SessionsSectionTest, aCardWithoutSessionsSaysSoAndStillOffersTheTimerAndAddTime) {
    const Card card = addCard(u"Acme"_qs);
    SessionsSection& time = show(card);
    EXPECT_EQ(time.disclosure()->header()->title(), u"Time"_qs);
    EXPECT_EQ(summary(), u"No time yet"_qs);
    ASSERT_NE(time.disclosure()->content(), nullptr);
    EXPECT_EQ(time.splitLine(), nullptr);
    ASSERT_NE(time.emptyText(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(time.emptyText())->text(), u"No time tracked on this card yet."_qs);
    ASSERT_NE(time.timerButton(), nullptr);
    EXPECT_EQ(time.timerButton()->text(), u"Start Timer"_qs);
    EXPECT_TRUE(time.timerButton()->isEnabled());
    EXPECT_FALSE(time.runningClock()->isVisibleTo(&time));
    ASSERT_NE(time.addButton(), nullptr);
    EXPECT_EQ(time.addButton()->text(), u"Add Time"_qs);
    EXPECT_EQ(time.addButton()->toolTip(), u"Record a session by hand"_qs);
    EXPECT_TRUE(time.addButton()->isEnabled());
    screenshot(u"empty"_qs);
}

TEST_F(SessionsSectionTest, theTimerButtonStartsFocusOnTheCardAndTheClockTicksOnlyWhileItRuns) {
    const Card card = addCard(u"Acme"_qs);
    SessionsSection& time = show(card);
    QTest::mouseClick(time.timerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return timer->isRunning(card); }));
    QApplication::processEvents();
    EXPECT_EQ(time.timerButton()->text(), u"Stop Timer"_qs);
    RunningClock* clockLabel = time.runningClock();
    ASSERT_TRUE(clockLabel->isVisibleTo(&time));
    EXPECT_EQ(clockLabel->text(), u"0:00"_qs);
    clock.advance(65s);
    ASSERT_TRUE(waitUntil([&] { return clockLabel->text() == u"1:05"_qs; })) << clockLabel->text().toStdString();
    // The running session alone (read as the store's change notice would have it read): nothing has ended.
    awaitOrThrow(pane->detail().reloadSessions());
    EXPECT_EQ(summary(), u"—"_qs);
    ASSERT_EQ(pane->detail().sessions().size(), 1);
    EXPECT_EQ(menuItems(pane->detail().sessions().first(), false), (QStringList{u"Edit…"_qs, u"Delete…"_qs}));
    screenshot(u"running"_qs);

    // Stopped: the clock goes and stays as it was while the timer ticks on for nobody.
    QTest::mouseClick(time.timerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !timer->isRunning(card); }));
    QApplication::processEvents();
    EXPECT_FALSE(clockLabel->isVisibleTo(&time));
    const QString last = clockLabel->text();
    emit timer->elapsedChanged();
    EXPECT_EQ(clockLabel->text(), last);
    EXPECT_EQ(time.timerButton()->text(), u"Start Timer"_qs);
}

TEST_F(SessionsSectionTest, focusOnAnotherCardShowsNoClockHere) {
    const Card card = addCard(u"Acme"_qs);
    const Card other = addCard(u"Other"_qs);
    SessionsSection& time = show(card);
    awaitOrThrow(timer->start(other, 1500));
    QApplication::processEvents();
    EXPECT_FALSE(time.runningClock()->isVisibleTo(&time));
    EXPECT_EQ(time.timerButton()->text(), u"Start Timer"_qs);
}

TEST_F(SessionsSectionTest, anArchivedCardKeepsThePaneWithTheTimerDisabledAndAddTimeEnabled) {
    Card card = makeCard(u"Acme"_qs, CardStatus::complete);
    card.archivedAt = clock.now();
    storeCard(card);
    store(card, sessionOf(u"a"_qs, 0, 1500));
    SessionsSection& time = show(card);
    EXPECT_TRUE(pane->slot(u"timePane"_qs)->isVisibleTo(pane.get()));
    EXPECT_EQ(summary(), u"25m"_qs);
    EXPECT_FALSE(time.timerButton()->isEnabled());
    EXPECT_EQ(time.timerButton()->toolTip(), u"Unarchive this card to track time on it."_qs);
    EXPECT_TRUE(time.addButton()->isEnabled());
    EXPECT_EQ(menuItems(pane->detail().sessions().first(), true), (QStringList{u"Edit…"_qs, u"Delete…"_qs}));
}

TEST_F(SessionsSectionTest, theSummaryAddsTheEndedSessionsAndFollowsTheFoldSetting) {
    const Card card = addCard(u"Acme"_qs);
    store(card, sessionOf(u"a"_qs, 0, 25 * 60));
    store(card, sessionOf(u"b"_qs, 3600, 40 * 60));
    SessionsSection& time = show(card);
    EXPECT_EQ(summary(), u"1h 5m"_qs);

    QTest::mouseClick(time.disclosure()->header(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !time.disclosure()->animation(); }));
    EXPECT_EQ(time.disclosure()->content(), nullptr);
    EXPECT_TRUE(pane->paneSettings().isFolded(DetailPaneSettings::Section::time));
    EXPECT_EQ(summary(), u"1h 5m"_qs);
}

} // namespace
} // namespace tolvan::test
