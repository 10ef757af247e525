/*
 * Runs the timer model against a migrated database and a virtual clock, then compares the stored
 * rows with the model's state, signals and panel presentation. Writes take turns at a gate, so
 * tests about overlap keep the returned tasks and look at the model before awaiting them, while
 * the fixture's helpers await at once. Focus sessions are shown, ticked and rated; automatic ones
 * are stored without touching the panel. A shutdown ends an open session of either kind without
 * raising a rating.
 */
#include "timing/TimerModel.h"

#include "base/Text.h"
#include "base/VirtualClock.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/SQLiteStatement.h"
#include "store/Schema.h"
#include "store/StoredTime.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <chrono>

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using Stage = FocusPresentation::Stage;

// A day in UTC; times are given as hh:mm:ss of it.
QDateTime at(int hour, int minute, int second = 0) {
    // UTC keeps the expected times independent of the time zone of the machine that runs the
    // tests.
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second), Qt::UTC);
}

// What a test needs of a stored session row.
struct Row {
    QString id;
    QString cardID;
    QDateTime startedAt;
    // Empty while the session is open.
    std::optional<QDateTime> endedAt;
    QString source;
    std::optional<qint64> targetSeconds;
    // Stays empty until a mood is written for the session.
    std::optional<QString> mood;
};

class TimerModelTest : public testing::Test {
protected:
    // The database and the settings must exist before the model is built from them. The clock is
    // set first too, so unless a test moves it, "now" is 10:00.
    void SetUp() override {
        database = test::makeMigratedDatabase(notifier);
        focus = std::make_unique<FocusSettings>(
            Defaults(test::makeTempDirectory(QStringLiteral("timer-defaults")) + QStringLiteral("/standard.json")));
        clock.set(at(10, 0));
        model = std::make_unique<TimerModel>(*database, *focus, clock);
    }

    void TearDown() override {
        // The model goes first, while the database it was given still exists. The sleeper count
        // below then shows that no ticker outlived it.
        model.reset();
        // Tickers still asleep on the virtual clock wake, find the model gone and end.
        clock.advance(2s);
        EXPECT_EQ(clock.sleepers(), 0u);
        database.reset();
    }

    // An archived card gets both the complete status and an archive time. The returned value is a
    // snapshot: a later SQL change to the row does not reach it, which one test uses on purpose.
    Card addCard(const QString& name, bool archived = false) {
        // The counter gives each card of a test its own number in this field.
        Card card(text::newIdentifier(), QByteArray("bookmark"), QStringLiteral("/cards/") + name, name,
                  archived ? CardStatus::complete : CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt,
                  static_cast<double>(++cardCount), false, at(9, 0), at(9, 0));
        if (archived)
            card.archivedAt = at(9, 30);
        // The closure holds its own copy of the card, and the insert is awaited so that the row
        // exists before the test goes on.
        test::awaitOrThrow(database->run([card](SQLiteConnection& c) { CardRepository::insertCard(c, card); }));
        return card;
    }

    // Changes the database behind the model's back, so the model knows nothing of it until it next
    // reads or writes.
    void sql(const QString& statement) {
        test::awaitOrThrow(database->run([statement](SQLiteConnection& c) { c.execute(statement); }));
    }

    // A row written as an earlier run would have left it.
    void insertRow(const QString& id, const QString& cardID, const QDateTime& start, std::optional<QDateTime> end,
                   const QString& source, std::optional<qint64> target = std::nullopt) {
        // The insert bypasses the model, so the row's id never becomes startedHereID. That is how
        // a session from an earlier run is told apart from one started here.
        test::awaitOrThrow(database->run([=](SQLiteConnection& c) {
            SQLiteStatement insert(
                c, QStringLiteral("INSERT INTO time_sessions (id, card_id, started_at, ended_at, "
                                  "source, confidence, target_seconds) VALUES (?, ?, ?, ?, ?, 1.0, ?)"));
            insert.bind({SQLiteValue::text(id), SQLiteValue::text(cardID), SQLiteValue::integer(storedSeconds(start)),
                         SQLiteValue::optionalInteger(storedSeconds(end)), SQLiteValue::text(source),
                         SQLiteValue::optionalInteger(target)});
            insert.step();
        }));
    }

    std::vector<Row> rows() {
        return test::awaitOrThrow(database->run([](SQLiteConnection& c) {
            // Sessions that start in the same second are ordered by rowid, that is, by insertion.
            // The test of the gate's order needs this, because its two sessions both start at
            // 10:00.
            SQLiteStatement select(c,
                                   QStringLiteral("SELECT id, card_id, started_at, ended_at, source, target_seconds, "
                                                  "mood FROM time_sessions ORDER BY started_at, rowid"));
            std::vector<Row> result;
            while (select.step()) {
                Row row;
                row.id = *select.text(0);
                row.cardID = *select.text(1);
                row.startedAt = dateFromStoredSeconds(select.int64(2));
                // A null end must stay an empty optional; read as a number it would be zero and
                // look like an end in 1970.
                if (!select.isNull(3))
                    row.endedAt = dateFromStoredSeconds(select.int64(3));
                row.source = *select.text(4);
                if (!select.isNull(5))
                    row.targetSeconds = select.int64(5);
                row.mood = select.text(6);
                result.push_back(row);
            }
            return result;
        }));
    }

    // Reads the table afresh on each call. The result is empty for an unknown id, and tests that
    // dereference it directly rely on the row being there.
    std::optional<Row> row(const QString& id) {
        for (const Row& r : rows())
            if (r.id == id)
                return r;
        return std::nullopt;
    }

    // Makes SQLite abort updates of session rows, so writing an end fails while inserts still go
    // through. A start that must first end another session therefore fails as well.
    void blockSessionUpdates() {
        sql(QStringLiteral("CREATE TRIGGER block_updates BEFORE UPDATE ON time_sessions "
                           "BEGIN SELECT RAISE(ABORT, 'session updates blocked'); END"));
    }
    void unblockSessionUpdates() { sql(QStringLiteral("DROP TRIGGER block_updates")); }

