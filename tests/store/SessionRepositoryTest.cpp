/*
 * Checks how time sessions are stored, read, started, ended and edited, with each test working on
 * a database that already holds a few cards. Sessions are put in through the repository, the
 * function under test is run through the database object, and the result is read back from the
 * table. Many tests also count change notices, because a write must post one on success and a call
 * that changed nothing or was rolled back must not. The longest part is a table of rules for the
 * end time given to a session that was left open.
 */
#include "BoardStoreFixture.h"

#include "store/RepositoryError.h"
#include "store/SQLiteError.h"
#include "store/StoredTime.h"
#include "store/TimeSessionRepository.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::BoardStoreFixture;
using Source = TimeSession::Source;

// 2 March 2026, UTC.
QDateTime at(int hour, int minute, int second = 0, int msec = 0) {
    // One fixed day in one zone, so sessions can be compared by clock time alone. The milliseconds
    // exist to show that storage keeps whole seconds.
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second, msec), Qt::UTC);
}

// Without an end the session is open, which is what most of the end and start tests need.
// Confidence is fixed at 1.0, and note and mood stay empty.
TimeSession makeSession(const QString& id, const QString& cardID, const QDateTime& start,
                        const std::optional<QDateTime>& end = std::nullopt, Source source = Source::manual,
                        std::optional<qint64> target = std::nullopt) {
    return TimeSession(id, cardID, start, end, source, 1.0, std::nullopt, target);
}

class SessionRepositoryTest : public BoardStoreFixture {
protected:
    // The base has to be set up first, since addCard() writes to its database. The cards must
    // exist because a session refers to its card by foreign key; the third is archived, for the
    // test in which startSession must refuse it.
    void SetUp() override {
        BoardStoreFixture::SetUp();
        addCard(QStringLiteral("C1"));
        addCard(QStringLiteral("C2"));
        addCard(QStringLiteral("ARCHIVED"), true);
    }

    // Goes through write(), which posts a notice when it succeeds. Tests that count notices
    // therefore take their starting count after their inserts.
    void insert(const TimeSession& session) {
        test::awaitOrThrow(database->write(&TimeSessionRepository::insertSession, session));
    }

    // Looks the session up by decoding the whole table, so a single unreadable row makes every
    // lookup throw, whichever id was asked for.
    std::optional<TimeSession> stored(const QString& id) {
        for (const TimeSession& s : test::awaitOrThrow(database->run(&TimeSessionRepository::allSessions))) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    }

    // Runs the automatic start in a transaction of its own, as its callers do.
    std::optional<TimeSession> startAutomatic(const QString& cardID, const QDateTime& when,
                                              std::optional<QString> startedHere = std::nullopt,
                                              std::optional<QDateTime> vouched = std::nullopt) {
        // The transaction ties together the closing of the previous session and the insert of the
        // new one. An exception leaves through both wrappers, and neither change is kept.
        return onDatabase([=](SQLiteConnection& c) {
            return inTransaction(c, [&](SQLiteConnection& tc) {
                return TimeSessionRepository::startSession(tc, cardID, when, startedHere, vouched);
            });
        });
    }
};

TEST_F(SessionRepositoryTest, RowsRoundTripWithEveryField) {
    // 700 ms would round up to 10:00:01, yet the start is read back as 10:00:00: fractions are cut
    // off, not rounded.
    TimeSession full(QStringLiteral("S1"), QStringLiteral("C1"), at(10, 0, 0, 700), at(10, 30, 0, 200), Source::manual,
                     0.75, QStringLiteral("notes"), 1500, Mood::focused);
    insert(full);
    const TimeSession open =
        makeSession(QStringLiteral("S2"), QStringLiteral("C1"), at(11, 0), std::nullopt, Source::automatic);
    insert(open);

    EXPECT_EQ(stored(QStringLiteral("S1")), full);
    EXPECT_EQ(stored(QStringLiteral("S1"))->startedAt, at(10, 0));
    EXPECT_EQ(stored(QStringLiteral("S2")), open);
    EXPECT_TRUE(stored(QStringLiteral("S2"))->isOpen());
    // Looks at the raw column, since a round trip alone would also pass if writer and reader
    // shared a wrong word for the automatic source.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM time_sessions WHERE source = 'auto' AND mood IS NULL")), 1);
}

