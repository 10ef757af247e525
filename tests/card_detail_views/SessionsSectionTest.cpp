/*
 * Checks the Time pane of a card, first its rules as plain functions and then the pane inside a
 * card detail view over a real board and database. A pane test stores a card and its sessions,
 * calls show to load and select the card, and then clicks, types or calls the section. Edits and
 * deletions travel from the section's sheet or question to the store, so tests wait for them and
 * read the database again. The fixture's clock and timer are shared with the pane, which makes
 * running sessions repeatable.
 */
#include "support/BoardModelFixture.h"

#include "card_detail_views/SessionsSectionRules.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/SessionEditor.h"
#include "card_detail_views/ui/SessionTimeList.h"
#include "card_detail_views/ui/SessionsSection.h"
#include "look/ui/ThemedLabel.h"
#include "store/TimeSessionRepository.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"
#include "timing/ui/TimerButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

using namespace std::chrono_literals;
using Source = TimeSession::Source;

// Fixed in UTC, so that the sessions placed around it are the same on each machine.
const QDateTime noon = QDateTime::fromString(u"2026-06-09T12:00:00Z"_qs, Qt::ISODate);

// A missing length leaves the session running. The card id "C" is a placeholder for the pane
// tests, where store puts the real card's id in its place.
TimeSession sessionOf(const QString& id, qint64 fromNoon, std::optional<qint64> length, Source source = Source::manual,
                      std::optional<qint64> target = std::nullopt) {
    const QDateTime start = noon.addSecs(fromNoon);
    return TimeSession(id, u"C"_qs, start, length ? std::optional(start.addSecs(*length)) : std::nullopt, source, 1.0,
                       std::nullopt, target);
}

// ---- The pane's rules.