    // Without a target the model is asked to use the one from the settings. The call returns once
    // the write has finished or been refused.
    void start(const Card& card, std::optional<qint64> target = std::nullopt) {
        test::await(model->start(card, target));
    }
    std::optional<TimeSession> stop() { return test::await(model->stop()); }
    RefreshOutcome refresh() { return test::await(model->refresh()); }
    bool startAutomatic(const Card& card, const QDateTime& openAt) {
        return test::await(model->startAutomatic(card, openAt));
    }
    bool endAutomatic(const QDateTime& end, const QString& id) { return test::await(model->endAutomatic(end, id)); }

    // Members are destroyed in reverse order of declaration, so the model goes before the clock,
    // settings, database and notifier even if TearDown did not release it.
    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    std::unique_ptr<Database> database;
    std::unique_ptr<FocusSettings> focus;
    VirtualClock clock;
    std::unique_ptr<TimerModel> model;
    int cardCount = 0;
};

// MARK: - Focus start

TEST_F(TimerModelTest, anArchivedCardIsRefusedWithoutTakingTheGate) {
    const Card card = addCard(QStringLiteral("Old"), true);
    // The task is kept instead of awaited, so the checks that follow see what the call did before
    // it returned.
    auto task = model->start(card);
    // Refused at once, before any turn of the loop.
    EXPECT_EQ(model->errorMessage(), u"Unarchive this card to track time on it.");
    EXPECT_FALSE(model->isBusy());
    EXPECT_TRUE(model->startsInFlight().isEmpty());
    test::await(std::move(task));
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(model->openSession());
}

TEST_F(TimerModelTest, aCardArchivedBeforeTheTransactionIsRefusedAfterARollback) {
    const Card card = addCard(QStringLiteral("Racing"));
    const Card other = addCard(QStringLiteral("Other"));
    start(other);
    const QString otherID = model->openSession()->id;
    // Only the row is archived. The card value passed to start below still looks active, so the
    // refusal has to come from a check of the stored card inside the transaction.
    sql(QStringLiteral("UPDATE cards SET status = 'complete', archived_at = 1 WHERE id = '%1'").arg(card.id));

    clock.advance(60s);
    start(card); // the value still says not archived
    EXPECT_EQ(model->errorMessage(), u"Unarchive this card to track time on it.");
    EXPECT_TRUE(model->startsInFlight().isEmpty());
    EXPECT_FALSE(model->isBusy());
    // The other session was not ended: the whole transaction rolled back.
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_FALSE(rows()[0].endedAt);
    EXPECT_EQ(model->openSession()->id, otherID);
}

TEST_F(TimerModelTest, aSecondStartOfTheSameCardWhileTheFirstIsInFlightIsDropped) {
    const Card card = addCard(QStringLiteral("Plan"));
    // The first start is registered before it is awaited, so the card counts as in flight and as
    // having a running timer although no session is open yet.
    auto first = model->start(card, 900);
    EXPECT_TRUE(model->startsInFlight().contains(card.id));
    EXPECT_TRUE(model->hasRunningTimer());
    // Dropped and not queued: the stored target stays 900, and no second row appears with 1200.
    auto second = model->start(card, 1200);
    test::await(std::move(first));
    test::await(std::move(second));

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].targetSeconds, 900);
    EXPECT_TRUE(model->startsInFlight().isEmpty());
    EXPECT_FALSE(model->isBusy());
}

TEST_F(TimerModelTest, aStartWritesAManualSessionWithTheStoredTargetAndShowsIt) {
    focus->setTargetSeconds(1800);
    const Card card = addCard(QStringLiteral("Write"));
    QSignalSpy presentation(model.get(), &TimerModel::presentationChanged);
    // Created before the start, so that it is already listening when the write is announced.
    test::NoticeCounter notices(notifier);
    // At 10:00:00.700 the start must be cut down to the whole second, 10:00:00.
    clock.set(at(10, 0).addMSecs(700));
    start(card);

    ASSERT_TRUE(model->openSession());
    const TimeSession& session = *model->openSession();
    EXPECT_EQ(session.startedAt, at(10, 0)); // floored
    EXPECT_EQ(session.source, TimeSession::Source::manual);
    EXPECT_EQ(session.targetSeconds, 1800);
    EXPECT_EQ(model->startedHereID(), session.id);
    EXPECT_EQ(model->focusCardName(), u"Write");
    EXPECT_EQ(model->presentation(), FocusPresentation::running(session));
    EXPECT_EQ(model->displayedCardName(), u"Write");
    // One start gives one change of the presentation, with no step in between for observers to
    // see.
    EXPECT_EQ(presentation.count(), 1);
    EXPECT_TRUE(model->isRunning(card));
    EXPECT_EQ(model->writes(), 1);
    EXPECT_TRUE(notices.waitFor(1));

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, session.id);
    EXPECT_EQ(stored[0].source, u"manual");
    EXPECT_FALSE(stored[0].endedAt);
}

TEST_F(TimerModelTest, theBooleanFormUsesTheStoredTargetWhenAsked) {
    focus->setTargetSeconds(600);
    const Card a = addCard(QStringLiteral("A"));
    // With the flag set, the stored 600 wins over the 2400 passed in. With it unset, as for the
    // second card, the 2400 is used.
    test::await(model->start(a, 2400, true));
    EXPECT_EQ(model->openSession()->targetSeconds, 600);
    const Card b = addCard(QStringLiteral("B"));
    test::await(model->start(b, 2400, false));
    EXPECT_EQ(model->openSession()->targetSeconds, 2400);
}