TEST_F(SessionRepositoryTest, ReadsInTheirOrders) {
    // Inserted in an order that matches none of the expected ones, so a query that lost its ORDER
    // BY would be noticed.
    insert(makeSession(QStringLiteral("B"), QStringLiteral("C1"), at(9, 0), at(9, 10)));
    insert(makeSession(QStringLiteral("A"), QStringLiteral("C2"), at(8, 0)));
    insert(makeSession(QStringLiteral("C"), QStringLiteral("C1"), at(10, 0)));
    insert(makeSession(QStringLiteral("D"), QStringLiteral("C1"), at(7, 0), at(7, 5)));

    auto ids = [](const QList<TimeSession>& sessions) {
        QStringList list;
        for (const auto& s : sessions)
            list << s.id;
        return list;
    };
    // Oldest start first, over all cards: 7:00, 8:00, 9:00, 10:00. The list for one card below
    // runs the other way, newest first.
    EXPECT_EQ(ids(test::awaitOrThrow(database->run(&TimeSessionRepository::allSessions))),
              (QStringList{"D", "A", "B", "C"}));
    EXPECT_EQ(ids(test::awaitOrThrow(database->run(&TimeSessionRepository::sessions, QStringLiteral("C1")))),
              (QStringList{"C", "B", "D"}));
    QStringList open = ids(test::awaitOrThrow(database->run(&TimeSessionRepository::openSessions)));
    // Sorted here because no order is asked of openSessions(); only its members are checked.
    open.sort();
    EXPECT_EQ(open, (QStringList{"A", "C"}));
    // A (8:00) and C (10:00) are both open, and the single-session read must choose the later
    // start.
    EXPECT_EQ(test::awaitOrThrow(database->run(&TimeSessionRepository::openSession))->id, QStringLiteral("C"));
}

TEST_F(SessionRepositoryTest, AllSessionsAfterManyDeletions) {
    // One session a minute, each lasting 30 s, with the number padded to three digits: S007 starts
    // at 01:07.
    for (int i = 0; i < 200; ++i)
        insert(makeSession(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("C1"),
                           at(1, 0).addSecs(i * 60), at(1, 0).addSecs(i * 60 + 30)));
    // Leaves two rows far apart out of 200, so the result must be sized by the rows that remain
    // and not by how many there once were.
    execute(QStringLiteral("DELETE FROM time_sessions WHERE id <> 'S150' AND id <> 'S007'"));
    const QList<TimeSession> all = test::awaitOrThrow(database->run(&TimeSessionRepository::allSessions));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).id, QStringLiteral("S007"));
    EXPECT_EQ(all.at(1).id, QStringLiteral("S150"));
    // 150 minutes and 30 seconds after 01:00 is 03:30:30, which shows that the surviving row kept
    // its own times.
    EXPECT_EQ(all.at(1).endedAt, at(1, 0).addSecs(150 * 60 + 30));
}

TEST_F(SessionRepositoryTest, NoOpenSessionReadsAsNone) {
    insert(makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(9, 0), at(9, 10)));
    EXPECT_FALSE(test::awaitOrThrow(database->run(&TimeSessionRepository::openSession)).has_value());
}

TEST_F(SessionRepositoryTest, UnknownSourceStopsTheReadAndUnknownMoodReadsAsNone) {
    insert(makeSession(QStringLiteral("GOOD"), QStringLiteral("C1"), at(8, 0), at(8, 5)));
    // The table's CHECK would refuse this mood, so checking is switched off to plant a value that
    // the code doesn't know. It stays off for the second planted row and is switched on again
    // there.
    execute(QStringLiteral("PRAGMA ignore_check_constraints = ON;"
                           "INSERT INTO time_sessions (id, card_id, started_at, source, mood) "
                           "VALUES ('ODD', 'C1', 0, 'manual', 'sleepy');"));
    // Must be read before the BAD row goes in, because stored() decodes the whole table and would
    // then throw.
    const auto odd = stored(QStringLiteral("ODD"));
    ASSERT_TRUE(odd.has_value());
    EXPECT_FALSE(odd->mood.has_value());

    // 'Auto' differs from the stored word 'auto' only in its capital, so the match has to be
    // case-sensitive.
    execute(QStringLiteral("INSERT INTO time_sessions (id, card_id, started_at, source) "
                           "VALUES ('BAD', 'C1', 100, 'Auto'); PRAGMA ignore_check_constraints = OFF;"));
    // An unknown mood is merely dropped, but an unknown source ends the read: the sound rows GOOD
    // and ODD are not returned either. The error names the row so that it can be found.
    try {
        test::awaitOrThrow(database->run(&TimeSessionRepository::allSessions));
        FAIL() << "read a row with an unknown source";
    } catch (const RepositoryError& error) {
        EXPECT_EQ(error.description(),
                  QStringLiteral("Row BAD in time_sessions could not be read: unknown source 'Auto'"));
    }
}