TEST(SessionsSectionRulesTest, theSummaryIsTheEndedTimeOrSaysThereIsNone) {
    EXPECT_EQ(SessionsSectionRules::summary({}, 0), u"No time yet"_qs);
    // The total is handed in by the caller, so 3900 seconds read as 1h 5m whatever the listed
    // session measures.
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
    // An add is an hour long and ends now: with now at 14:00 it runs from 13:00 to 14:00. The
    // targeted session is automatic like the visit, but its target makes it focus time, so its
    // mood is asked.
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
    // Both times lose their fraction downwards: 30.7 seconds before noon becomes 31 before it, and
    // 900.9 after becomes 900. The two numeric and text values given to the visit's constructor
    // must survive the copy.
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
    // The pane is a child of the window and is also owned by its own pointer. It goes first,
    // because a window deleted before it would delete the pane too and leave that pointer to
    // delete it again. The base is torn down last, since the pane works on its model.
    void TearDown() override {
        pane.reset();
        window.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // The card detail pane for the card, the Time pane open as it starts.
    SessionsSection& show(const Card& card) {
        // The load reads what was stored before, so a test stores its cards and sessions first and
        // then calls show.
        EXPECT_TRUE(load());
        model->setSelectedCardID(card.id);
        // Built on the first call and kept after that, so a second show with another card switches
        // the selection of a living pane, as a user would.
        if (!pane) {
            window = std::make_unique<QWidget>();
            window->resize(380, 760);
            pane.reset(new CardDetailView(
                *model, CardDetailServices{workspace, pasteboard, clock, nullptr, nullptr, suite}, window.get()));
            // Nothing lays the pane out inside the bare window, so it is given the window's size
            // by hand.
            pane->resize(window->size());
            window->show();
        }
        settle();
        EXPECT_NE(pane->sessionsSection(), nullptr);
        return *pane->sessionsSection();
    }
    void settle() {
        // The pane and the detail data behind it load separately, and both must be done before the
        // section is worth reading. The events that follow let the widgets catch up.
        EXPECT_TRUE(waitUntil([&] { return !pane->isLoading() && !pane->detail().isLoading(); }));
        QApplication::processEvents();
    }
    SessionsSection& section() { return *pane->sessionsSection(); }
    QString summary() { return section().disclosure()->header()->summary(); }
    // Takes the session by value, so that the card id can be replaced without touching the
    // caller's copy.
    void store(const Card& card, TimeSession session) {
        session.cardID = card.id;
        awaitOrThrow(database->run(&TimeSessionRepository::insertSession, session));
    }
    // Returns the texts of the entries that are enabled, or of those that are disabled, so a test
    // can state both what is offered and what is greyed out. The menu is made without a parent,
    // hence the owning pointer.
    QStringList menuItems(const TimeSession& session, bool enabled) {
        std::unique_ptr<QMenu> menu(section().makeRowMenu(session, nullptr));
        QStringList items;
        for (QAction* action : menu->actions())
            if (action->isEnabled() == enabled)
                items << action->text();
        return items;
    }
    // Grabs the whole section unless another widget is given. The default palette is put back and
    // its events processed, so the checks after a picture run with the look they started with.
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
    // Declared before the pane, so that the pane is also destroyed first when the members go in
    // reverse order.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CardDetailView> pane;
};

TEST_F(SessionsSectionTest, aCardWithoutSessionsSaysSoAndStillOffersTheTimerAndAddTime) {
    const Card card = addCard(u"Acme"_qs);
    SessionsSection& time = show(card);
    EXPECT_EQ(time.disclosure()->header()->title(), u"Time"_qs);
    EXPECT_EQ(summary(), u"No time yet"_qs);
    ASSERT_NE(time.disclosure()->content(), nullptr);
    // There is neither a split line nor a list to show, and the empty text takes their place.
    EXPECT_EQ(time.splitLine(), nullptr);
    ASSERT_NE(time.emptyText(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(time.emptyText())->text(), u"No time tracked on this card yet."_qs);
    ASSERT_NE(time.timerButton(), nullptr);
    EXPECT_EQ(time.timerButton()->text(), u"Start Timer"_qs);
    EXPECT_TRUE(time.timerButton()->isEnabled());
    // Asks whether the clock would show within the section, which does not depend on the window's
    // own state on screen.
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
    // Starting goes through the store and finishes later, so the click alone does not mean that
    // the timer runs.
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
    // A running session can be neither edited nor deleted here; the entries stay in the menu but
    // are disabled.
    EXPECT_EQ(menuItems(pane->detail().sessions().first(), false), (QStringList{u"Edit…"_qs, u"Delete…"_qs}));
    screenshot(u"running"_qs);

    // Stopped: the clock goes and stays as it was while the timer ticks on for nobody.
    QTest::mouseClick(time.timerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !timer->isRunning(card); }));
    QApplication::processEvents();
    EXPECT_FALSE(clockLabel->isVisibleTo(&time));
    const QString last = clockLabel->text();
    emit timer->elapsedChanged();
    // The signal is emitted by hand to show that a hidden clock no longer follows the timer;
    // otherwise its text would change from what it was at the stop.
    EXPECT_EQ(clockLabel->text(), last);
    EXPECT_EQ(time.timerButton()->text(), u"Start Timer"_qs);
}

// The timer is shared by the whole board, so the section has to ask whether it runs for this card
// and not just whether it runs.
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
    // Set before the card is stored, so that the pane loads it as archived from the start.
    card.archivedAt = clock.now();
    storeCard(card);
    store(card, sessionOf(u"a"_qs, 0, 1500));
    SessionsSection& time = show(card);
    EXPECT_TRUE(pane->slot(u"timePane"_qs)->isVisibleTo(pane.get()));
    EXPECT_EQ(summary(), u"25m"_qs);
    EXPECT_FALSE(time.timerButton()->isEnabled());
    EXPECT_EQ(time.timerButton()->toolTip(), u"Unarchive this card to track time on it."_qs);
    // Recording past time by hand and changing old sessions remain possible; starting the timer is
    // what archiving rules out.
    EXPECT_TRUE(time.addButton()->isEnabled());
    EXPECT_EQ(menuItems(pane->detail().sessions().first(), true), (QStringList{u"Edit…"_qs, u"Delete…"_qs}));
}