TEST_F(TimerModelTest, startingBEndsAsSessionAtBsStartWithoutARating) {
    const Card a = addCard(QStringLiteral("A"));
    const Card b = addCard(QStringLiteral("B"));
    bool focusEnded = false;
    model->setOnFocusEnded([&](const QDateTime&) { focusEnded = true; });
    start(a);
    const QString aID = model->openSession()->id;
    // Twelve minutes pass between the starts, so the end of A can be told apart from its own
    // start. A ends exactly where B begins, leaving no gap and no overlap.
    clock.advanceTo(at(10, 12));
    start(b);

    EXPECT_EQ(row(aID)->endedAt, at(10, 12));
    ASSERT_TRUE(model->openSession());
    EXPECT_EQ(model->openSession()->cardID, b.id);
    EXPECT_EQ(model->presentation(), FocusPresentation::running(*model->openSession()));
    EXPECT_EQ(model->focusCardName(), u"B");
    EXPECT_FALSE(model->justStopped());
    // Switching to another card is not a stop: the callback stays silent and no rating is raised.
    EXPECT_FALSE(focusEnded);
}

TEST_F(TimerModelTest, aStartDuringTheRatingDropsTheWaitingRating) {
    const Card a = addCard(QStringLiteral("A"));
    const Card b = addCard(QStringLiteral("B"));
    start(a);
    clock.advanceTo(at(10, 20));
    const auto ended = stop();
    ASSERT_TRUE(ended);
    EXPECT_EQ(model->presentation().stage(), Stage::rating);

    start(b);
    EXPECT_FALSE(model->justStopped());
    EXPECT_EQ(model->presentation().stage(), Stage::running);
    // The rating is dropped without an answer, so the ended session keeps an empty mood.
    EXPECT_EQ(row(ended->id)->mood, std::nullopt);
}

TEST_F(TimerModelTest, aFailedStartLeavesTheRunningSessionAndReportsTheFailure) {
    const Card a = addCard(QStringLiteral("A"));
    const Card b = addCard(QStringLiteral("B"));
    start(a);
    // Copied now, so that the comparison after the failure is with the session as it was.
    const auto before = model->openSession();
    const qint64 writes = model->writes();
    blockSessionUpdates();
    clock.advance(30s);
    start(b);

    ASSERT_TRUE(model->errorMessage());
    // 19 is SQLite's constraint error, the code that RAISE(ABORT) in a trigger produces.
    EXPECT_TRUE(model->errorMessage()->startsWith(u"SQLite error 19 (session updates blocked)"))
        << model->errorMessage()->toStdString();
    EXPECT_EQ(model->openSession(), before);
    EXPECT_EQ(model->presentation(), FocusPresentation::running(*before));
    // A failed start does not raise the write count.
    EXPECT_EQ(model->writes(), writes);
    EXPECT_TRUE(model->startsInFlight().isEmpty());
    // A single row shows that no session for B was left behind when ending A failed.
    EXPECT_EQ(rows().size(), 1u);

    unblockSessionUpdates();
    start(b);
    EXPECT_EQ(model->errorMessage(), std::nullopt); // a successful start clears the message
    EXPECT_EQ(model->openSession()->cardID, b.id);
}

// MARK: - Stop and rating

TEST_F(TimerModelTest, aStopEndsTheSessionRaisesTheRatingAndTellsTheCoordinator) {
    const Card card = addCard(QStringLiteral("Draft"));
    std::optional<QDateTime> toldAt;
    model->setOnFocusEnded([&](const QDateTime& t) { toldAt = t; });
    // The target of 1500 seconds would be reached at 10:25, but the stop at 10:40 is what gets
    // stored.
    start(card, 1500);
    clock.advanceTo(at(10, 40)); // past the target: a session started here ends when stopped
    const auto ended = stop();

    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->endedAt, at(10, 40));
    EXPECT_EQ(row(ended->id)->endedAt, at(10, 40));
    EXPECT_EQ(toldAt, at(10, 40));
    EXPECT_EQ(model->justStopped(), ended);
    EXPECT_EQ(model->ratingRaisedAt(), at(10, 40));
    EXPECT_EQ(model->presentation(), FocusPresentation::rating(*ended));
    // The name now comes from the rated session. focusCardName, which follows the open one, is
    // empty at the same time.
    EXPECT_EQ(model->displayedCardName(), u"Draft");
    EXPECT_FALSE(model->openSession());
    EXPECT_FALSE(model->focusCardName());
    EXPECT_FALSE(model->isTicking());
}

TEST_F(TimerModelTest, aStopWithNothingOpenHidesARunningPanelAndWritesNothing) {
    const Card card = addCard(QStringLiteral("Gone"));
    start(card);
    // The row ended elsewhere (the card's session editor).
    sql(QStringLiteral("UPDATE time_sessions SET ended_at = started_at + 60"));
    bool told = false;
    model->setOnFocusEnded([&](const QDateTime&) { told = true; });
    // The stop finds no open row, so there is no session to return, no rating to raise and nobody
    // to tell. It still clears the model's outdated session and hides the panel.
    EXPECT_FALSE(stop());
    EXPECT_TRUE(model->presentation().isHidden());
    EXPECT_FALSE(model->openSession());
    EXPECT_FALSE(told);
}

TEST_F(TimerModelTest, aStopLeavesAnAutomaticSessionAlone) {
    const Card card = addCard(QStringLiteral("Desk"));
    ASSERT_TRUE(startAutomatic(card, at(10, 0)));
    const auto open = model->openSession();
    bool told = false;
    model->setOnFocusEnded([&](const QDateTime&) { told = true; });
    clock.advanceTo(at(10, 5));
    // The answer is empty even though a session is open, because stop ends Focus sessions and this
    // one was opened automatically.
    EXPECT_FALSE(stop());
    EXPECT_EQ(model->openSession(), open);
    EXPECT_FALSE(row(open->id)->endedAt);
    EXPECT_FALSE(told);
}

TEST_F(TimerModelTest, aFailingStopLeavesTheSessionOpenWithTheTextInErrorMessage) {
    const Card card = addCard(QStringLiteral("Stuck"));
    start(card);
    const auto open = model->openSession();
    blockSessionUpdates();
    clock.advance(120s);
    // A failed stop must not lose the session: it stays open in the model and in the table, the
    // panel still shows it running, and the gate is free for another attempt.
    EXPECT_FALSE(stop());

    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->startsWith(u"SQLite error 19 (session updates blocked) while "))
        << model->errorMessage()->toStdString();
    EXPECT_EQ(model->openSession(), open);
    EXPECT_EQ(model->presentation(), FocusPresentation::running(*open));
    EXPECT_FALSE(row(open->id)->endedAt);
    EXPECT_FALSE(model->isBusy());

    model->dismissError();
    EXPECT_FALSE(model->errorMessage());
}