TEST_F(SessionRepositoryTest, NullSourceIsQuotedAsNull) {
    const auto error = onDatabase([](SQLiteConnection& c) -> QString {
        // decodeSessions() reads by position, so a SELECT of nine constants can stand in for a
        // table row. The fifth value is the source, given here as NULL.
        SQLiteStatement statement = c.prepare(QStringLiteral("SELECT 'X', 'C1', 0, NULL, NULL, 1.0, NULL, NULL, NULL"));
        try {
            TimeSessionRepository::decodeSessions(statement);
        } catch (const RepositoryError& e) {
            return e.description();
        }
        // Reached only if nothing was thrown; the empty text then fails the comparison below.
        return {};
    });
    EXPECT_EQ(error, QStringLiteral("Row X in time_sessions could not be read: unknown source 'NULL'"));
}

// A stored 0 is a value: only NULL reads as absent.
TEST_F(SessionRepositoryTest, ZeroEndAndTargetAreValues) {
    const auto sessions = onDatabase([](SQLiteConnection& c) {
        // X has 0, 0 and an empty note where Y has NULL. A reader that tests for zero or emptiness
        // instead of NULL would turn X's end at the epoch into an open session.
        SQLiteStatement statement =
            c.prepare(QStringLiteral("SELECT 'X', 'C1', 0, 0, 'manual', 1.0, '', 0, NULL "
                                     "UNION ALL SELECT 'Y', 'C1', 0, NULL, 'auto', 0.5, NULL, NULL, 'ok'"));
        return TimeSessionRepository::decodeSessions(statement);
    });
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].endedAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(sessions[0].targetSeconds, 0);
    EXPECT_EQ(sessions[0].note, QString(u""_qs));
    EXPECT_FALSE(sessions[0].mood.has_value());
    EXPECT_FALSE(sessions[1].endedAt.has_value());
    EXPECT_FALSE(sessions[1].targetSeconds.has_value());
    EXPECT_FALSE(sessions[1].note.has_value());
    EXPECT_EQ(sessions[1].mood, Mood::ok);
    EXPECT_EQ(sessions[1].source, TimeSession::Source::automatic);
}

TEST(SessionRowsTest, ColumnsAndValues) {
    // Columns, placeholders and values are matched by position alone. All three have nine entries,
    // and a new column must be added at the same place in each, and in decodeSessions() too.
    EXPECT_EQ(TimeSessionRepository::columns(),
              QStringLiteral("id, card_id, started_at, ended_at, source, confidence, note, target_seconds, mood"));
    EXPECT_EQ(TimeSessionRepository::placeholders(), QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?"));
    // Starts 999 ms past the second, and the value to be bound is still the plain second of
    // 10:00:00.
    const TimeSession session(QStringLiteral("S"), QStringLiteral("C"), at(10, 0, 0, 999), std::nullopt,
                              Source::automatic, 1.0, std::nullopt, std::nullopt, Mood::deep);
    const std::vector<SQLiteValue> expected{
        SQLiteValue::text("S"), SQLiteValue::text("C"),    SQLiteValue::integer(storedSeconds(at(10, 0))),
        SQLiteValue::null(),    SQLiteValue::text("auto"), SQLiteValue::real(1.0),
        SQLiteValue::null(),    SQLiteValue::null(),       SQLiteValue::text("deep")};
    EXPECT_EQ(TimeSessionRepository::sqlValues(session), expected);
}

// The end rules, each case written through closeOpenSessions and read back.
struct EndCase {
    const char* name;
    Source source;
    // Planned length in seconds, counted from the start; 1500 is 25 minutes.
    std::optional<qint64> target;
    // Decides whether the session's id is passed on as the one this run started. That selects
    // between the two groups of rules in the table.
    bool startedThisRun;
    // The last moment at which someone was known to be present, if there was one. The table shows
    // it used only for automatic sessions of this run.
    std::optional<QDateTime> vouched;
    QDateTime requested;
    QDateTime expectedEnd;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
    return out << c.name;
}

// The fixture is already a GoogleTest test class, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SessionEndRules : public SessionRepositoryTest, public testing::WithParamInterface<EndCase> {};

TEST_P(SessionEndRules, ClosingWritesTheCappedEnd) {
    const EndCase& c = GetParam();
    // Each case starts at 10:00, so the expected ends in the table can be read as 10:00 plus the
    // cap.
    insert(makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0), std::nullopt, c.source, c.target));
    const std::optional<QString> startedHere =
        c.startedThisRun ? std::optional<QString>(QStringLiteral("S")) : std::optional<QString>();
    const int before = notices();

    // Closing is run inside a transaction opened by the caller, which is why no notice may appear:
    // the caller could still roll back.
    onDatabase([&](SQLiteConnection& connection) {
        inTransaction(connection, [&](SQLiteConnection& tc) {
            TimeSessionRepository::closeOpenSessions(tc, c.requested, startedHere, c.vouched);
        });
    });

    EXPECT_EQ(stored(QStringLiteral("S"))->endedAt, c.expectedEnd);
    EXPECT_EQ(notices(), before) << "closing inside a caller's transaction posts nothing of its own";
    // The same inputs go straight to cappedEnd(), so that the rule and the row written by
    // closeOpenSessions() can't drift apart.
    TimeSession open =
        makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0), std::nullopt, c.source, c.target);
    EXPECT_EQ(TimeSessionRepository::cappedEnd(open, c.requested, startedHere, c.vouched), c.expectedEnd);
}