TEST_F(SessionsSectionTest, theSummaryAddsTheEndedSessionsAndFollowsTheFoldSetting) {
    const Card card = addCard(u"Acme"_qs);
    store(card, sessionOf(u"a"_qs, 0, 25 * 60));
    store(card, sessionOf(u"b"_qs, 3600, 40 * 60));
    SessionsSection& time = show(card);
    // 25 and 40 minutes give 65; the gap between the two sessions is not counted.
    EXPECT_EQ(summary(), u"1h 5m"_qs);

    QTest::mouseClick(time.disclosure()->header(), Qt::LeftButton);
    // The content is removed when the folding animation ends, so the check for it has to wait.
    EXPECT_TRUE(waitUntil([&] { return !time.disclosure()->animation(); }));
    EXPECT_EQ(time.disclosure()->content(), nullptr);
    EXPECT_TRUE(pane->paneSettings().isFolded(DetailPaneSettings::Section::time));
    // The summary sits in the header, which stays when the content goes.
    EXPECT_EQ(summary(), u"1h 5m"_qs);
}

TEST_F(SessionsSectionTest, aCardWithFocusSessionsOnlyListsThemWithoutASplitLine) {
    const Card card = addCard(u"Acme"_qs);
    store(card, sessionOf(u"a"_qs, 0, 25 * 60));
    TimeSession rated = sessionOf(u"b"_qs, 3600, 40 * 60);
    rated.mood = Mood::ok;
    store(card, rated);
    // An automatic session with a target is focus time.
    store(card, sessionOf(u"c"_qs, 7200, 15 * 60, Source::automatic, 900));
    SessionsSection& time = show(card);
    // All three sessions are focus time, so there is no on-desktop part to set against it.
    EXPECT_EQ(time.splitLine(), nullptr);
    EXPECT_EQ(time.emptyText(), nullptr);
    SessionTimeList* list = time.list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entryCount(), 3);
    QStringList ids;
    for (int i = 0; i < list->entryCount(); ++i) {
        EXPECT_EQ(list->entry(i).kind, SessionTimeList::Entry::Kind::focus);
        ids << list->sessionOf(i)->id;
    }
    // Newest start first, the reverse of the order in which they were stored.
    EXPECT_EQ(ids, (QStringList{u"c"_qs, u"b"_qs, u"a"_qs}));
    // As high as its rows, each with its divider.
    EXPECT_EQ(list->height(), list->entryRect(2).bottom() + 1);
    screenshot(u"focus-only"_qs);
}

// Around noon the focus session starts at 13:00 and the visits at 09:00 and 11:00, so the focus
// row stands above the day. Which days are open is kept by the section, not by the list, and that
// is why it outlives a list that is thrown away by folding.
TEST_F(SessionsSectionTest, visitsGatherIntoADayThatUnfoldsAndStaysUnfoldedAcrossFoldingThePaneButNotAnotherCard) {
    const Card card = addCard(u"Acme"_qs);
    const Card other = addCard(u"Other"_qs);
    store(card, sessionOf(u"f"_qs, 3600, 25 * 60));
    store(card, sessionOf(u"v1"_qs, -3 * 3600, 30 * 60, Source::automatic));
    store(card, sessionOf(u"v2"_qs, -1 * 3600, 35 * 60, Source::automatic));
    SessionsSection& time = show(card);
    ASSERT_NE(time.splitLine(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(time.splitLine())->text(), u"Focus 25m · On desktop 1h 5m"_qs);
    // 25 minutes of focus and 65 on the desktop make 90.
    EXPECT_EQ(summary(), u"1h 30m"_qs);
    SessionTimeList* list = time.list();
    ASSERT_EQ(list->entryCount(), 2);
    ASSERT_EQ(list->entry(1).kind, SessionTimeList::Entry::Kind::day);
    const QString dayID = list->dayOf(1)->id();
    EXPECT_EQ(SessionTimeList::dayTrailing(*list->dayOf(1)), u"1h 5m"_qs);
    screenshot(u"mixed-folded"_qs);

    // A click anywhere in the day row unfolds it; its visits follow, newest first.
    const QRect dayRect = list->entryRect(1);
    // Close to the right edge and far from the start of the title, to show that the whole row
    // reacts.
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(dayRect.right() - 2, dayRect.center().y()));
    EXPECT_EQ(time.openDays(), QSet<QString>{dayID});
    // The focus row, the day and its two visits: an unfolded visit is an entry of its own after
    // its day.
    ASSERT_EQ(list->entryCount(), 4);
    EXPECT_EQ(list->sessionOf(2)->id, u"v2"_qs);
    EXPECT_EQ(list->sessionOf(3)->id, u"v1"_qs);
    // The day and its visits belong to one row of the list, so the end of the row moves from the
    // day to its last visit.
    EXPECT_FALSE(list->entry(1).endsRow);
    EXPECT_TRUE(list->entry(3).endsRow);
    // The pane grows with the list, once the wrapped day title was measured at the paint.
    EXPECT_TRUE(waitUntil([&] {
        return list->height() == list->entryRect(3).bottom() + 1 &&
               time.height() >= list->mapTo(&time, QPoint(0, list->height())).y();
    }));
    screenshot(u"mixed-unfolded"_qs);

    // Folding the pane and opening it again keeps the day open.
    QTest::mouseClick(time.disclosure()->header(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !time.disclosure()->animation(); }));
    // The list widget goes with the folded content, so the pointer taken earlier is no longer
    // valid. The test asks the section for the new one before it clicks again.
    EXPECT_EQ(time.list(), nullptr);
    QTest::mouseClick(time.disclosure()->header(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !time.disclosure()->animation(); }));
    ASSERT_NE(time.list(), nullptr);
    EXPECT_EQ(time.list()->entryCount(), 4);

    // Another card, then this one again: every day is folded.
    show(other);
    // The set is emptied on the change of card, so coming back does not restore the day.
    EXPECT_TRUE(time.openDays().isEmpty());
    show(card);
    EXPECT_TRUE(time.openDays().isEmpty());
    ASSERT_NE(time.list(), nullptr);
    EXPECT_EQ(time.list()->entryCount(), 2);

    // Unfolded again, a second click folds it.
    list = time.list();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->entryRect(1).center());
    EXPECT_EQ(list->entryCount(), 4);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->entryRect(1).center());
    EXPECT_EQ(list->entryCount(), 2);
}

