/*
 * Runs the card operations against a migrated database and checks the rows they leave and the
 * change notices they post. A test seeds rows, sends one operation through the database and reads
 * the cards back. The route matters: run() posts no notice, write() posts one when the operation
 * succeeds, and writeIfChanged() posts one only if the operation reports a change. Notices are
 * counted from a baseline taken after seeding, so a test sees just those of its own operations.
 * Failing operations are expected to leave both rows and count as they were.
 */
#include "store/CardRepository.h"
#include "base/VirtualClock.h"
#include "store/Database.h"
#include "store/FractionalIndex.h"
#include "store/RepositoryError.h"
#include "store/SQLiteError.h"
#include "store/SQLiteStatement.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace tolvan {
namespace {

const QDateTime createdTime = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
// The time cards are seeded with as their last status change. It lies well before the fixture's
// clock, so a move that stamps a new time can be told from one that keeps the old.
const QDateTime enteredTime = QDateTime::fromSecsSinceEpoch(1'695'000'000, Qt::UTC);

// Bookmark, path and display name are derived from the id: card "A" has "bookmark-A", "/work/A"
// and "A". Tests rely on this to tell which card's values a row holds.
Card makeCard(const QString& id, CardStatus status, double sortOrder) {
    return Card(id, QByteArray("bookmark-") + id.toUtf8(), QStringLiteral("/work/") + id, id, status, Priority::later,
                std::nullopt, std::nullopt, sortOrder, false, createdTime, enteredTime);
}

// The status is fixed to Complete, the only column in which these tests expect an archived card to
// stay archived.
Card archivedCard(const QString& id, double sortOrder) {
    Card card = makeCard(id, CardStatus::complete, sortOrder);
    card.archivedAt = QDateTime::fromSecsSinceEpoch(1'696'000'000, Qt::UTC);
    return card;
}

class CardRepositoryTest : public testing::Test {
protected:
    void SetUp() override {
        // The database is migrated before counting starts, so the set-up adds nothing to the
        // count. If the counter were not observing, the tests that expect no notice would pass
        // without proving anything, hence the assertion that stops the test here.
        database = test::makeMigratedDatabase(notifier);
        notices = std::make_unique<test::NoticeCounter>(notifier);
        ASSERT_TRUE(notices->isObserving());
    }

    // Writes rows as they are, without going through the operations under test (and without notices).
    void seed(const std::vector<Card>& cards) {
        test::awaitOrThrow(database->run([cards](SQLiteConnection& c) {
            for (const Card& card : cards)
                CardRepository::insertCard(c, card);
        }));
        // Taken last, so whatever was counted up to now is left out of newNotices(). A test that
        // seeds a second time starts counting afresh.
        baseline = notices->count();
    }

    // Accepts several statements in one text. It is used for triggers and for rows the operations
    // under test would not write, and it goes through run() so that it adds no notice.
    void exec(const QString& sql) {
        test::awaitOrThrow(database->run([sql](SQLiteConnection& c) { c.execute(sql); }));
    }

    // The notices that arrived since the scene was set up.
    int newNotices() { return notices->count() - baseline; }

    Card stored(const QString& id) {
        const auto card = test::awaitOrThrow(database->run(&CardRepository::card, id));
        EXPECT_TRUE(card.has_value()) << id.toStdString();
        // An absent row has already been reported as a failure; the default card lets the test go
        // on to its other checks instead of reading an empty optional.
        return card.value_or(Card());
    }

    // The ids of a column in sort order, with their keys.
    std::vector<std::pair<QString, double>> column(CardStatus status) {
        std::vector<std::pair<QString, double>> rows;
        // The read covers the whole board in sort order, archived cards included, and filtering by
        // status keeps that order. A card missing or duplicated in the column therefore shows in
        // the comparison.
        for (const Card& card : test::awaitOrThrow(database->run(&CardRepository::cards)))
            if (card.status == status)
                rows.emplace_back(card.id, card.sortOrder);
        return rows;
    }

    QStringList idsIn(CardStatus status) {
        QStringList ids;
        for (const auto& row : column(status))
            ids << row.first;
        return ids;
    }

    // Declared before the counter and the database because both are built on it. Members are
    // destroyed in reverse order, so it also outlives them.
    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    std::unique_ptr<test::NoticeCounter> notices;
    std::unique_ptr<Database> database;
    int baseline = 0;
    // The time a move stamps; its milliseconds show the stamp is floored.
    VirtualClock clock{QDateTime::fromSecsSinceEpoch(1'698'000'000, Qt::UTC).addMSecs(750)};
};

using Column = std::vector<std::pair<QString, double>>;

// --- moving ---

TEST_F(CardRepositoryTest, aReadSharesOneCopyOfEachProjectAndFinderTag) {
    std::vector<Card> cards;
    for (int i = 0; i < 6; ++i) {
        Card card = makeCard(QStringLiteral("C%1").arg(i), CardStatus::waiting, double(i));
        // The even cards belong to P1 and the odd ones to P2, while the Finder tag is the same on
        // each, so the read meets repeated values both in a row and interleaved.
        card.projectID = i % 2 == 0 ? u"P1"_qs : u"P2"_qs;
        card.finderTag = u"Tolvan: Waiting on Others"_qs;
        cards.push_back(card);
    }
    exec(u"INSERT INTO projects (id, name, color) VALUES ('P1', 'One', '#000'), ('P2', 'Two', '#000')"_qs);
    seed(cards);

    const QList<Card> read = test::awaitOrThrow(database->run(&CardRepository::cards));
    ASSERT_EQ(read.size(), 6);
    for (const Card& card : read) {
        EXPECT_EQ(card.projectID, cards[std::size_t(card.sortOrder)].projectID);
        // Equal constData() pointers mean that the strings share one buffer; comparing the texts
        // would not show that. For the project, card 4 is compared with card 0 and card 5 with
        // card 1, as 4 % 2 is 0 and 5 % 2 is 1.
        EXPECT_EQ(card.finderTag->constData(), read[0].finderTag->constData());
        EXPECT_EQ(card.projectID->constData(), read[int(card.sortOrder) % 2].projectID->constData());
    }
    EXPECT_NE(read[0].projectID->constData(), read[1].projectID->constData());
}

TEST_F(CardRepositoryTest, aMoveIntoAGapWithoutRoomRenumbersTheColumnOnceInOneNotice) {
    // The next double after 1.0, so no key fits between A and B and a midpoint would fall on one
    // of them.
    const double b = std::nextafter(1.0, 2.0);
    ASSERT_EQ(b, 1.0000000000000002);
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 1.0), makeCard(u"B"_qs, CardStatus::notStarted, b),
          makeCard(u"C"_qs, CardStatus::notStarted, 2.0)});

    test::awaitOrThrow(database->write(&CardRepository::moveCard, u"C"_qs, CardStatus::notStarted, 1, clock.now()));

    // The neighbours are renumbered to 0.0 and 1.0 first, and C then gets the midpoint 0.5.
    // Renumbering and move belong to one write, hence the single notice, and C keeps its status
    // time because it did not leave the column.
    EXPECT_EQ(column(CardStatus::notStarted), (Column{{u"A"_qs, 0.0}, {u"C"_qs, 0.5}, {u"B"_qs, 1.0}}));
    EXPECT_EQ(stored(u"C"_qs).statusChangedAt, enteredTime);
    EXPECT_EQ(newNotices(), 1);
}

struct MoveCase {
    const char* name;
    std::vector<Card> cards;
    QString moved;
    CardStatus status;
    // Names a gap in the column as it stands before the move, with the moved card still counted.
    // Moving p1 to index 3 puts it in front of p3, not behind it. Values beyond the end mean the
    // bottom.
    qint64 index;
    Column expected; // the target column afterwards
};

// The fixture already derives from testing::Test, so the parameter comes in through the interface
// class; TestWithParam would add a second Test base.
class CardMoveTest : public CardRepositoryTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(CardMoveTest, placesTheCardBetweenItsNewNeighbours) {
    const MoveCase& c = GetParam();
    seed(c.cards);
    test::awaitOrThrow(database->write(&CardRepository::moveCard, c.moved, c.status, c.index, clock.now()));
    EXPECT_EQ(column(c.status), c.expected);
    // One notice is expected even for the card that is dropped on its own place, since write()
    // posts whenever the operation succeeds.
    EXPECT_EQ(newNotices(), 1);
}

// In Not Started each key equals the card's index, which makes the midpoints easy to follow. The
// list is built by makeCard(), which reads the two times above, so it has to be defined after
// them: statics in one file are initialised in order.
const std::vector<Card> fiveNotStarted = {
    makeCard(u"p0"_qs, CardStatus::notStarted, 0.0), makeCard(u"p1"_qs, CardStatus::notStarted, 1.0),
    makeCard(u"p2"_qs, CardStatus::notStarted, 2.0), makeCard(u"p3"_qs, CardStatus::notStarted, 3.0),
    makeCard(u"p4"_qs, CardStatus::notStarted, 4.0), makeCard(u"w"_qs, CardStatus::waiting, 7.0)};

INSTANTIATE_TEST_SUITE_P(
    Cases, CardMoveTest,
    testing::Values(
        MoveCase{"toAnEmptyColumn", fiveNotStarted, u"p2"_qs, CardStatus::inProgress, 0, {{u"p2"_qs, 0.0}}},
        MoveCase{"downWithinItsColumn",
                 fiveNotStarted,
                 u"p1"_qs,
                 CardStatus::notStarted,
                 3,
                 {{u"p0"_qs, 0.0}, {u"p2"_qs, 2.0}, {u"p1"_qs, 2.5}, {u"p3"_qs, 3.0}, {u"p4"_qs, 4.0}}},
        MoveCase{"upWithinItsColumn",
                 fiveNotStarted,
                 u"p4"_qs,
                 CardStatus::notStarted,
                 1,
                 {{u"p0"_qs, 0.0}, {u"p4"_qs, 0.5}, {u"p1"_qs, 1.0}, {u"p2"_qs, 2.0}, {u"p3"_qs, 3.0}}},
        MoveCase{"toItsOwnPlace",
                 fiveNotStarted,
                 u"p2"_qs,
                 CardStatus::notStarted,
                 2,
                 {{u"p0"_qs, 0.0}, {u"p1"_qs, 1.0}, {u"p2"_qs, 2.0}, {u"p3"_qs, 3.0}, {u"p4"_qs, 4.0}}},
        MoveCase{"pastTheEndOfAnotherColumn",
                 fiveNotStarted,
                 u"p0"_qs,
                 CardStatus::waiting,
                 99,
                 {{u"w"_qs, 7.0}, {u"p0"_qs, 8.0}}},
        MoveCase{
            "toTheTopOfAnotherColumn",
            fiveNotStarted,
            u"w"_qs,
            CardStatus::notStarted,
            0,
            {{u"w"_qs, -1.0}, {u"p0"_qs, 0.0}, {u"p1"_qs, 1.0}, {u"p2"_qs, 2.0}, {u"p3"_qs, 3.0}, {u"p4"_qs, 4.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardRepositoryTest, aMoveToAnotherColumnStampsTheClocksTimeInWholeSecondsAndAMoveWithinKeepsIt) {
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 0.0), makeCard(u"B"_qs, CardStatus::waiting, 0.0)});
    test::awaitOrThrow(database->write(&CardRepository::moveCard, u"A"_qs, CardStatus::waiting, 0, clock.now()));

    const Card card = stored(u"A"_qs);
    EXPECT_EQ(card.status, CardStatus::waiting);
    EXPECT_EQ(card.statusChangedAt, QDateTime::fromSecsSinceEpoch(1'698'000'000, Qt::UTC));

    // Moves the clock on so that a second stamp would differ from the first. Without this step a
    // move that wrongly stamped again could not be noticed.
    clock.advance(std::chrono::hours(5));
    // A lies above B, so index 2 is the gap below B, while index 1 would be the one directly under
    // A itself and leave it in place.
    test::awaitOrThrow(database->write(&CardRepository::moveCard, u"A"_qs, CardStatus::waiting, 2, clock.now()));
    EXPECT_EQ(stored(u"A"_qs).statusChangedAt, QDateTime::fromSecsSinceEpoch(1'698'000'000, Qt::UTC));
    EXPECT_EQ(idsIn(CardStatus::waiting), (QStringList{u"B"_qs, u"A"_qs}));
}

TEST_F(CardRepositoryTest, aMoveReadsTheCardUnderTheWriteLockSoAnotherProcessesChangeJustBeforeIsKept) {
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 0.0), makeCard(u"B"_qs, CardStatus::inProgress, 0.0)});
    // Another process holds the write lock with A already moved to In Progress, and commits a moment later, while
    // our move waits for the lock.
    auto other = test::openStoreFile(database->path(), test::StoreSchema::bare);
    // BEGIN IMMEDIATE takes the write lock at once, before the move is started. The uncommitted
    // update puts A below B, at 1.0 against 0.0, and gives it a status time that appears nowhere
    // else in the test.
    other->execute(u"BEGIN IMMEDIATE; UPDATE cards SET status = 'in_progress', sort_order = 1.0, "
                   "status_changed_at = 1600000000 WHERE id = 'A'"_qs);
    std::thread committer([other] {
        // The pause gives the move time to start and wait for the lock. If it read the card before
        // it had the lock, it would still find A in Not Started and replace the other process's
        // status time with its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->execute(u"COMMIT"_qs);
    });
    test::awaitOrThrow(database->write(&CardRepository::moveCard, u"A"_qs, CardStatus::inProgress, 0, clock.now()));
    // Joined before the checks, since a std::thread that is still joinable when it is destroyed
    // ends the program.
    committer.join();

    // A move within In Progress: the other process's status time stays, and A lands at the top, above B.
    const Card card = stored(u"A"_qs);
    EXPECT_EQ(card.status, CardStatus::inProgress);
    EXPECT_EQ(card.statusChangedAt, QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC));
    EXPECT_EQ(idsIn(CardStatus::inProgress), (QStringList{u"A"_qs, u"B"_qs}));
}

TEST_F(CardRepositoryTest, anArchiveSurvivesOnlyAMoveWithinComplete) {
    seed({archivedCard(u"old"_qs, 0.0), makeCard(u"done"_qs, CardStatus::complete, 1.0)});

    // Index 2 is the gap below both cards. The status does not change, so the archive time has to
    // survive this move; the one to In Progress below has to clear it.
    test::awaitOrThrow(database->write(&CardRepository::moveCard, u"old"_qs, CardStatus::complete, 2, clock.now()));
    EXPECT_TRUE(stored(u"old"_qs).isArchived());
    EXPECT_EQ(idsIn(CardStatus::complete), (QStringList{u"done"_qs, u"old"_qs}));

    test::awaitOrThrow(database->write(&CardRepository::moveCard, u"old"_qs, CardStatus::inProgress, 0, clock.now()));
    const Card moved = stored(u"old"_qs);
    EXPECT_FALSE(moved.isArchived());
    EXPECT_EQ(moved.status, CardStatus::inProgress);
    EXPECT_EQ(newNotices(), 2);
}

TEST_F(CardRepositoryTest, movingAnUnknownCardFailsWithoutANotice) {
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 0.0)});
    try {
        test::awaitOrThrow(
            database->write(&CardRepository::moveCard, u"nobody"_qs, CardStatus::waiting, 0, clock.now()));
        FAIL() << "expected notFound";
    } catch (const RepositoryError& error) {
        // The error names the id and the table. It is thrown inside the write, so the operation
        // does not complete and its notice is not posted.
        EXPECT_EQ(error.kind(), RepositoryError::Kind::notFound);
        EXPECT_EQ(error.description(), u"No row nobody in cards."_qs);
    }
    EXPECT_EQ(newNotices(), 0);
}