// Earlier runs: a target caps the end, so 1500 s gives 10:25 unless the request comes first; an
// automatic session without a target gets at most 300 s, to 10:05. This run: a manual session ends
// at the request. An automatic one ends at the vouched time if that lies 300 s or more before the
// request, so 10:55 against 11:00 gives 10:55, but 10:58:20 gives 11:00. Without a vouched time
// the 300 s cap applies again. Whatever the rule yields, an end before the start becomes the
// start.
INSTANTIATE_TEST_SUITE_P(Table, SessionEndRules,
                         testing::Values(
                             // Sessions this run did not start (left open by an earlier run).
                             EndCase{"EarlierManualWithTargetEndsAtStartPlusTarget", Source::manual, 1500, false,
                                     std::nullopt, at(11, 0), at(10, 25)},
                             EndCase{"EarlierManualWithTargetClosedBeforeTarget", Source::manual, 1500, false,
                                     std::nullopt, at(10, 10), at(10, 10)},
                             EndCase{"EarlierManualWithoutTargetEndsAtRequest", Source::manual, std::nullopt, false,
                                     std::nullopt, at(11, 0, 0, 700), at(11, 0)},
                             EndCase{"EarlierAutomaticWithoutTargetEndsAfter300s", Source::automatic, std::nullopt,
                                     false, std::nullopt, at(11, 0), at(10, 5)},
                             EndCase{"EarlierAutomaticClosedWithin300s", Source::automatic, std::nullopt, false,
                                     std::nullopt, at(10, 2), at(10, 2)},
                             EndCase{"EarlierAutomaticWithTargetEndsAtTarget", Source::automatic, 600, false,
                                     std::nullopt, at(11, 0), at(10, 10)},
                             EndCase{"EarlierSessionIgnoresVouchedPresence", Source::automatic, std::nullopt, false,
                                     at(10, 50), at(11, 0), at(10, 5)},
                             // Sessions this run started.
                             EndCase{"OwnManualEndsAtRequestDespiteTarget", Source::manual, 1500, true, std::nullopt,
                                     at(11, 0), at(11, 0)},
                             EndCase{"OwnAutomaticVouched400sBeforeEndsAtVouched", Source::automatic, std::nullopt,
                                     true, at(10, 53, 20), at(11, 0), at(10, 53, 20)},
                             EndCase{"OwnAutomaticVouchedExactly300sBeforeEndsAtVouched", Source::automatic,
                                     std::nullopt, true, at(10, 55), at(11, 0), at(10, 55)},
                             EndCase{"OwnAutomaticVouched100sBeforeEndsAtRequest", Source::automatic, std::nullopt,
                                     true, at(10, 58, 20), at(11, 0), at(11, 0)},
                             EndCase{"OwnAutomaticUnvouchedEndsAfter300s", Source::automatic, std::nullopt, true,
                                     std::nullopt, at(11, 0), at(10, 5)},
                             // Never before the start.
                             EndCase{"RequestBeforeStartEndsAtStart", Source::manual, std::nullopt, false, std::nullopt,
                                     at(9, 30), at(10, 0)},
                             EndCase{"VouchedBeforeStartEndsAtStart", Source::automatic, std::nullopt, true, at(9, 0),
                                     at(11, 0), at(10, 0)}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Having an id for this run is not enough, it must be this session's id. With OTHER the target
// applies and gives 10:25; as this run's own manual session it would have ended at 11:00.
TEST_F(SessionRepositoryTest, AnotherSessionsIdCountsAsNotStartedThisRun) {
    const TimeSession session =
        makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0), std::nullopt, Source::manual, 1500);
    EXPECT_EQ(TimeSessionRepository::cappedEnd(session, at(11, 0), QStringLiteral("OTHER"), std::nullopt), at(10, 25));
}