TEST_F(SessionsSectionTest, aRunningVisitShowsNoClockAndItsDayIsRecording) {
    const Card card = addCard(u"Acme"_qs);
    store(card, sessionOf(u"v1"_qs, -3600, 600, Source::automatic));
    store(card, sessionOf(u"v2"_qs, 0, std::nullopt, Source::automatic));
    SessionsSection& time = show(card);
    // The clock belongs to the focus timer; a visit that is still being recorded does not bring it
    // up.
    EXPECT_FALSE(time.runningClock()->isVisibleTo(&time));
    SessionTimeList* list = time.list();
    ASSERT_EQ(list->entryCount(), 1);
    // One running visit outweighs the ten minutes of the ended one: the day reads Recording and
    // shows no length.
    EXPECT_EQ(SessionTimeList::dayTrailing(*list->dayOf(0)), u"Recording"_qs);
    time.toggleDay(list->dayOf(0)->id());
    // The day, then v2, which is still running, then v1.
    ASSERT_EQ(list->entryCount(), 3);
    // The running visit: no menu item, no editor on a double click; the ended one opens the editor.
    EXPECT_EQ(menuItems(*list->sessionOf(1), false), (QStringList{u"Edit…"_qs, u"Delete…"_qs}));
    QTest::mouseDClick(list, Qt::LeftButton, {}, list->entryRect(1).center());
    EXPECT_EQ(time.activeSheet(), std::nullopt);
    // The day row has no double-click action: the two clicks fold and unfold it.
    QTest::mouseDClick(list, Qt::LeftButton, {}, list->entryRect(0).center());
    EXPECT_EQ(time.activeSheet(), std::nullopt);
    QApplication::processEvents();
    screenshot(u"running-visit"_qs);
}