TEST_F(CardRepositoryTest, neighboursOutOfOrderFailTheMoveWithoutRenumbering) {
    // Two equal keys leave no gap, but this is not the case of a gap that is too narrow: the order
    // itself is broken. The move reports that instead of hiding it by renumbering, and the column
    // keeps its keys.
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 5.0), makeCard(u"B"_qs, CardStatus::notStarted, 5.0),
          makeCard(u"C"_qs, CardStatus::waiting, 0.0)});
    try {
        test::awaitOrThrow(database->write(&CardRepository::moveCard, u"C"_qs, CardStatus::notStarted, 1, clock.now()));
        FAIL() << "expected a fractional-index failure";
    } catch (const FractionalIndex::Failure& failure) {
        EXPECT_EQ(failure.kind(), FractionalIndex::Failure::Kind::neighboursOutOfOrder);
        EXPECT_EQ(failure.description(), u"sort orders are not ascending: 5.0 then 5.0"_qs);
    }
    EXPECT_EQ(column(CardStatus::notStarted), (Column{{u"A"_qs, 5.0}, {u"B"_qs, 5.0}}));
    EXPECT_EQ(stored(u"C"_qs).status, CardStatus::waiting);
    EXPECT_EQ(newNotices(), 0);
}

TEST_F(CardRepositoryTest, aFailedMoveRollsBackItsRenumbering) {
    const double b = std::nextafter(1.0, 2.0);
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 1.0), makeCard(u"B"_qs, CardStatus::notStarted, b),
          makeCard(u"C"_qs, CardStatus::waiting, 0.0)});
    // The renumbering writes only sort orders; the move's own update, which sets the status, is refused.
    exec(u"CREATE TRIGGER refuse_move BEFORE UPDATE OF status ON cards "
         "BEGIN SELECT RAISE(ABORT, 'move refused'); END"_qs);
    try {
        test::awaitOrThrow(database->write(&CardRepository::moveCard, u"C"_qs, CardStatus::notStarted, 1, clock.now()));
        FAIL() << "expected the update to fail";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(error.message(), u"move refused"_qs);
        // The context quotes the statement that failed. This shows that the renumbering was
        // already over when the error came.
        EXPECT_TRUE(error.context().startsWith(u"stepping UPDATE cards SET status = ?"_qs))
            << error.context().toStdString();
    }
    // RAISE(ABORT) undoes only the statement it stops. That A and B have their old, nearly equal
    // keys again is due to the rollback of the whole write.
    EXPECT_EQ(column(CardStatus::notStarted), (Column{{u"A"_qs, 1.0}, {u"B"_qs, b}}));
    const Card c = stored(u"C"_qs);
    EXPECT_EQ(c.status, CardStatus::waiting);
    EXPECT_EQ(c.statusChangedAt, enteredTime);
    EXPECT_EQ(newNotices(), 0);
}