TEST_F(SessionRepositoryTest, CloseOpenSessionsEndsEveryOpenSessionAndLeavesEndedOnes) {
    insert(makeSession(QStringLiteral("M"), QStringLiteral("C1"), at(10, 0)));
    insert(makeSession(QStringLiteral("A"), QStringLiteral("C2"), at(10, 30), std::nullopt, Source::automatic));
    insert(makeSession(QStringLiteral("DONE"), QStringLiteral("C2"), at(9, 0), at(9, 1)));
    // One request of 11:00 serves both open sessions, but the cap is worked out for each: M is
    // manual without a target and ends at 11:00, A is automatic from 10:30 and ends 300 s later at
    // 10:35.
    onDatabase([](SQLiteConnection& c) {
        TimeSessionRepository::closeOpenSessions(c, at(11, 0), std::nullopt, std::nullopt);
    });
    EXPECT_EQ(stored(QStringLiteral("M"))->endedAt, at(11, 0));
    EXPECT_EQ(stored(QStringLiteral("A"))->endedAt, at(10, 35));
    EXPECT_EQ(stored(QStringLiteral("DONE"))->endedAt, at(9, 1));
}

// endOpenSession.

TEST_F(SessionRepositoryTest, EndOpenSessionEndsTheNewestOpenSessionAndPostsOnce) {
    insert(makeSession(QStringLiteral("OLD"), QStringLiteral("C1"), at(8, 0)));
    insert(makeSession(QStringLiteral("NEW"), QStringLiteral("C2"), at(10, 0), std::nullopt, Source::manual, 1500));
    const int before = notices();

    // The request is filled by position: end time, id started by this run, vouched time, pending
    // end, allowed cards, wanted source, wanted session id. Fields left out at the end put no
    // limit on the call.
    const auto ended = test::awaitOrThrow(database->writeIfChanged(
        &TimeSessionRepository::endOpenSession, TimeSessionRepository::EndRequest{at(10, 20), QStringLiteral("NEW")}));

    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->id, QStringLiteral("NEW"));
    EXPECT_EQ(ended->endedAt, at(10, 20));
    // The returned session must equal the stored row, so a caller can use it without reading
    // again.
    EXPECT_EQ(stored(QStringLiteral("NEW")), ended);
    EXPECT_TRUE(stored(QStringLiteral("OLD"))->isOpen());
    EXPECT_EQ(notices(), before + 1);
}

TEST_F(SessionRepositoryTest, EndOpenSessionForTheWrongSourceWritesNothingAndPostsNothing) {
    insert(makeSession(QStringLiteral("AUTO"), QStringLiteral("C1"), at(9, 0), std::nullopt, Source::automatic));
    insert(makeSession(QStringLiteral("FOCUS"), QStringLiteral("C1"), at(10, 0), std::nullopt, Source::manual, 1500));
    const int before = notices();

    // The newest open session is picked first and the source is tested afterwards. FOCUS is newest
    // and manual, so the call gives up and doesn't go on to the older AUTO, though that one would
    // fit. The empty result is what keeps writeIfChanged() from posting.
    EXPECT_FALSE(test::awaitOrThrow(database->writeIfChanged(&TimeSessionRepository::endOpenSession,
                                                             TimeSessionRepository::EndRequest{
                                                                 at(10, 10), std::nullopt, std::nullopt, std::nullopt,
                                                                 std::nullopt, Source::automatic}))
                     .has_value());

    EXPECT_TRUE(stored(QStringLiteral("FOCUS"))->isOpen());
    EXPECT_TRUE(stored(QStringLiteral("AUTO"))->isOpen()) << "only the newest open session is considered";
    EXPECT_EQ(notices(), before);
}