TEST_F(TimerModelTest, aMoodIsStoredAndClosesTheRating) {
    const Card card = addCard(QStringLiteral("Rated"));
    start(card);
    clock.advance(600s);
    const auto ended = stop();
    ASSERT_TRUE(ended);
    // The mood is tied to a session id, which must match the rating that is waiting.
    test::await(model->rate(Mood::focused, ended->id));
    EXPECT_EQ(row(ended->id)->mood, u"focused");
    EXPECT_FALSE(model->justStopped());
    EXPECT_TRUE(model->presentation().isHidden());
    EXPECT_FALSE(model->ratingInFlight());
}

TEST_F(TimerModelTest, aMoodForADeletedSessionSaysSoAndClosesTheRating) {
    const Card card = addCard(QStringLiteral("Deleted"));
    start(card);
    clock.advance(600s);
    const auto ended = stop();
    sql(QStringLiteral("DELETE FROM time_sessions"));
    // No row is left to take the mood. The rating closes anyway, since asking again could not
    // succeed, and the message explains why nothing was saved.
    test::await(model->rate(Mood::deep, ended->id));
    EXPECT_EQ(model->errorMessage(), u"That session was deleted before it could be rated.");
    EXPECT_TRUE(model->presentation().isHidden());
    EXPECT_FALSE(model->justStopped());
}

TEST_F(TimerModelTest, aSecondMoodBeforeTheFirstIsWrittenIsIgnored) {
    const Card card = addCard(QStringLiteral("Twice"));
    start(card);
    clock.advance(600s);
    const auto ended = stop();
    // ratingInFlight is set before the task is awaited. This is what lets the second mood be
    // dropped, so "ok" is stored and "interrupted" is not.
    auto first = model->rate(Mood::ok, ended->id);
    EXPECT_EQ(model->ratingInFlight(), ended->id);
    auto second = model->rate(Mood::interrupted, ended->id);
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_EQ(row(ended->id)->mood, u"ok");
}

TEST_F(TimerModelTest, resolvingARatingStoresNoMoodAndIgnoresOtherSessions) {
    const Card card = addCard(QStringLiteral("Skip"));
    start(card);
    clock.advance(600s);
    const auto ended = stop();
    // An id that is not the rated one changes nothing, so a late answer for another session cannot
    // close this rating.
    model->resolveRating(QStringLiteral("another"));
    EXPECT_EQ(model->presentation().stage(), Stage::rating);
    EXPECT_TRUE(model->justStopped());
    model->resolveRating(ended->id);
    EXPECT_TRUE(model->presentation().isHidden());
    EXPECT_FALSE(model->justStopped());
    EXPECT_EQ(row(ended->id)->mood, std::nullopt);
    // A mood for a rating that is no longer waiting is dropped.
    test::await(model->rate(Mood::deep, ended->id));
    EXPECT_EQ(row(ended->id)->mood, std::nullopt);
}

// MARK: - Ticker

TEST_F(TimerModelTest, theTickerCountsWholeSecondsAndStopsWithTheSession) {
    const Card card = addCard(QStringLiteral("Tick"));
    start(card, 60);
    EXPECT_TRUE(model->isTicking());
    EXPECT_EQ(model->elapsed(), 0);
    EXPECT_EQ(model->remaining(), 60);
    // The spy is attached after the start, so it counts ticks and not the start itself.
    QSignalSpy elapsed(model.get(), &TimerModel::elapsedChanged);

    // Three seconds give three signals, one for each whole second.
    clock.advance(3s);
    EXPECT_EQ(model->elapsed(), 3);
    EXPECT_EQ(elapsed.count(), 3);
    // 3 and 62 seconds make 65. The remaining time is 60 minus 65, so it goes below zero and does
    // not stop at it.
    clock.advance(62s);
    EXPECT_EQ(model->elapsed(), 65);
    EXPECT_EQ(model->remaining(), -5); // past the target

    stop();
    EXPECT_EQ(model->elapsed(), 0);
    EXPECT_FALSE(model->remaining());
    // Read after the stop, because resetting elapsed to 0 may send a signal of its own. From here
    // on the count must stay put.
    const int told = elapsed.count();
    clock.advance(5s);
    EXPECT_EQ(elapsed.count(), told);
}

// MARK: - Refresh

TEST_F(TimerModelTest, aFocusSessionFromAnEarlierRunIsAdoptedAndEndsAtItsTarget) {
    const Card card = addCard(QStringLiteral("Crashed"));
    // Started at 7:00 with a target of 1500 seconds, so its planned end is 7:25, long before the
    // clock's 10:00.
    insertRow(QStringLiteral("EARLIER"), card.id, at(7, 0), std::nullopt, QStringLiteral("manual"), 1500);
    clock.set(at(10, 0));
    EXPECT_EQ(refresh(), RefreshOutcome::applied);

    EXPECT_TRUE(model->hasLoaded());
    ASSERT_TRUE(model->openSession());
    EXPECT_EQ(model->openSession()->id, u"EARLIER");
    EXPECT_EQ(model->focusCardName(), u"Crashed");
    // Elapsed time counts from the stored start, so it already covers the three hours since 7:00,
    // beyond the target.
    EXPECT_EQ(model->elapsed(), 3 * 3600);
    EXPECT_TRUE(model->isTicking());
    EXPECT_TRUE(model->presentation().isHidden()); // adoption does not bring the panel up
    EXPECT_EQ(model->startedHereID(), std::nullopt);

    const auto ended = stop();
    ASSERT_TRUE(ended);
    // A session adopted from an earlier run is credited up to its target at most, here 7:25 and
    // not 10:00. One started in this run keeps the time past its target, as the test with the stop
    // at 10:40 shows.
    EXPECT_EQ(ended->endedAt, at(7, 25));
    EXPECT_EQ(row(QStringLiteral("EARLIER"))->endedAt, at(7, 25));
    EXPECT_EQ(model->presentation().stage(), Stage::rating);
}