TEST_F(SessionsSectionTest, deletingAsksFirstAndOnlyDeleteRemovesTheSession) {
    const Card card = addCard(u"Acme"_qs);
    store(card, sessionOf(u"a"_qs, 0, 45 * 60));
    SessionsSection& time = show(card);
    const TimeSession session = pane->detail().sessions().first();
    // Opens the question anew and checks its wording each time, since each answer closes it. The
    // checks inside are EXPECTs because an ASSERT needs a function that returns nothing; a missing
    // box is returned as null for the caller to deal with.
    const auto confirm = [&] {
        time.requestDeletion(session);
        EXPECT_EQ(time.pendingDeletion(), session);
        QMessageBox* box = time.confirmation();
        EXPECT_NE(box, nullptr);
        if (!box)
            return box;
        EXPECT_TRUE(waitUntil([&] { return box->isVisible(); }));
        EXPECT_EQ(box->text(), u"Delete this 45m session?"_qs);
        EXPECT_EQ(box->informativeText(), u"Tracked time cannot be recovered once it is deleted."_qs);
        // Cancel is the default button, so Return pressed by habit keeps the session.
        EXPECT_EQ(box->defaultButton()->objectName(), u"cancel"_qs);
        EXPECT_EQ(box->findChild<QPushButton*>(u"confirm"_qs)->text(), u"Delete"_qs);
        return box;
    };
    // Counts in the database, because a list that still shows the session would not prove that it
    // was kept.
    const auto stillThere = [&] {
        QApplication::processEvents();
        EXPECT_EQ(time.pendingDeletion(), std::nullopt);
        EXPECT_EQ(awaitOrThrow(database->run(&TimeSessionRepository::sessions, card.id)).size(), 1);
    };

    QMessageBox* box = confirm();
    ASSERT_NE(box, nullptr);
    screenshot(u"confirmation"_qs, box);
    QTest::keyClick(box, Qt::Key_Return);
    stillThere();
    box = confirm();
    QTest::keyClick(box, Qt::Key_Escape);
    stillThere();
    box = confirm();
    box->findChild<QPushButton*>(u"cancel"_qs)->click();
    stillThere();

    box = confirm();
    box->findChild<QPushButton*>(u"confirm"_qs)->click();
    // The deletion reaches the store first and the pane afterwards, so the empty list has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return pane->detail().sessions().isEmpty(); }));
    EXPECT_EQ(time.pendingDeletion(), std::nullopt);
    EXPECT_TRUE(awaitOrThrow(database->run(&TimeSessionRepository::sessions, card.id)).isEmpty());
    // With its last session gone the list is removed as a whole and the empty text returns.
    EXPECT_EQ(time.list(), nullptr);
    ASSERT_NE(time.emptyText(), nullptr);
}

TEST_F(SessionsSectionTest, aLongListMeasuresAndPaintsOnlyWhatShowsAndATickLeavesItAlone) {
    const Card card = addCard(u"Acme"_qs);
    QList<TimeSession> many;
    // Sessions two hours apart make twelve a day for about 250 days. Every third is manual, so
    // there are 1000 focus rows, and the 2000 visits fold into their days.
    for (int i = 0; i < 3000; ++i)
        many << TimeSession(u"S%1"_qs.arg(i, 5, 10, QLatin1Char('0')), card.id, noon.addSecs(-i * 7200),
                            noon.addSecs(-i * 7200 + 600), i % 3 ? Source::automatic : Source::manual);
    // One call inserts them all, which spares a round trip for each session. The list is captured
    // by copy, so the work does not depend on this function's variable.
    awaitOrThrow(database->run([many](SQLiteConnection& connection) {
        for (const TimeSession& session : many)
            TimeSessionRepository::insertSession(connection, session);
    }));
    SessionsSection& time = show(card);
    SessionTimeList* list = time.list();
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    EXPECT_GT(list->entryCount(), 1000);
    EXPECT_GT(list->height(), 20000);
    EXPECT_GT(list->paintCount(), 0);
    // The list is far higher than the window, and the limit holds just if entries outside the
    // exposed part are skipped.
    EXPECT_LT(list->entriesPaintedLast(), 60);
    // Day titles wrap and are costly to measure, so their heights are worked out when they are
    // painted and not for the whole list in advance.
    EXPECT_LT(list->dayRowsMeasured(), 60);

    awaitOrThrow(timer->start(card, 1500));
    QApplication::processEvents();
    // Counted after the timer has started, as the start itself may repaint the list.
    const int paints = list->paintCount();
    const int clockPaints = time.runningClock()->paints();
    // The address of the row data tells whether the rows were built again: the same address means
    // the same list. It is compared and never read through.
    const SessionList::Row* derived = list->rows().constData();
    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(1s);
        QApplication::processEvents();
    }
    EXPECT_EQ(time.runningClock()->text(), u"0:03"_qs);
    // Shows that the ticks did reach the screen, without which an unchanged count for the list
    // would prove nothing.
    EXPECT_GT(time.runningClock()->paints(), clockPaints);
    // A tick neither derives the rows again nor repaints the list.
    EXPECT_EQ(list->paintCount(), paints);
    EXPECT_EQ(list->rows().constData(), derived);
    // New sessions do.
    awaitOrThrow(pane->detail().reloadSessions());
    EXPECT_NE(list->rows().constData(), derived);
}