TEST_F(SessionRepositoryTest, EndOpenSessionFilters) {
    insert(makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0)));
    const int before = notices();

    // Each of the two refused calls has a single filter that doesn't match, first the card and
    // then the session id, so each filter is shown to stop the write by itself.
    EXPECT_FALSE(test::awaitOrThrow(database->writeIfChanged(&TimeSessionRepository::endOpenSession,
                                                             TimeSessionRepository::EndRequest{
                                                                 at(10, 10), std::nullopt, std::nullopt, std::nullopt,
                                                                 QSet<QString>{QStringLiteral("C2")}}))
                     .has_value());
    EXPECT_FALSE(test::awaitOrThrow(database->writeIfChanged(&TimeSessionRepository::endOpenSession,
                                                             TimeSessionRepository::EndRequest{
                                                                 at(10, 10), std::nullopt, std::nullopt, std::nullopt,
                                                                 std::nullopt, std::nullopt, QStringLiteral("OTHER")}))
                     .has_value());
    EXPECT_TRUE(stored(QStringLiteral("S"))->isOpen());
    EXPECT_EQ(notices(), before);

    // Now card, source and id are all given and all match. This also shows that the refusals above
    // came from the filters and not from the session.
    const auto ended = test::awaitOrThrow(database->writeIfChanged(
        &TimeSessionRepository::endOpenSession,
        TimeSessionRepository::EndRequest{at(10, 10), std::nullopt, std::nullopt, std::nullopt,
                                          QSet<QString>{QStringLiteral("C1")}, Source::manual, QStringLiteral("S")}));
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->endedAt, at(10, 10));
}

TEST_F(SessionRepositoryTest, EndOpenSessionWithNothingOpenReturnsNoneAndPostsNothing) {
    const int before = notices();
    EXPECT_FALSE(test::awaitOrThrow(database->writeIfChanged(&TimeSessionRepository::endOpenSession,
                                                             TimeSessionRepository::EndRequest{at(10, 0)}))
                     .has_value());
    EXPECT_EQ(notices(), before);
}

TEST_F(SessionRepositoryTest, EndOpenSessionTakesAnEarlierPendingEndOfThatSessionOnly) {
    insert(makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0)));
    // The pending end of 10:15 is earlier than the request but belongs to another session, so it
    // is passed over and 11:00 stands.
    const auto ignored = test::awaitOrThrow(database->writeIfChanged(
        &TimeSessionRepository::endOpenSession,
        TimeSessionRepository::EndRequest{at(11, 0), QStringLiteral("S"), std::nullopt,
                                          TimeSession::PendingEnd{QStringLiteral("OTHER"), at(10, 15)}, std::nullopt,
                                          std::nullopt, QStringLiteral("S")}));
    EXPECT_EQ(ignored->endedAt, at(11, 0));

    insert(makeSession(QStringLiteral("T"), QStringLiteral("C1"), at(12, 0)));
    // S is closed by now, which makes T the newest open session. Its own pending end of 12:40
    // comes before the request of 13:00 and wins.
    const auto pending = test::awaitOrThrow(database->writeIfChanged(
        &TimeSessionRepository::endOpenSession,
        TimeSessionRepository::EndRequest{at(13, 0), QStringLiteral("T"), std::nullopt,
                                          TimeSession::PendingEnd{QStringLiteral("T"), at(12, 40)}}));
    EXPECT_EQ(pending->endedAt, at(12, 40));

    insert(makeSession(QStringLiteral("U"), QStringLiteral("C1"), at(14, 0)));
    // The pending end can only move the end forward in time, to an earlier moment: 14:30 is after
    // the request of 14:10, so 14:10 is kept.
    const auto later = test::awaitOrThrow(database->writeIfChanged(
        &TimeSessionRepository::endOpenSession,
        TimeSessionRepository::EndRequest{at(14, 10), QStringLiteral("U"), std::nullopt,
                                          TimeSession::PendingEnd{QStringLiteral("U"), at(14, 30)}}));
    EXPECT_EQ(later->endedAt, at(14, 10)) << "a pending end later than the given time is not used";
}