// --- adding ---

TEST_F(CardRepositoryTest, maxSortOrderIsTheNextKeyAtTheBottomCountingArchivedCards) {
    // Despite the name, the result is the key for the next card at the bottom and not the highest
    // one in use. An empty column gives 0.0; below, the archived card at 4.5 counts and gives 5.5,
    // while the 9.0 of another column does not.
    EXPECT_EQ(test::awaitOrThrow(database->run(&CardRepository::maxCardSortOrder, CardStatus::complete)), 0.0);
    seed({makeCard(u"A"_qs, CardStatus::complete, 1.0), archivedCard(u"B"_qs, 4.5),
          makeCard(u"C"_qs, CardStatus::notStarted, 9.0)});
    EXPECT_EQ(test::awaitOrThrow(database->run(&CardRepository::maxCardSortOrder, CardStatus::complete)), 5.5);
    EXPECT_EQ(newNotices(), 0);
}

TEST_F(CardRepositoryTest, anInsertedCardReadsBackFieldForField) {
    Card card = makeCard(u"A"_qs, CardStatus::inProgress, 3.25);
    // Fields that the other tests leave empty are filled in here, and the bookmark is empty
    // instead, so a column that is skipped or swapped shows in the comparison of the whole card.
    card.bookmark = QByteArray();
    card.priority = Priority::thisWeek;
    card.deadline = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    card.lastSeenFileCount = 12;
    card.finderTag = u"Tolvan: In Progress"_qs;
    // The spaces in front have to come back unchanged: inserting stores the title as given, while
    // setCardText() trims it.
    card.title = u"  Budget"_qs;
    card.goal = u"Ship it"_qs;
    test::awaitOrThrow(database->write(&CardRepository::insertCard, card));
    EXPECT_EQ(newNotices(), 1);
    EXPECT_EQ(stored(u"A"_qs), card);
}