TEST_F(TimerModelTest, anAdoptedSessionWithoutATargetHasNothingRemainingAndEndsWhenStopped) {
    const Card card = addCard(QStringLiteral("Open ended"));
    // No target is passed, so the column is null and there is no planned end to cap the session
    // at.
    insertRow(QStringLiteral("UNTIMED"), card.id, at(9, 0), std::nullopt, QStringLiteral("manual"));
    EXPECT_EQ(refresh(), RefreshOutcome::applied);
    EXPECT_EQ(model->elapsed(), 3600);
    EXPECT_TRUE(model->isTicking());
    EXPECT_EQ(model->remaining(), std::nullopt);

    clock.advanceTo(at(10, 30));
    const auto ended = stop();
    ASSERT_TRUE(ended);
    // With no target the moment of the stop counts, 90 minutes after the start.
    EXPECT_EQ(ended->endedAt, at(10, 30));
}

TEST_F(TimerModelTest, automaticTimeFromAnEarlierRunIsClosedAndTheNextReadApplies) {
    const Card card = addCard(QStringLiteral("Desk"));
    insertRow(QStringLiteral("STRAY"), card.id, at(9, 0), std::nullopt, QStringLiteral("auto"));
    // Closing the stray session is itself a write, so the read that found it is out of date and
    // the caller has to ask again. hasLoaded stays false until a read is applied.
    EXPECT_EQ(refresh(), RefreshOutcome::retry);
    EXPECT_FALSE(model->hasLoaded());
    // It ends five minutes after its 9:00 start and not at 10:00, when the refresh found it, so
    // the idle time is not counted.
    EXPECT_EQ(row(QStringLiteral("STRAY"))->endedAt, at(9, 5));
    EXPECT_EQ(refresh(), RefreshOutcome::applied);
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_FALSE(model->openSession());
}

TEST_F(TimerModelTest, aReadOverlappedByAWriteIsDiscarded) {
    const Card card = addCard(QStringLiteral("Removed"));
    insertRow(QStringLiteral("OPEN"), card.id, at(9, 50), std::nullopt, QStringLiteral("manual"), 1500);
    // Left unawaited so that the next call lands in the middle of the read.
    auto read = model->refresh();
    model->forgetCard(card.id); // runs without the gate while the read is under way
    // Forgetting a card counts as a write. The read began before it and could bring back the
    // session just forgotten, so its result is thrown away.
    EXPECT_EQ(test::await(std::move(read)), RefreshOutcome::retry);
    EXPECT_FALSE(model->hasLoaded());
    EXPECT_FALSE(model->openSession());
    EXPECT_EQ(refresh(), RefreshOutcome::applied);
}

TEST_F(TimerModelTest, aFailedOpenSessionReadAnswersFailed) {
    // With the table renamed, the query itself fails. This is a different outcome from a query
    // that finds no open session.
    sql(QStringLiteral("ALTER TABLE time_sessions RENAME TO time_sessions_gone"));
    EXPECT_EQ(refresh(), RefreshOutcome::failed);
    EXPECT_FALSE(model->hasLoaded());
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->contains(u"no such table: time_sessions"));
    EXPECT_FALSE(model->isBusy());
}

// A refresh whose card read fails leaves the model as it was, hasLoaded included.
TEST_F(TimerModelTest, aRefreshWhoseCardReadFailsLeavesHasLoadedAsItWas) {
    const Card card = addCard(QStringLiteral("Unreadable"));
    insertRow(QStringLiteral("OPEN"), card.id, at(9, 50), std::nullopt, QStringLiteral("manual"), 1500);
    // The session can still be read here, but its card cannot. Both are needed before anything is
    // applied, so the model must not end up with a session that has no card name.
    sql(QStringLiteral("ALTER TABLE cards RENAME TO cards_gone"));

    EXPECT_EQ(refresh(), RefreshOutcome::failed);
    EXPECT_FALSE(model->hasLoaded());
    EXPECT_FALSE(model->openSession());
    EXPECT_FALSE(model->isTicking());
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->contains(u"no such table: cards"));

    sql(QStringLiteral("ALTER TABLE cards_gone RENAME TO cards"));
    // The failure leaves nothing behind that blocks a later attempt: once the table is back, the
    // same refresh succeeds.
    EXPECT_EQ(refresh(), RefreshOutcome::applied);
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_EQ(model->focusCardName(), u"Unreadable");
}

TEST_F(TimerModelTest, aRefreshFindingThisRunsAutomaticSessionKeepsItWithoutTicking) {
    const Card card = addCard(QStringLiteral("Desk"));
    ASSERT_TRUE(startAutomatic(card, at(10, 0)));
    // The open row is automatic like the stray one above, but this run started it, so it is kept
    // and the read is applied at once.
    EXPECT_EQ(refresh(), RefreshOutcome::applied);
    ASSERT_TRUE(model->openSession());
    EXPECT_EQ(model->openSession()->source, TimeSession::Source::automatic);
    // focusSession is empty although openSession is set, and with no Focus session nothing ticks
    // and elapsed stays 0.
    EXPECT_FALSE(model->focusSession());
    EXPECT_FALSE(model->isTicking());
    EXPECT_EQ(model->elapsed(), 0);
    EXPECT_FALSE(row(model->openSession()->id)->endedAt);
}

// MARK: - Automatic sessions

TEST_F(TimerModelTest, anAutomaticStartOpensASessionAndRecordsItsVouch) {
    const Card card = addCard(QStringLiteral("Desk"));
    QSignalSpy presentation(model.get(), &TimerModel::presentationChanged);
    ASSERT_TRUE(startAutomatic(card, at(10, 0)));
    ASSERT_TRUE(model->openSession());
    EXPECT_EQ(model->openSession()->source, TimeSession::Source::automatic);
    EXPECT_EQ(model->openSession()->targetSeconds, std::nullopt);
    EXPECT_EQ(model->startedHereID(), model->openSession()->id);
    // The opening time serves as the first vouch, so the session has a last-seen time from the
    // start.
    EXPECT_EQ(model->vouchedAt(), at(10, 0));
    EXPECT_EQ(model->automaticStartsInFlight(), 0);
    EXPECT_FALSE(model->focusSession());
    EXPECT_EQ(presentation.count(), 0);
    EXPECT_FALSE(model->isTicking());
}