TEST_F(SessionRepositoryTest, EndOpenSessionRollsBackAndRethrowsWhenTheWriteFails) {
    insert(makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0)));
    // ABORT undoes only the failing statement and leaves the transaction open, so the repository
    // or its caller has to roll back. The test would not notice a missing rollback if the trigger
    // itself ended the transaction.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON time_sessions "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const int before = notices();
    try {
        test::awaitOrThrow(database->writeIfChanged(&TimeSessionRepository::endOpenSession,
                                                    TimeSessionRepository::EndRequest{at(10, 30)}));
        FAIL() << "the refused update went through";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("refused"));
    }
    EXPECT_EQ(notices(), before);

    // The transaction was rolled back, so the next one can begin.
    execute(QStringLiteral("DROP TRIGGER refuse"));
    // Beginning a transaction inside another is an error in SQLite, so this call succeeds only if
    // the failed one left nothing open. The session is still open as well, since it is found and
    // ended here.
    EXPECT_TRUE(test::awaitOrThrow(database->writeIfChanged(&TimeSessionRepository::endOpenSession,
                                                            TimeSessionRepository::EndRequest{at(10, 30)}))
                    .has_value());
}

// The automatic start.

TEST_F(SessionRepositoryTest, StartSessionClosesTheOpenAutomaticSessionAndOpensOneOnTheCard) {
    insert(makeSession(QStringLiteral("PREV"), QStringLiteral("C1"), at(10, 0), std::nullopt, Source::automatic));
    const int before = notices();

    // PREV is named as started by this run and was vouched for at 10:19, 60 s before the new
    // start. That is under 300 s, so it ends where the new session begins. Without the id it would
    // have been cut to 10:05.
    const auto started = startAutomatic(QStringLiteral("C2"), at(10, 20, 0, 500), QStringLiteral("PREV"), at(10, 19));

    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->cardID, QStringLiteral("C2"));
    // The half second is dropped from the start too, so the end of PREV and the start of the new
    // session are the same stored second.
    EXPECT_EQ(started->startedAt, at(10, 20));
    EXPECT_EQ(started->source, Source::automatic);
    EXPECT_EQ(started->confidence, 1.0);
    EXPECT_FALSE(started->targetSeconds || started->note || started->mood || started->endedAt);
    // 32 hexadecimal digits and four hyphens make 36 characters: a UUID in text form without
    // braces, in capitals.
    EXPECT_EQ(started->id.size(), 36);
    EXPECT_EQ(started->id, started->id.toUpper());
    EXPECT_EQ(stored(started->id), started);
    EXPECT_EQ(stored(QStringLiteral("PREV"))->endedAt, at(10, 20)) << "vouched 60 s before, so it ends at the start";
    EXPECT_EQ(notices(), before) << "the caller posts after its commit";
}

TEST_F(SessionRepositoryTest, StartSessionNeverStartsBeforeTheLatestRecordedEnd) {
    insert(makeSession(QStringLiteral("LATE"), QStringLiteral("C1"), at(10, 0), at(10, 45)));
    // Asked for 10:30, but a session on the other card ended at 10:45, so the start moves there.
    // The rule looks across cards, which keeps recorded times from overlapping.
    const auto started = startAutomatic(QStringLiteral("C2"), at(10, 30));
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->startedAt, at(10, 45));
}