TEST_F(CardRepositoryTest, twoAddsAtOnceGetDistinctKeysAtTheBottom) {
    seed({makeCard(u"old"_qs, CardStatus::notStarted, 4.5)});
    // Both writes are started before either is awaited. The keys of 0.0 in the given cards are
    // replaced: the first add gets 4.5 + 1 and the second 5.5 + 1. That works only if finding the
    // highest key and inserting happen in one write; otherwise both could arrive at 5.5.
    auto first = database->write(&CardRepository::appendCard, makeCard(u"A"_qs, CardStatus::notStarted, 0.0));
    auto second = database->write(&CardRepository::appendCard, makeCard(u"B"_qs, CardStatus::notStarted, 0.0));
    const Card a = test::awaitOrThrow(std::move(first));
    const Card b = test::awaitOrThrow(std::move(second));

    EXPECT_EQ(a.sortOrder, 5.5);
    EXPECT_EQ(b.sortOrder, 6.5);
    EXPECT_EQ(column(CardStatus::notStarted), (Column{{u"old"_qs, 4.5}, {u"A"_qs, 5.5}, {u"B"_qs, 6.5}}));
    // Both post; notices that arrive together are delivered as one.
    EXPECT_GE(newNotices(), 1);
}

TEST_F(CardRepositoryTest, aRefusedAppendPostsNothing) {
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 0.0)});
    // The id is already taken, so the insert fails on the key constraint and the write ends
    // without a notice.
    EXPECT_THROW(test::awaitOrThrow(
                     database->write(&CardRepository::appendCard, makeCard(u"A"_qs, CardStatus::notStarted, 0.0))),
                 SQLiteError);
    EXPECT_EQ(newNotices(), 0);
}

// --- reading ---

TEST_F(CardRepositoryTest, cardsComeInSortOrderWithArchivedOnes) {
    // The keys run across columns and an archived card has the lowest one. The result shows that
    // the order depends on the key alone, without grouping by status or putting archived cards
    // last.
    seed({makeCard(u"A"_qs, CardStatus::waiting, 2.0), archivedCard(u"B"_qs, -1.0),
          makeCard(u"C"_qs, CardStatus::notStarted, 0.5)});
    QStringList ids;
    for (const Card& card : test::awaitOrThrow(database->run(&CardRepository::cards)))
        ids << card.id;
    EXPECT_EQ(ids, (QStringList{u"B"_qs, u"C"_qs, u"A"_qs}));
    // Reading an unknown id gives an empty optional, whereas moving one throws.
    EXPECT_FALSE(test::awaitOrThrow(database->run(&CardRepository::card, u"nobody"_qs)).has_value());
}

TEST_F(CardRepositoryTest, oneUnreadableRowFailsTheWholeRead) {
    seed({makeCard(u"A"_qs, CardStatus::waiting, 2.0), makeCard(u"B"_qs, CardStatus::waiting, 3.0)});
    // A row written outside the system: the status in the wrong letter case.
    exec(u"PRAGMA ignore_check_constraints = ON; UPDATE cards SET status = 'Waiting' WHERE id = 'B'; "
         "PRAGMA ignore_check_constraints = OFF"_qs);
    // One bad row is not skipped, which would make a card vanish silently. The read fails as a
    // whole, and the message names the row and the value it could not map.
    try {
        test::awaitOrThrow(database->run(&CardRepository::cards));
        FAIL() << "expected malformedRow";
    } catch (const RepositoryError& error) {
        EXPECT_EQ(error.description(), u"Row B in cards could not be read: unknown status 'Waiting'"_qs);
    }
}