TEST_F(SessionsSectionTest, addTimeOpensTheLastHourAndSaveRecordsItOnceHoweverOftenSaveIsPressed) {
    const Card card = addCard(u"Acme"_qs);
    SessionsSection& time = show(card);
    QTest::mouseClick(time.addButton(), Qt::LeftButton);
    ASSERT_EQ(time.activeSheet(), SessionSheet::add());
    auto* editor = qobject_cast<SessionEditor*>(time.editorSheet());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    EXPECT_EQ(editor->findChild<QLabel*>(u"sessionEditor.title"_qs)->text(), u"Add Session"_qs);
    // The clock stands still while the sheet opens, so the last hour can be compared exactly.
    EXPECT_EQ(editor->start(), clock.now().addSecs(-3600));
    EXPECT_EQ(editor->end(), clock.now());
    EXPECT_EQ(editor->mood(), std::nullopt);
    EXPECT_NE(editor->moodField(), nullptr);
    screenshot(u"editor-add"_qs, editor);

    // The fault: Save pressed twice (a double click, or Return twice) before the first save returned.
    const QPointer<SessionEditor> shown(editor);
    editor->saveButton()->click();
    // The first save may already have deleted the editor, and the guarded pointer then turns null.
    // The further presses are sent while the editor exists.
    if (shown)
        QTest::keyClick(editor, Qt::Key_Return);
    if (shown)
        editor->saveButton()->click();
    // Either outcome counts as closed: the sheet deleted, or hidden and not yet deleted.
    ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    EXPECT_EQ(time.activeSheet(), std::nullopt);
    QApplication::processEvents();
    const QList<TimeSession> stored = awaitOrThrow(database->run(&TimeSessionRepository::sessions, card.id));
    // One row proves that the later presses were ignored while the first save was under way.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().source, Source::manual);
    EXPECT_EQ(stored.first().startedAt, clock.now().addSecs(-3600));
    EXPECT_EQ(pane->detail().sessions().size(), 1);
    EXPECT_EQ(summary(), u"1h"_qs);
    ASSERT_NE(time.list(), nullptr);
    EXPECT_EQ(time.list()->entryCount(), 1);

    // Cancel writes nothing and closes at once.
    time.addTime();
    editor = qobject_cast<SessionEditor*>(time.editorSheet());
    ASSERT_NE(editor, nullptr);
    editor->cancelButton()->click();
    // No waiting here, unlike after a save: a cancel has nothing to write.
    EXPECT_EQ(time.editorSheet(), nullptr);
    EXPECT_EQ(time.activeSheet(), std::nullopt);
    EXPECT_EQ(awaitOrThrow(database->run(&TimeSessionRepository::sessions, card.id)).size(), 1);
}