TEST_F(SessionRepositoryTest, StartSessionRefusesAnArchivedCardOrAnOpenFocusSession) {
    EXPECT_FALSE(startAutomatic(QStringLiteral("ARCHIVED"), at(10, 0)).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM time_sessions")), 0);

    // Its target ran out at 9:25, yet at 10:00 it is still open and still blocks an automatic
    // start. It must be left as it is, not closed the way an automatic session would be.
    insert(makeSession(QStringLiteral("FOCUS"), QStringLiteral("C1"), at(9, 0), std::nullopt, Source::manual, 1500));
    EXPECT_FALSE(startAutomatic(QStringLiteral("C2"), at(10, 0)).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM time_sessions")), 1);
    EXPECT_TRUE(stored(QStringLiteral("FOCUS"))->isOpen());
}

TEST_F(SessionRepositoryTest, StartSessionForAnUnknownCardFailsWithTheForeignKeyError) {
    try {
        startAutomatic(QStringLiteral("GONE"), at(10, 0));
        FAIL() << "started a session on a card that has no row";
    } catch (const SQLiteError& error) {
        // The low byte holds the primary code and 19 is SQLITE_CONSTRAINT. With extended codes on,
        // a foreign key failure is 787, which is 3 * 256 + 19, so the mask accepts both forms.
        EXPECT_EQ(error.code() & 0xff, 19);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM time_sessions")), 0);
}

// Writes by hand.

TEST_F(SessionRepositoryTest, UpdateSessionWritesTimesNoteAndOptionallyTheMood) {
    TimeSession session(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0), at(10, 30), Source::manual, 1.0,
                        std::nullopt, 1500, Mood::deep);
    insert(session);
    const int before = notices();

    session.startedAt = at(9, 50);
    // With a target of 1500 s from 9:50 a cap would give 10:15. An edit by hand is stored as
    // given, less the fraction of a second.
    session.setEndedAt(at(10, 40, 0, 900));
    session.note = QStringLiteral("edited");
    session.mood = Mood::scattered;
    // The last argument says whether to write the mood. The session carries a changed mood here
    // and the row must still keep the old one.
    test::awaitOrThrow(database->write(&TimeSessionRepository::updateSession, session, false));
    auto read = stored(QStringLiteral("S"));
    EXPECT_EQ(read->startedAt, at(9, 50));
    EXPECT_EQ(read->endedAt, at(10, 40));
    EXPECT_EQ(read->note, QStringLiteral("edited"));
    EXPECT_EQ(read->mood, Mood::deep) << "the mood is written only when asked";

    test::awaitOrThrow(database->write(&TimeSessionRepository::updateSession, session, true));
    EXPECT_EQ(stored(QStringLiteral("S"))->mood, Mood::scattered);
    EXPECT_EQ(notices(), before + 2);
}

TEST_F(SessionRepositoryTest, EditingOrRatingAGoneSessionIsNotFoundAndPostsNothing) {
    const TimeSession gone = makeSession(QStringLiteral("GONE"), QStringLiteral("C1"), at(10, 0), at(10, 5));
    const int before = notices();
    try {
        // An update that matches no row is raised as an error, unlike a delete, so an edit of a
        // session removed meanwhile isn't lost in silence. The exception also keeps the notice
        // from being posted.
        test::awaitOrThrow(database->write(&TimeSessionRepository::updateSession, gone, true));
        FAIL();
    } catch (const RepositoryError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("No row GONE in time_sessions."));
    }
    try {
        test::awaitOrThrow(database->write(&TimeSessionRepository::setMood, Mood::ok, QStringLiteral("GONE")));
        FAIL();
    } catch (const RepositoryError& error) {
        EXPECT_EQ(error, RepositoryError::notFound(QStringLiteral("time_sessions"), QStringLiteral("GONE")));
    }
    EXPECT_EQ(notices(), before);
}

TEST_F(SessionRepositoryTest, SetMoodAndDelete) {
    insert(makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0), at(10, 5)));
    test::awaitOrThrow(database->write(&TimeSessionRepository::setMood, Mood::interrupted, QStringLiteral("S")));
    EXPECT_EQ(stored(QStringLiteral("S"))->mood, Mood::interrupted);
    // An empty mood is written as NULL and clears the earlier rating; it doesn't mean "leave
    // unchanged".
    test::awaitOrThrow(database->write(&TimeSessionRepository::setMood, std::nullopt, QStringLiteral("S")));
    EXPECT_FALSE(stored(QStringLiteral("S"))->mood.has_value());

    const int before = notices();
    test::awaitOrThrow(database->write(&TimeSessionRepository::deleteSession, QStringLiteral("S")));
    // The second delete finds no row and must still succeed, so that deleting twice is harmless to
    // the caller. It costs one extra notice, as the count below shows.
    test::awaitOrThrow(database->write(&TimeSessionRepository::deleteSession, QStringLiteral("S")));
    EXPECT_FALSE(stored(QStringLiteral("S")).has_value());
    EXPECT_EQ(notices(), before + 2) << "a delete posts also when no row matched";
}

TEST_F(SessionRepositoryTest, TheTableRefusesAnEndBeforeTheStart) {
    // The session object can be built with its end an hour before its start; the refusal comes
    // from the table's CHECK when the row is inserted, and so arrives as an SQLiteError.
    EXPECT_THROW(insert(makeSession(QStringLiteral("S"), QStringLiteral("C1"), at(10, 0), at(9, 0))), SQLiteError);
}

} // namespace
} // namespace tolvan