TEST_F(TimerModelTest, anAutomaticStartThatCannotOpenAnswersTrueAndWritesNothing) {
    const Card archived = addCard(QStringLiteral("Archived"), true);
    // True also covers a start that is refused for good, such as one for an archived card. False
    // is the answer when the write itself fails.
    EXPECT_TRUE(startAutomatic(archived, at(10, 0)));
    EXPECT_TRUE(rows().empty());

    const Card card = addCard(QStringLiteral("Focus"));
    start(card);
    const auto focusRow = model->openSession();
    // An open Focus session has precedence: the automatic start for another card neither ends it
    // nor adds a row.
    EXPECT_TRUE(startAutomatic(addCard(QStringLiteral("Desk")), at(10, 1)));
    EXPECT_EQ(model->openSession(), focusRow);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(TimerModelTest, anAutomaticStartStartsNoEarlierThanTheLatestEnd) {
    const Card card = addCard(QStringLiteral("Desk"));
    // This session ends seven seconds after the start asked for below. The new one is moved to
    // 10:00:07, so the two do not overlap.
    insertRow(QStringLiteral("BEFORE"), card.id, at(9, 50), at(10, 0, 7), QStringLiteral("manual"));
    ASSERT_TRUE(startAutomatic(card, at(10, 0, 0)));
    ASSERT_TRUE(model->openSession());
    EXPECT_EQ(model->openSession()->startedAt, at(10, 0, 7));
    EXPECT_EQ(row(model->openSession()->id)->startedAt, at(10, 0, 7));
}

TEST_F(TimerModelTest, aFailingAutomaticStartAnswersFalseAndShowsNothing) {
    const Card card = addCard(QStringLiteral("Desk"));
    // With no session open, a start needs just an insert, so inserts are blocked here instead of
    // updates.
    sql(QStringLiteral("CREATE TRIGGER block_inserts BEFORE INSERT ON time_sessions "
                       "BEGIN SELECT RAISE(ABORT, 'inserts blocked'); END"));
    EXPECT_FALSE(startAutomatic(card, at(10, 0)));
    // An automatic start was not asked for by the user, so its failure is reported through the
    // return value and not as a message.
    EXPECT_FALSE(model->errorMessage());
    EXPECT_FALSE(model->openSession());
    EXPECT_EQ(model->automaticStartsInFlight(), 0);
    EXPECT_FALSE(model->isBusy());
}

TEST_F(TimerModelTest, vouchesOnlyMoveForward) {
    model->vouch(at(10, 6));
    // An older time arriving late is ignored. Otherwise the last-seen time would move back from
    // 10:06 to 10:05.
    model->vouch(at(10, 5));
    EXPECT_EQ(model->vouchedAt(), at(10, 6));
    model->vouch(at(10, 7));
    EXPECT_EQ(model->vouchedAt(), at(10, 7));
}

// One case of the rule for ending automatic time: when the close is asked for, and which end is
// stored.
struct AutomaticEnd {
    const char* name;
    QDateTime closedAt;
    QDateTime expectedEnd;
};

void PrintTo(const AutomaticEnd& end, std::ostream* out) {
    *out << end.name;
}

// Adds a parameter to the existing fixture, so the cases share its setup, helpers and teardown.
class TimerModelAutomaticEnd : public TimerModelTest, public testing::WithParamInterface<AutomaticEnd> {};

// Opened here at 10:00 and vouched for at 10:03: a close 300 s or more after the vouch ends at the vouch.
TEST_P(TimerModelAutomaticEnd, endsWhereTheUserWasLastSeen) {
    const Card card = addCard(QStringLiteral("Desk"));
    ASSERT_TRUE(startAutomatic(card, at(10, 0)));
    const QString id = model->openSession()->id;
    model->vouch(at(10, 3));
    clock.advanceTo(GetParam().closedAt);
    EXPECT_TRUE(endAutomatic(GetParam().closedAt, id));
    EXPECT_EQ(row(id)->endedAt, GetParam().expectedEnd);
    EXPECT_FALSE(model->openSession());
}

// With the vouch at 10:03, a close at 10:07 comes 240 seconds later and is kept. At 10:08 the gap
// is exactly 300 seconds, which already counts as too long, so the end falls back to 10:03, as it
// does for 10:20.
INSTANTIATE_TEST_SUITE_P(Rule, TimerModelAutomaticEnd,
                         testing::Values(AutomaticEnd{"closedLongAfterTheVouch", at(10, 20), at(10, 3)},
                                         AutomaticEnd{"closedSoonAfterTheVouch", at(10, 7), at(10, 7)},
                                         AutomaticEnd{"closedExactly300SecondsAfter", at(10, 8), at(10, 3)}),
                         [](const testing::TestParamInfo<AutomaticEnd>& info) { return std::string(info.param.name); });

TEST_F(TimerModelTest, anAutomaticEndForAnotherSessionWritesNothingAndClearsItsPendingEnd) {
    const Card card = addCard(QStringLiteral("Desk"));
    ASSERT_TRUE(startAutomatic(card, at(10, 0)));
    const QString id = model->openSession()->id;
    // The read of the open session fails, so even an end for another id is remembered.
    sql(QStringLiteral("ALTER TABLE time_sessions RENAME TO time_sessions_away"));
    // Without the read the model cannot tell that this id is not the open one, so it keeps the end
    // for later and answers false.
    EXPECT_FALSE(endAutomatic(at(10, 2), QStringLiteral("OLDER")));
    EXPECT_EQ(model->pendingEnd(), (TimeSession::PendingEnd{QStringLiteral("OLDER"), at(10, 2)}));
    sql(QStringLiteral("ALTER TABLE time_sessions_away RENAME TO time_sessions"));

    // Now the open session can be read and turns out to have another id. There is nothing to
    // write, so the answer is true and the remembered end is dropped.
    EXPECT_TRUE(endAutomatic(at(10, 4), QStringLiteral("OLDER")));
    EXPECT_FALSE(model->pendingEnd());
    EXPECT_FALSE(row(id)->endedAt);
    EXPECT_EQ(model->openSession()->id, id);
}

TEST_F(TimerModelTest, aFailedAutomaticEndIsUsedByTheShutdown) {
    const Card card = addCard(QStringLiteral("Desk"));
    clock.set(at(10, 8));
    // Opened at 10:08, which is also its first vouch. The end at 10:10 comes 120 seconds later and
    // is therefore not pulled back.
    ASSERT_TRUE(startAutomatic(card, at(10, 8)));
    const QString id = model->openSession()->id;
    blockSessionUpdates();
    clock.advanceTo(at(10, 10));
    EXPECT_FALSE(endAutomatic(at(10, 10), id));
    EXPECT_EQ(model->pendingEnd(), (TimeSession::PendingEnd{id, at(10, 10)}));
    EXPECT_TRUE(model->openSession()); // still open as far as anyone knows
    unblockSessionUpdates();

    clock.advanceTo(at(10, 30));
    // The shutdown runs at 10:30 but stores the remembered 10:10, so the twenty minutes after the
    // failed end are not credited.
    test::await(model->shutDown());
    EXPECT_EQ(row(id)->endedAt, at(10, 10));
    EXPECT_FALSE(model->pendingEnd());
    EXPECT_FALSE(model->openSession());
    EXPECT_TRUE(model->isShutDown());
    EXPECT_EQ(model->shutdownsBegun(), 1);
}

// MARK: - Shutdown

TEST_F(TimerModelTest, aShutdownEndsTheFocusSessionSilently) {
    const Card card = addCard(QStringLiteral("Late"));
    bool told = false;
    model->setOnFocusEnded([&](const QDateTime&) { told = true; });
    start(card);
    const QString id = model->openSession()->id;
    clock.advanceTo(at(10, 45));
    test::await(model->shutDown());
    EXPECT_EQ(row(id)->endedAt, at(10, 45));
    EXPECT_TRUE(model->presentation().isHidden());
    // Unlike a stop, a shutdown leaves no rating waiting, and the callback is not called either.
    EXPECT_FALSE(model->justStopped());
    EXPECT_FALSE(model->openSession());
    EXPECT_FALSE(told);
}

TEST_F(TimerModelTest, aShutdownWhileOnlyARatingWaitsKeepsTheRating) {
    const Card card = addCard(QStringLiteral("Rating"));
    start(card);
    clock.advance(600s);
    const auto ended = stop();
    test::await(model->shutDown());
    // No session was open, so the shutdown had nothing to end and the panel stays. Ending a
    // session silently would have hidden the rating too.
    EXPECT_EQ(model->presentation(), FocusPresentation::rating(*ended));
    EXPECT_EQ(model->justStopped(), ended);
}

TEST_F(TimerModelTest, anAutomaticStartAfterAShutdownAnswersTrueAndWritesNothing) {
    const Card card = addCard(QStringLiteral("Desk"));
    test::await(model->shutDown());
    // The answer is true because a retry would not help: after a shutdown automatic starts are
    // refused until setShutDown(false) is called.
    EXPECT_TRUE(startAutomatic(card, at(10, 1)));
    EXPECT_TRUE(rows().empty());

    // Queued behind a shutdown that began after it was asked.
    model->setShutDown(false);
    // This stop finds nothing to end and serves to hold the gate. The start behind it is asked for
    // before the shutdown but gets its turn after it, and must notice that a shutdown has begun
    // meanwhile.
    auto holder = model->stop();
    auto queued = model->startAutomatic(card, at(10, 2));
    auto shutdown = model->shutDown();
    test::await(std::move(holder));
    EXPECT_TRUE(test::await(std::move(queued)));
    test::await(std::move(shutdown));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(model->automaticStartsInFlight(), 0);
}

struct QueuedStart {
    const char* name;
    bool shutdownFirst; // the shutdown holds the gate when the start is asked; else the start is asked first
};

void PrintTo(const QueuedStart& start, std::ostream* out) {
    *out << start.name;
}

class TimerModelStartBehindShutdown : public TimerModelTest, public testing::WithParamInterface<QueuedStart> {};

// A Focus start that gets its turn after a sleep or quit shutdown began must not open a session: the process
// would sleep or quit with it open, and the next launch would credit its whole target.
TEST_P(TimerModelStartBehindShutdown, opensNoSession) {
    const Card card = addCard(QStringLiteral("Late"));
    // The tasks are collected so that both orders share the same awaiting and the same checks.
    std::vector<QCoro::Task<>> tasks;
    if (GetParam().shutdownFirst) {
        tasks.push_back(model->shutDown());
        tasks.push_back(model->start(card));
    } else {
        auto holder = model->stop(); // holds the gate so the start has to queue
        tasks.push_back(model->start(card));
        tasks.push_back(model->shutDown());
        test::await(std::move(holder));
    }
    // A start that is still queued already counts as a running timer, even though this one is
    // going to be refused. After the tasks finish the answer must be false again.
    EXPECT_TRUE(model->hasRunningTimer());
    for (auto& task : tasks)
        test::await(std::move(task));

    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(model->openSession());
    EXPECT_TRUE(model->presentation().isHidden());
    EXPECT_TRUE(model->startsInFlight().isEmpty());
    EXPECT_FALSE(model->hasRunningTimer());
    EXPECT_FALSE(model->isBusy());

    // After the wake, a start asked for afresh works.
    clock.advance(60s);
    // setShutDown(false) is not needed here: a Focus start is refused if a shutdown begins while
    // it waits, not because one has run before.
    start(card);
    ASSERT_TRUE(model->openSession());
    EXPECT_EQ(model->openSession()->cardID, card.id);
}

INSTANTIATE_TEST_SUITE_P(Order, TimerModelStartBehindShutdown,
                         testing::Values(QueuedStart{"askedWhileTheShutdownRuns", true},
                                         QueuedStart{"askedJustBeforeTheShutdown", false}),
                         [](const testing::TestParamInfo<QueuedStart>& info) { return std::string(info.param.name); });

TEST_F(TimerModelTest, writesPassTheGateInArrivalOrder) {
    const Card a = addCard(QStringLiteral("A"));
    const Card b = addCard(QStringLiteral("B"));
    auto first = model->start(a);
    auto second = model->start(b);
    auto third = model->stop();
    EXPECT_TRUE(model->isBusy());
    // The first start holds the gate, so the second start and the stop are the two that wait.
    EXPECT_EQ(model->waitingForGate(), 2u);
    test::await(std::move(first));
    test::await(std::move(second));
    const auto ended = test::await(std::move(third));
    ASSERT_TRUE(ended);
    // The stop was asked for last, so it ends the session of B. The session of A had already been
    // ended by the start of B.
    EXPECT_EQ(ended->cardID, b.id);
    const auto stored = rows();
    // The clock does not move in this test, so both rows have the same start, and their insertion
    // order puts A first.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].cardID, a.id);
    EXPECT_TRUE(stored[0].endedAt);
    EXPECT_FALSE(model->isBusy());
}

// Callers still queued for the gate when the model is released finish instead of waiting for ever.
TEST_F(TimerModelTest, writesQueuedWhenTheModelIsReleasedStillFinish) {
    const Card a = addCard(QStringLiteral("A"));
    const Card b = addCard(QStringLiteral("B"));
    auto first = model->start(a);
    auto second = model->start(b);
    auto third = model->stop();
    test::await(std::move(first)); // hands the gate to the second start
    // At this point the second start has the gate and the stop still waits for it. Both have to
    // finish without the model they were called on.
    model.reset();
    // Waiting this way runs the event loop, which the tasks need in order to continue. Only their
    // completion is checked, within five seconds, not what they achieved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isReady() && third.isReady(); }, 5000));
}

// MARK: - Archive and removal

TEST_F(TimerModelTest, stopIfRunningEndsTheCardsAutomaticSessionSilently) {
    const Card card = addCard(QStringLiteral("Desk"));
    const Card other = addCard(QStringLiteral("Other"));
    ASSERT_TRUE(startAutomatic(card, at(10, 0)));
    const QString id = model->openSession()->id;
    QSignalSpy presentation(model.get(), &TimerModel::presentationChanged);

    // The set holds just the other card, so the open session must be left alone.
    test::await(model->stopIfRunning({other.id}));
    EXPECT_FALSE(row(id)->endedAt);

    clock.advanceTo(at(10, 2));
    test::await(model->stopIfRunning({card.id, other.id}));
    EXPECT_EQ(row(id)->endedAt, at(10, 2));
    EXPECT_FALSE(model->openSession());
    // Automatic time never reached the panel, so ending it must not send a change either.
    EXPECT_EQ(presentation.count(), 0);
}

TEST_F(TimerModelTest, stopIfRunningEndsAFocusSessionWithoutARating) {
    const Card card = addCard(QStringLiteral("Archive me"));
    start(card);
    const QString id = model->openSession()->id;
    clock.advanceTo(at(10, 9));
    // Archiving a card ends its Focus session at the current time, but through the silent path: no
    // rating is raised, in contrast to a stop.
    test::await(model->stopIfRunning({card.id}));
    EXPECT_EQ(row(id)->endedAt, at(10, 9));
    EXPECT_TRUE(model->presentation().isHidden());
    EXPECT_FALSE(model->justStopped());
}

TEST_F(TimerModelTest, aFailingStopIfRunningKeepsTheSessionAndSaysWhy) {
    const Card card = addCard(QStringLiteral("Archive me"));
    start(card);
    const auto open = model->openSession();
    blockSessionUpdates();
    test::await(model->stopIfRunning({card.id}));
    // The row could not be ended, so the model must go on showing the session as open, or the two
    // would disagree.
    EXPECT_EQ(model->openSession(), open);
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->contains(u"session updates blocked"));
}