// --- single-statement writes ---

TEST_F(CardRepositoryTest, fieldWritesStoreTheirValues) {
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 0.0)});
    exec(u"INSERT INTO projects (id, name, color) VALUES ('P', 'Home', '#112233')"_qs);
    test::awaitOrThrow(database->write(&CardRepository::setPriority, u"A"_qs, Priority::now));
    test::awaitOrThrow(database->write(&CardRepository::setProject, u"A"_qs, u"P"_qs));
    // Deadlines are stored in whole seconds, rounded down: 12.7 seconds past the round value reads
    // back as 12.
    test::awaitOrThrow(database->write(&CardRepository::setDeadline, u"A"_qs,
                                       QDateTime::fromMSecsSinceEpoch(1'700'000'012'700, Qt::UTC)));
    // The file count and the Finder tag go through run() and so post no notice, unlike the three
    // writes above.
    test::awaitOrThrow(database->run(&CardRepository::setLastSeenFileCount, u"A"_qs, 7));
    test::awaitOrThrow(database->run(&CardRepository::setFinderTag, u"A"_qs, u"Tolvan: Not Started"_qs));

    Card card = stored(u"A"_qs);
    EXPECT_EQ(card.priority, Priority::now);
    EXPECT_EQ(card.projectID, u"P"_qs);
    EXPECT_EQ(card.deadline, QDateTime::fromSecsSinceEpoch(1'700'000'012, Qt::UTC));
    EXPECT_EQ(card.lastSeenFileCount, 7);
    EXPECT_EQ(card.finderTag, u"Tolvan: Not Started"_qs);

    // An empty optional clears the column; the card then reads back with no value, not with an
    // empty text.
    test::awaitOrThrow(database->write(&CardRepository::setProject, u"A"_qs, std::nullopt));
    test::awaitOrThrow(database->write(&CardRepository::setDeadline, u"A"_qs, std::nullopt));
    test::awaitOrThrow(database->run(&CardRepository::setFinderTag, u"A"_qs, std::nullopt));
    card = stored(u"A"_qs);
    EXPECT_EQ(card.projectID, std::nullopt);
    EXPECT_EQ(card.deadline, std::nullopt);
    EXPECT_EQ(card.finderTag, std::nullopt);
}

struct TextCase {
    const char* name;
    CardTextField field;
    std::optional<QString> given;
    std::optional<QString> expected;
};

class CardTextTest : public CardRepositoryTest, public testing::WithParamInterface<TextCase> {};

TEST_P(CardTextTest, storesTheTrimmedTextOrNull) {
    const TextCase& c = GetParam();
    Card card = makeCard(u"A"_qs, CardStatus::notStarted, 0.0);
    // Both texts are filled beforehand. A write to the wrong column, or to both, would then change
    // a value the last check compares.
    card.title = u"old title"_qs;
    card.goal = u"old goal"_qs;
    seed({card});
    test::awaitOrThrow(database->write(&CardRepository::setCardText, u"A"_qs, c.field, c.given));
    const Card after = stored(u"A"_qs);
    EXPECT_EQ(c.field == CardTextField::title ? after.title : after.goal, c.expected);
    // The other column is left alone.
    EXPECT_EQ(c.field == CardTextField::title ? after.goal : after.title,
              c.field == CardTextField::title ? u"old goal"_qs : u"old title"_qs);
}

// White space is removed at the ends only, so the line break between "first" and "second" stays. A
// text with nothing left after trimming is stored as null, the same as no text at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardTextTest,
    testing::Values(
        TextCase{"spacesAndALineBreakClearTheTitle", CardTextField::title, u"  \n"_qs, std::nullopt},
        TextCase{"noTextClearsTheGoal", CardTextField::goal, std::nullopt, std::nullopt},
        TextCase{"titleIsTrimmedAtBothEnds", CardTextField::title, u"\t Budget 2024 \n"_qs, u"Budget 2024"_qs},
        TextCase{"innerLineBreaksOfTheGoalStay", CardTextField::goal, u"\nfirst\nsecond\n"_qs, u"first\nsecond"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardRepositoryTest, relocatingStoresTheNewFolderAndClearsMissing) {
    Card card = makeCard(u"A"_qs, CardStatus::notStarted, 0.0);
    card.isMissing = true;
    seed({card});
    // Only the URL and the bookmark are given. The path and the name on the card are derived from
    // the URL, the name being its last component, "Budget 2024".
    test::awaitOrThrow(database->write(&CardRepository::relocateCard, u"A"_qs,
                                       QUrl::fromLocalFile(u"/home/me/Work/Budget 2024"_qs), QByteArray("new")));
    const Card after = stored(u"A"_qs);
    EXPECT_EQ(after.bookmark, QByteArray("new"));
    EXPECT_EQ(after.displayPath, u"/home/me/Work/Budget 2024"_qs);
    EXPECT_EQ(after.displayName, u"Budget 2024"_qs);
    EXPECT_FALSE(after.isMissing);
    EXPECT_EQ(newNotices(), 1);
}

TEST_F(CardRepositoryTest, deletingACardTakesItsChildRowsWithIt) {
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 0.0), makeCard(u"B"_qs, CardStatus::notStarted, 1.0)});
    // One session belongs to the card that is deleted. It is the only row in the table, so a count
    // of zero afterwards shows that it went with the card.
    exec(u"INSERT INTO time_sessions (id, card_id, started_at, ended_at, source) VALUES ('S', 'A', 1, 2, 'manual')"_qs);
    test::awaitOrThrow(database->write(&CardRepository::deleteCard, u"A"_qs));
    EXPECT_EQ(idsIn(CardStatus::notStarted), QStringList{u"B"_qs});
    const auto sessions = test::awaitOrThrow(
        database->run([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT count(*) FROM time_sessions"_qs); }));
    EXPECT_EQ(sessions, 0);
    EXPECT_EQ(newNotices(), 1);
}

// Which single-statement writes post the notice: all of them, also when no row matched, except the bookkeeping
// of the last seen file count and of the Finder tag.
struct NoticeCase {
    const char* name;
    // A function of the database and not just of an operation, so a case can choose between
    // write() and run() or chain two calls.
    std::function<QCoro::Task<>(Database&)> write;
    int notices;
};

class CardNoticeTest : public CardRepositoryTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(CardNoticeTest, postsAsTheRulesSayEvenForAnUnknownCard) {
    seed({makeCard(u"A"_qs, CardStatus::notStarted, 0.0)});
    const Card before = stored(u"A"_qs);
    test::awaitOrThrow(GetParam().write(*database));
    EXPECT_EQ(newNotices(), GetParam().notices);
    // Most cases address the unknown card X, so A must not change. The one case that does write to
    // A puts the old value back before it ends.
    EXPECT_EQ(stored(u"A"_qs), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardNoticeTest,
    testing::Values(
        NoticeCase{"setPriority",
                   [](Database& d) { return d.write(&CardRepository::setPriority, u"X"_qs, Priority::now); }, 1},
        NoticeCase{"setProject",
                   [](Database& d) { return d.write(&CardRepository::setProject, u"X"_qs, std::nullopt); }, 1},
        NoticeCase{"setDeadline",
                   [](Database& d) { return d.write(&CardRepository::setDeadline, u"X"_qs, std::nullopt); }, 1},
        NoticeCase{
            "setTitle",
            [](Database& d) { return d.write(&CardRepository::setCardText, u"X"_qs, CardTextField::title, u"T"_qs); },
            1},
        NoticeCase{
            "setGoal",
            [](Database& d) { return d.write(&CardRepository::setCardText, u"X"_qs, CardTextField::goal, u"G"_qs); },
            1},
        NoticeCase{"relocateCard",
                   [](Database& d) {
                       return d.write(&CardRepository::relocateCard, u"X"_qs, QUrl::fromLocalFile(u"/x"_qs),
                                      QByteArray());
                   },
                   1},
        NoticeCase{"deleteCard", [](Database& d) { return d.write(&CardRepository::deleteCard, u"X"_qs); }, 1},
        NoticeCase{"setLastSeenFileCount",
                   [](Database& d) { return d.run(&CardRepository::setLastSeenFileCount, u"X"_qs, 3); }, 0},
        NoticeCase{"setFinderTagOfAKnownCardBackToItsValue",
                   [](Database& d) -> QCoro::Task<> {
                       // The calls are awaited one after the other, so the empty value is written
                       // last and A ends as it began. The lambda captures nothing, so the
                       // coroutine does not depend on the lambda object once it is suspended.
                       co_await d.run(&CardRepository::setFinderTag, u"A"_qs, u"Tolvan: Waiting on Others"_qs);
                       co_await d.run(&CardRepository::setFinderTag, u"A"_qs, std::nullopt);
                   },
                   0},
        NoticeCase{"setFinderTag",
                   [](Database& d) { return d.run(&CardRepository::setFinderTag, u"X"_qs, u"Tolvan: Complete"_qs); },
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- folder resolutions ---

CardRowUpdate sameAs(const Card& card) {
    return CardRowUpdate{card.id, card.isMissing, card.displayName, card.displayPath, std::nullopt, card.bookmark};
}

TEST_F(CardRepositoryTest, resolutionsThatRepeatTheRowsWriteNothingAndPostNothing) {
    const Card a = makeCard(u"A"_qs, CardStatus::notStarted, 0.0);
    const Card b = makeCard(u"B"_qs, CardStatus::waiting, 0.0);
    seed({a, b});
    // A trigger that would refuse any update shows that nothing is written.
    exec(u"CREATE TRIGGER no_update BEFORE UPDATE ON cards BEGIN SELECT RAISE(ABORT, 'written'); END"_qs);
    QHash<QString, CardRowUpdate> updates{{a.id, sameAs(a)}, {b.id, sameAs(b)}};
    // An id without a row is passed over and not reported as an error. The entry differs from any
    // row in the test, so it would be written if it were matched to one.
    updates.insert(u"nobody"_qs,
                   CardRowUpdate{u"nobody"_qs, true, u"x"_qs, u"/x"_qs, QByteArray("b"), QByteArray("a")});
    // The result is the number of rows rewritten. Zero tells writeIfChanged() that there is
    // nothing to announce; an empty set of updates gives the same.
    EXPECT_EQ(test::awaitOrThrow(database->writeIfChanged(&CardRepository::applyResolutions, updates)), 0);
    EXPECT_EQ(test::awaitOrThrow(
                  database->writeIfChanged(&CardRepository::applyResolutions, QHash<QString, CardRowUpdate>{})),
              0);
    EXPECT_EQ(newNotices(), 0);
}

TEST_F(CardRepositoryTest, resolutionsRewriteTheRowsThatDifferInOneNotice) {
    Card missing = makeCard(u"M"_qs, CardStatus::notStarted, 0.0);
    missing.isMissing = true;
    const Card moved = makeCard(u"R"_qs, CardStatus::notStarted, 1.0);
    const Card stale = makeCard(u"S"_qs, CardStatus::notStarted, 2.0);
    const Card same = makeCard(u"U"_qs, CardStatus::notStarted, 3.0);
    seed({missing, moved, stale, same});

    CardRowUpdate found = sameAs(missing); // found again (or unreachable, which is not missing)
    found.isMissing = false;
    CardRowUpdate renamed = sameAs(moved);
    renamed.displayName = u"R renamed"_qs;
    renamed.displayPath = u"/elsewhere/R renamed"_qs;
    CardRowUpdate refreshed = sameAs(stale);
    refreshed.refreshedBookmark = QByteArray("fresh");
    QHash<QString, CardRowUpdate> updates{
        {missing.id, found}, {moved.id, renamed}, {stale.id, refreshed}, {same.id, sameAs(same)}};

    // Three of the four rows differ, each for another reason: the missing flag, name and path, or
    // a refreshed bookmark. They are written together, so one notice covers them.
    EXPECT_EQ(test::awaitOrThrow(database->writeIfChanged(&CardRepository::applyResolutions, updates)), 3);
    EXPECT_EQ(newNotices(), 1);
    EXPECT_FALSE(stored(u"M"_qs).isMissing);
    // This update carried no refreshed bookmark, which means the stored one is kept and not
    // cleared.
    EXPECT_EQ(stored(u"M"_qs).bookmark, missing.bookmark);
    EXPECT_EQ(stored(u"R"_qs).displayName, u"R renamed"_qs);
    EXPECT_EQ(stored(u"R"_qs).displayPath, u"/elsewhere/R renamed"_qs);
    EXPECT_EQ(stored(u"S"_qs).bookmark, QByteArray("fresh"));
    EXPECT_EQ(stored(u"U"_qs), same);
}

TEST_F(CardRepositoryTest, aResolutionOfABookmarkTheRowNoLongerHoldsChangesNothing) {
    const Card card = makeCard(u"L"_qs, CardStatus::notStarted, 0.0);
    const Card other = makeCard(u"O"_qs, CardStatus::notStarted, 1.0);
    seed({card, other});
    // The folder was resolved for the card's bookmark; meanwhile the user located it elsewhere.
    CardRowUpdate staleResolution = sameAs(card);
    staleResolution.isMissing = true;
    staleResolution.refreshedBookmark = QByteArray("refreshed copy of the old bookmark");
    CardRowUpdate current = sameAs(other);
    current.displayName = u"O renamed"_qs;
    // Comes between the resolution and its use. The row now holds "chosen", while the resolution
    // was made from "bookmark-L", so it describes a folder the card has left.
    test::awaitOrThrow(database->write(&CardRepository::relocateCard, card.id,
                                       QUrl::fromLocalFile(u"/chosen/Located"_qs), QByteArray("chosen")));
    const Card located = stored(card.id);
    // The relocation has posted a notice of its own, so the last check counts from here.
    const int before = newNotices();

    // Only O is counted. The outdated entry is dropped by itself and does not hold up the other
    // update of the same call.
    EXPECT_EQ(test::awaitOrThrow(database->writeIfChanged(
                  &CardRepository::applyResolutions,
                  QHash<QString, CardRowUpdate>{{card.id, staleResolution}, {other.id, current}})),
              1);
    EXPECT_EQ(stored(card.id), located);
    EXPECT_EQ(stored(card.id).bookmark, QByteArray("chosen"));
    EXPECT_EQ(stored(other.id).displayName, u"O renamed"_qs);
    EXPECT_EQ(newNotices(), before + 1);
}

TEST_F(CardRepositoryTest, aFailedResolutionRowRollsBackTheOthers) {
    const Card a = makeCard(u"A"_qs, CardStatus::notStarted, 0.0);
    const Card b = makeCard(u"B"_qs, CardStatus::notStarted, 1.0);
    seed({a, b});
    exec(u"CREATE TRIGGER refuse_b BEFORE UPDATE ON cards WHEN NEW.id = 'B' "
         "BEGIN SELECT RAISE(ABORT, 'B refused'); END"_qs);
    CardRowUpdate goneA = sameAs(a);
    goneA.isMissing = true;
    CardRowUpdate goneB = sameAs(b);
    goneB.isMissing = true;
    // QHash has no fixed order, so A may come before or after B is refused. The expectation is the
    // same either way: no change to A remains and no notice is posted.
    EXPECT_THROW(test::awaitOrThrow(database->writeIfChanged(
                     &CardRepository::applyResolutions, QHash<QString, CardRowUpdate>{{a.id, goneA}, {b.id, goneB}})),
                 SQLiteError);
    EXPECT_FALSE(stored(u"A"_qs).isMissing);
    EXPECT_EQ(newNotices(), 0);
}

// --- archive ---

class CardArchiveTest : public CardRepositoryTest {
protected:
    // The base set-up has to run first, since seeding needs its database and counter. Of the four
    // cards only "done" can be archived: "timed" has a session without an end, "gone" is archived
    // already and "busy" is not in Complete.
    void SetUp() override {
        CardRepositoryTest::SetUp();
        seed({makeCard(u"done"_qs, CardStatus::complete, 0.0), makeCard(u"timed"_qs, CardStatus::complete, 1.0),
              archivedCard(u"gone"_qs, 2.0), makeCard(u"busy"_qs, CardStatus::inProgress, 0.0)});
        exec(u"INSERT INTO time_sessions (id, card_id, started_at, ended_at, source) VALUES "
             "('closed', 'done', 1, 2, 'manual'), ('open', 'timed', 1, NULL, 'auto')"_qs);
        // Taken again after the sessions are in place, so the tests below count from the finished
        // scene.
        baseline = notices->count();
    }
};

TEST_F(CardArchiveTest, archivesOnlyCompleteUnarchivedCardsWithoutARunningSession) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'900, Qt::UTC);
    // Cards that do not qualify are left out of the result without an error, the unknown one
    // included. The returned set tells the caller which cards really were archived.
    const auto archived = test::awaitOrThrow(database->write(
        &CardRepository::archiveCards, QStringList{u"done"_qs, u"timed"_qs, u"gone"_qs, u"busy"_qs, u"nobody"_qs}, at));
    EXPECT_EQ(archived, QSet<QString>{u"done"_qs});
    EXPECT_EQ(stored(u"done"_qs).archivedAt, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    EXPECT_FALSE(stored(u"timed"_qs).isArchived());
    // The earlier archive time stays; archiving again does not move it to the new moment.
    EXPECT_EQ(stored(u"gone"_qs).archivedAt, archivedCard(u"gone"_qs, 2.0).archivedAt);
    EXPECT_FALSE(stored(u"busy"_qs).isArchived());
    EXPECT_EQ(newNotices(), 1);
}

TEST_F(CardArchiveTest, anArchiveOfNothingStillPostsTheNotice) {
    // The archive goes through write(), which posts even though the result is empty. Unarchiving
    // goes through writeIfChanged() and stays silent in the same situation.
    EXPECT_TRUE(test::awaitOrThrow(database->write(&CardRepository::archiveCards, QStringList{u"busy"_qs}, enteredTime))
                    .isEmpty());
    EXPECT_EQ(newNotices(), 1);
}

TEST_F(CardArchiveTest, aFailedSecondArchiveRollsBackTheFirst) {
    seed({makeCard(u"late"_qs, CardStatus::complete, 9.0)});
    // The trigger lets "done" pass and refuses only "late". That the first card is not archived
    // afterwards therefore comes from the rollback of the whole call.
    exec(u"CREATE TRIGGER refuse_late BEFORE UPDATE OF archived_at ON cards WHEN NEW.id = 'late' "
         "BEGIN SELECT RAISE(ABORT, 'late refused'); END"_qs);
    baseline = notices->count();
    try {
        test::awaitOrThrow(
            database->write(&CardRepository::archiveCards, QStringList{u"done"_qs, u"late"_qs}, enteredTime));
        FAIL() << "expected the second update to fail";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.message(), u"late refused"_qs);
    }
    EXPECT_FALSE(stored(u"done"_qs).isArchived());
    EXPECT_EQ(newNotices(), 0);
}

TEST_F(CardArchiveTest, unarchivingKeepsThePlaceAndPostsOnlyWhenSomethingChanged) {
    // None of the three ids names an archived card, so the count is zero and no notice is posted.
    // Unknown ids are passed over here, unlike in unarchiveCard().
    EXPECT_EQ(test::awaitOrThrow(database->writeIfChanged(&CardRepository::unarchiveCards,
                                                          QStringList{u"done"_qs, u"busy"_qs, u"nobody"_qs})),
              0);
    EXPECT_EQ(newNotices(), 0);

    test::awaitOrThrow(database->write(&CardRepository::archiveCards, QStringList{u"done"_qs}, enteredTime));
    baseline = notices->count();
    // "done" has just been archived and "gone" was from the start, so two rows change; "busy" is
    // skipped. Each card keeps its key, and "gone" is still last at 2.0.
    EXPECT_EQ(test::awaitOrThrow(database->writeIfChanged(&CardRepository::unarchiveCards,
                                                          QStringList{u"done"_qs, u"gone"_qs, u"busy"_qs})),
              2);
    EXPECT_EQ(newNotices(), 1);
    EXPECT_EQ(column(CardStatus::complete), (Column{{u"done"_qs, 0.0}, {u"timed"_qs, 1.0}, {u"gone"_qs, 2.0}}));
    EXPECT_FALSE(stored(u"gone"_qs).isArchived());
}

TEST_F(CardArchiveTest, unarchivingOneCardPutsItAtTheTopOfComplete) {
    EXPECT_TRUE(test::awaitOrThrow(database->writeIfChanged(&CardRepository::unarchiveCard, u"gone"_qs)));
    EXPECT_EQ(newNotices(), 1);
    // A card brought back alone gets a new key, the lowest in the column minus one: 0.0 - 1 is
    // -1.0. The form that takes a list leaves the keys alone.
    EXPECT_EQ(column(CardStatus::complete), (Column{{u"gone"_qs, -1.0}, {u"done"_qs, 0.0}, {u"timed"_qs, 1.0}}));
    EXPECT_FALSE(stored(u"gone"_qs).isArchived());
}

TEST_F(CardArchiveTest, unarchivingOneCardAboveArchivedOnes) {
    // The top card is now archived as well. It still has to count when the new key is worked out:
    // going only by "timed" at 1.0 would give 0.0, the key that "done" already has.
    exec(u"UPDATE cards SET archived_at = 5 WHERE id = 'done'"_qs);
    EXPECT_TRUE(test::awaitOrThrow(database->writeIfChanged(&CardRepository::unarchiveCard, u"gone"_qs)));
    EXPECT_EQ(idsIn(CardStatus::complete), (QStringList{u"gone"_qs, u"done"_qs, u"timed"_qs}));
}

TEST_F(CardArchiveTest, unarchivingACardThatIsNotArchivedWritesNothing) {
    // The card exists but is not archived, so the answer is false. It is not moved to the top
    // either, and nothing is posted.
    EXPECT_FALSE(test::awaitOrThrow(database->writeIfChanged(&CardRepository::unarchiveCard, u"done"_qs)));
    EXPECT_EQ(column(CardStatus::complete), (Column{{u"done"_qs, 0.0}, {u"timed"_qs, 1.0}, {u"gone"_qs, 2.0}}));
    EXPECT_EQ(newNotices(), 0);
}

TEST_F(CardArchiveTest, unarchivingAnUnknownCardFails) {
    try {
        // Asking for a single card that does not exist is an error, whereas false is kept for a
        // card that exists and needs no change.
        test::awaitOrThrow(database->writeIfChanged(&CardRepository::unarchiveCard, u"nobody"_qs));
        FAIL() << "expected notFound";
    } catch (const RepositoryError& error) {
        EXPECT_EQ(error.description(), u"No row nobody in cards."_qs);
    }
    EXPECT_EQ(newNotices(), 0);
}

TEST(CardRowUpdateTest, changesWhenAnyResolvedFactDiffers) {
    const Card card = makeCard(u"A"_qs, CardStatus::notStarted, 0.0);
    // Each fact is changed alone, and the update is reset from the card in between. A comparison
    // that left one of them out would fail at that step and not be covered by another difference.
    CardRowUpdate update = sameAs(card);
    EXPECT_FALSE(update.changes(card));
    update.isMissing = true;
    EXPECT_TRUE(update.changes(card));
    update = sameAs(card);
    update.displayName = u"other"_qs;
    EXPECT_TRUE(update.changes(card));
    update = sameAs(card);
    update.displayPath = u"/other"_qs;
    EXPECT_TRUE(update.changes(card));
    update = sameAs(card);
    update.refreshedBookmark = card.bookmark; // a refreshed bookmark is written even when its bytes are the same
    EXPECT_TRUE(update.changes(card));
}

} // namespace
} // namespace tolvan