TEST_F(SessionsSectionTest, aDoubleClickOnAnEndedVisitEditsItWithoutTheMoodAndSaveKeepsWhatTheEditorDoesNotShow) {
    const Card card = addCard(u"Acme"_qs);
    TimeSession visit(u"V"_qs, card.id, noon, noon.addSecs(600), Source::automatic, 0.4, u"at the desk"_qs);
    store(card, visit);
    store(card, sessionOf(u"T"_qs, 3600, 1500, Source::automatic, 1500));
    SessionsSection& time = show(card);
    SessionTimeList* list = time.list();
    // T at 13:00 comes first as a focus row, followed by the day that holds V from 12:00.
    ASSERT_EQ(list->entryCount(), 2);
    // The automatic session with a target is a focus row: "Edit Session" with the mood question.
    ASSERT_EQ(list->entry(0).kind, SessionTimeList::Entry::Kind::focus);
    QTest::mouseDClick(list, Qt::LeftButton, {}, list->entryRect(0).center());
    auto* editor = qobject_cast<SessionEditor*>(time.editorSheet());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(time.activeSheet()->id(), u"T"_qs);
    EXPECT_EQ(editor->findChild<QLabel*>(u"sessionEditor.title"_qs)->text(), u"Edit Session"_qs);
    EXPECT_NE(editor->moodField(), nullptr);
    editor->cancelButton()->click();

    time.toggleDay(list->dayOf(1)->id());
    ASSERT_EQ(list->entryCount(), 3);
    // Entry 2 is the visit that the unfolded day has just brought into the list.
    QTest::mouseDClick(list, Qt::LeftButton, {}, list->entryRect(2).center());
    editor = qobject_cast<SessionEditor*>(time.editorSheet());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(time.activeSheet(), SessionSheet::edit(visit));
    EXPECT_EQ(editor->findChild<QLabel*>(u"sessionEditor.title"_qs)->text(), u"Edit Visit"_qs);
    EXPECT_EQ(editor->moodField(), nullptr);
    EXPECT_EQ(editor->start(), noon);
    EXPECT_EQ(editor->end(), noon.addSecs(600));
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    screenshot(u"editor-edit-visit"_qs, editor);

    // The same sheet asked for again stays.
    time.requestEdit(visit);
    // The same object, not a new one with the same content: a second request would otherwise throw
    // away what was already typed.
    EXPECT_EQ(time.editorSheet(), editor);

    editor->startField()->setDateTime(noon.addSecs(-300));
    const QPointer<SessionEditor> shown(editor);
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    const QList<TimeSession> stored = awaitOrThrow(database->run(&TimeSessionRepository::sessions, card.id));
    // Looked up by id, because the card also holds T.
    const auto found = std::find_if(stored.begin(), stored.end(), [](const TimeSession& s) { return s.id == u"V"_qs; });
    ASSERT_NE(found, stored.end());
    // Starts from the visit as stored and changes the start alone, so a save that lost the 0.4,
    // the text or the source would fail the comparison.
    TimeSession expected = visit;
    expected.startedAt = noon.addSecs(-300);
    EXPECT_EQ(*found, expected);
}

TEST_F(SessionsSectionTest, screenReadersFindEachEntryAndADayThatExpandsByItsPressAction) {
    const Card card = addCard(u"Acme"_qs);
    store(card, sessionOf(u"f"_qs, 3600, 25 * 60));
    store(card, sessionOf(u"v1"_qs, -3600, 30 * 60, Source::automatic));
    SessionsSection& time = show(card);
    SessionTimeList* list = time.list();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::List);
    // One child for each entry: the focus row and the folded day, whose visit has no element yet.
    ASSERT_EQ(element->childCount(), 2);
    QAccessibleInterface* focus = element->child(0);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->role(), QAccessible::ListItem);
    EXPECT_TRUE(focus->text(QAccessible::Name).contains(u"25m"_qs)) << focus->text(QAccessible::Name).toStdString();
    // Tells assistive tools that the row has a menu.
    EXPECT_TRUE(focus->state().hasPopup);
    EXPECT_EQ(element->indexOfChild(focus), 0);

    QAccessibleInterface* day = element->child(1);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->role(), QAccessible::Button);
    EXPECT_TRUE(day->state().expandable);
    EXPECT_FALSE(day->state().expanded);
    EXPECT_EQ(day->text(QAccessible::Value), u"Collapsed"_qs);
    ASSERT_NE(day->actionInterface(), nullptr);
    // This is how assistive tools press a row, without any mouse event, and it must unfold the day
    // just as a click does.
    day->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(list->entryCount(), 3);
    // The same element, now expanded, and its visit below it.
    EXPECT_EQ(element->child(1), day);
    // The element reads its state from the list when asked, so the pointer obtained before the
    // press reports the change.
    EXPECT_TRUE(day->state().expanded);
    EXPECT_EQ(day->text(QAccessible::Value), u"Expanded"_qs);
    EXPECT_EQ(element->childCount(), 3);
    EXPECT_EQ(element->child(2)->role(), QAccessible::ListItem);

    // The session deleted: its element is gone, the others stay.
    awaitOrThrow(pane->detail().deleteSession(pane->detail().sessions().first()));
    EXPECT_EQ(element->childCount(), 2);
    // The day moved from index 1 to 0 and kept its element, so an element belongs to its entry and
    // not to a position. Otherwise a screen reader would lose its place when a row above is
    // removed.
    EXPECT_EQ(element->child(0), day);
}

} // namespace
} // namespace tolvan::test