TEST_F(TimerModelTest, forgettingTheRunningCardClearsTheSessionAndHidesThePanel) {
    const Card card = addCard(QStringLiteral("Removed"));
    start(card);
    const qint64 writes = model->writes();
    // A card without the open session changes nothing visible, yet the call counts as a write.
    model->forgetCard(QStringLiteral("someone else"));
    EXPECT_TRUE(model->openSession());
    model->forgetCard(card.id);
    // Both calls are counted, also the one for the unknown card. This is what lets a refresh under
    // way notice that it was overlapped.
    EXPECT_EQ(model->writes(), writes + 2);
    EXPECT_FALSE(model->openSession());
    EXPECT_FALSE(model->isTicking());
    EXPECT_TRUE(model->presentation().isHidden());
}

TEST_F(TimerModelTest, forgettingTheRatedCardDropsItsRating) {
    const Card card = addCard(QStringLiteral("Removed"));
    start(card);
    clock.advance(600s);
    stop();
    // No session is open any more, so the card has to be matched against the session that waits
    // for its rating.
    model->forgetCard(card.id);
    EXPECT_FALSE(model->justStopped());
    EXPECT_TRUE(model->presentation().isHidden());
}

TEST_F(TimerModelTest, forgettingACardWithAutomaticTimeLeavesThePanelAlone) {
    const Card focusCard = addCard(QStringLiteral("Rated"));
    start(focusCard);
    clock.advance(600s);
    const auto ended = stop();
    const Card desk = addCard(QStringLiteral("Desk"));
    // Automatic time can start while a rating waits, so the model now holds an open session of one
    // card and a rating of another.
    ASSERT_TRUE(startAutomatic(desk, clock.now()));
    model->forgetCard(desk.id);
    EXPECT_FALSE(model->openSession());
    // Clearing the desk card's session must not touch the panel, which still belongs to the rated
    // card.
    EXPECT_EQ(model->presentation(), FocusPresentation::rating(*ended));
}

} // namespace
} // namespace tolvan
