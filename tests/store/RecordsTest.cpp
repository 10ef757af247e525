/*
 * Checks the stored records in memory and through a small SQLite table: enumerations against their
 * stored texts, dates against whole-second flooring, cards against the row they are written to and
 * read from, and errors against their wording. The card tests build on sampleCard(), whose
 * sqlValues() also give the valid row that the malformed cases alter one or two columns at a time.
 * The decoding fixture inserts such a row, reads it back through decodeCard() and compares either
 * the card or the description of the thrown RepositoryError. Texts, column positions and check
 * order are written out literally, so a change to the stored form must be made here too.
 */
#include "store/Card.h"
#include "store/CardStatus.h"
#include "store/ChecklistProgress.h"
#include "store/Mood.h"
#include "store/Priority.h"
#include "store/Project.h"
#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"
#include "store/Tag.h"
#include "store/TimeSession.h"
#include "support/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <limits>

#include <QSet>

namespace tolvan {
namespace {

// A whole second, so an expected floored date can be written as t0 plus or minus whole seconds.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// The creation date carries 12.7 seconds on purpose, so a card built here already shows whether
// the constructor floors. The archive date is left out, which makes the card unarchived.
Card sampleCard() {
    return Card(u"6B1E3C0A-0000-4000-8000-000000000001"_qs, QByteArray("bm\x00ark", 6), u"/home/u/Work/Alpha"_qs,
                u"Alpha"_qs, CardStatus::inProgress, Priority::thisWeek, u"P1"_qs, t0.addDays(3), 2.5, true,
                t0.addMSecs(12'700), t0.addSecs(60), 7, u"Tolvan: In Progress"_qs, u"Ship it"_qs, u"Goal\ntext"_qs);
}

// --- enumerations ---------------------------------------------------------------------------------------------

TEST(CardStatusValues, storedTextsTitlesAndOrder) {
    QStringList stored, titles;
    for (CardStatus s : allCardStatuses()) {
        stored << storedValue(s);
        titles << title(s);
        // Reading back the text just written proves the two directions agree, whatever the text
        // is; the literal list below then fixes the text itself.
        EXPECT_EQ(cardStatusFromStored(storedValue(s)), s);
    }
    // Comparing whole lists checks the order of allCardStatuses() as well as the words, so
    // reordering the values fails here even if each text is still right.
    EXPECT_EQ(stored, (QStringList{u"not_started"_qs, u"in_progress"_qs, u"waiting"_qs, u"complete"_qs}));
    EXPECT_EQ(titles, (QStringList{u"Not Started"_qs, u"In Progress"_qs, u"Waiting on Others"_qs, u"Complete"_qs}));
}

TEST(PriorityValues, storedTextsTitlesAndOrder) {
    QStringList stored, titles;
    for (Priority p : allPriorities()) {
        stored << storedValue(p);
        titles << title(p);
        // Both conversions must know the value: one that could be written but not read back would
        // give std::nullopt here.
        EXPECT_EQ(priorityFromStored(storedValue(p)), p);
    }
    // The stored words are separate from the titles: thisWeek is stored as this_week but shown as
    // "This Week".
    EXPECT_EQ(stored, (QStringList{u"now"_qs, u"next"_qs, u"today"_qs, u"this_week"_qs, u"later"_qs}));
    EXPECT_EQ(titles, (QStringList{u"Now"_qs, u"Next"_qs, u"Today"_qs, u"This Week"_qs, u"Later"_qs}));
}

TEST(MoodValues, storedTextsAndOrder) {
    QStringList stored;
    for (Mood m : allMoods()) {
        stored << storedValue(m);
        EXPECT_EQ(moodFromStored(storedValue(m)), m);
    }
    EXPECT_EQ(stored, (QStringList{u"deep"_qs, u"focused"_qs, u"ok"_qs, u"scattered"_qs, u"interrupted"_qs}));
    EXPECT_EQ(allMoods().front(), Mood::deep);
    // The two ends are also named as enumerators, which ties the order to the values themselves
    // and not just to their texts.
    EXPECT_EQ(allMoods().back(), Mood::interrupted);
}

TEST(SessionSourceValues, storedTexts) {
    EXPECT_EQ(storedValue(TimeSession::Source::manual), u"manual"_qs);
    EXPECT_EQ(storedValue(TimeSession::Source::automatic), u"auto"_qs);
    EXPECT_EQ(sessionSourceFromStored(u"auto"_qs), TimeSession::Source::automatic);
    // The stored word is "auto", so the enumerator's own name must not be accepted as an alias.
    EXPECT_EQ(sessionSourceFromStored(u"automatic"_qs), std::nullopt);
}

TEST(StoredValues, matchExactlyAndCaseSensitively) {
    // Titles, other casing, a leading space and the empty text are refused with std::nullopt, with
    // no trimming or case folding before the comparison.
    for (const QString& text : {u"Complete"_qs, u"COMPLETE"_qs, u" complete"_qs, u""_qs, u"done"_qs})
        EXPECT_EQ(cardStatusFromStored(text), std::nullopt) << text.toStdString();
    for (const QString& text : {u"This_Week"_qs, u"thisWeek"_qs, u"Now"_qs, u"soon"_qs})
        EXPECT_EQ(priorityFromStored(text), std::nullopt) << text.toStdString();
    for (const QString& text : {u"Deep"_qs, u"OK"_qs, u"okay"_qs})
        EXPECT_EQ(moodFromStored(text), std::nullopt) << text.toStdString();
    EXPECT_EQ(sessionSourceFromStored(u"Manual"_qs), std::nullopt);
}

TEST(StoredValues, enumerationsAndRecordsServeAsHashKeys) {
    // Repeats must collapse, which needs equal values to have equal hashes: three entries with one
    // repeat leave two.
    const QSet<CardStatus> statuses{CardStatus::waiting, CardStatus::waiting, CardStatus::complete};
    EXPECT_EQ(statuses.size(), 2);
    const QSet<Mood> moods{Mood::ok, Mood::deep, Mood::ok};
    EXPECT_EQ(moods.size(), 2);
    // The first two tags are equal and collapse; the last differs only in its third field and must
    // stay separate, so equality covers more than the first two fields.
    const QSet<Tag> tags{Tag{u"1"_qs, u"a"_qs, u"#111111"_qs}, Tag{u"1"_qs, u"a"_qs, u"#111111"_qs},
                         Tag{u"1"_qs, u"a"_qs, u"#222222"_qs}};
    EXPECT_EQ(tags.size(), 2);
    const QSet<Project> projects{Project{u"1"_qs, u"a"_qs, u"#111111"_qs}};
    // The lookup uses a separately built Project, so it succeeds by value and not by identity.
    EXPECT_TRUE(projects.contains(Project{u"1"_qs, u"a"_qs, u"#111111"_qs}));
}

// --- time -----------------------------------------------------------------------------------------------------

struct SecondsCase {
    const char* name;
    qint64 msecs;
    // Expected result of flooring msecs, that is, rounding towards minus infinity.
    qint64 seconds;
};
// GoogleTest prints a parameter through this operator, so a failure shows the case name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const SecondsCase& c) {
    return out << c.name;
}
class StoredSecondsOf : public testing::TestWithParam<SecondsCase> {};

TEST_P(StoredSecondsOf, floorsToTheWholeSecond) {
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(GetParam().msecs, Qt::UTC);
    EXPECT_EQ(storedSeconds(date), GetParam().seconds);
    // floorToSecond() must give the same instant as storing the date and reading it back;
    // otherwise a record in memory would differ from its own stored copy.
    EXPECT_EQ(floorToSecond(date), dateFromStoredSeconds(GetParam().seconds));
}

// The negative case tells flooring from truncation: -1,300 ms is -1.3 s, which floors to -2, while
// integer division would give -1. The 999 ms case rules out rounding to the nearest second. The
// case names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StoredSecondsOf,
                         testing::Values(SecondsCase{"whole", 1'700'000'000'000, 1'700'000'000},
                                         SecondsCase{"twelvePointSeven", 1'700'000'012'700, 1'700'000'012},
                                         SecondsCase{"justBelowTheNext", 1'700'000'000'999, 1'700'000'000},
                                         SecondsCase{"before1970", -1'300, -2}, SecondsCase{"epoch", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredTime, readsBackAsUtc) {
    // 1970 to 2001 is 31 years with 8 leap days, 11,323 days in total, and 11,323 * 86,400 =
    // 978,307,200.
    EXPECT_EQ(dateFromStoredSeconds(978'307'200), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(dateFromStoredSeconds(5).timeSpec(), Qt::UTC);
}

TEST(StoredTime, readsEveryStoredValueAsQtBuildsItFromTheSeconds) {
    // The list runs from ordinary values to the first second of year 1 and the last of year 9999.
    // The two limits divided by 100 still fit in qint64 as seconds but overflow it once multiplied
    // by 1,000 for milliseconds, so they test that out-of-range input is treated as Qt treats it.
    for (const qint64 seconds :
         {qint64(0), qint64(-1), qint64(-62'135'596'800), qint64(1'700'000'012), qint64(253'402'300'799),
          std::numeric_limits<qint64>::max() / 100, std::numeric_limits<qint64>::min() / 100}) {
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        const QDateTime read = dateFromStoredSeconds(seconds);
        EXPECT_EQ(read, expected) << seconds;
        // Validity and time specification are compared separately because QDateTime equality is
        // about the instant and would not show a difference in specification.
        EXPECT_EQ(read.isValid(), expected.isValid()) << seconds;
        EXPECT_EQ(read.timeSpec(), expected.timeSpec()) << seconds;
    }
}

// --- Card -----------------------------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    // Absent and empty are separate inputs that must lead to the same shown name.
    std::optional<QString> title;
    QString shown;
    // Expected hasCustomTitle(); it can be false even when a title is set.
    bool custom;
};
std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << c.name;
}
class CardName : public testing::TestWithParam<NameCase> {};

TEST_P(CardName, isTheTitleWhenItHoldsSomethingElseTheFolderName) {
    // The sample's folder name is "Alpha", which is what the cases expect whenever the title is
    // passed over.
    Card card = sampleCard();
    card.title = GetParam().title;
    EXPECT_EQ(card.name(), GetParam().shown);
    EXPECT_EQ(card.hasCustomTitle(), GetParam().custom);
}

// Blankness is judged on the title without its surrounding spaces, but the title is shown
// untouched: "  Beta" keeps its two spaces. Tabs, no-break spaces and em spaces count as blank,
// whereas a line feed or a byte order mark counts as content. A title equal to the folder name
// shows the same text either way and is reported as not custom.
INSTANTIATE_TEST_SUITE_P(Cases, CardName,
                         testing::Values(NameCase{"noTitle", std::nullopt, u"Alpha"_qs, false},
                                         NameCase{"emptyTitle", u""_qs, u"Alpha"_qs, false},
                                         NameCase{"spacesOnly", u"   "_qs, u"Alpha"_qs, false},
                                         NameCase{"tabsAndUnicodeSpaces", u"\t\u00A0\u2003"_qs, u"Alpha"_qs, false},
                                         NameCase{"lineBreaksCountAsSomething", u"\n"_qs, u"\n"_qs, true},
                                         NameCase{"sameAsFolderName", u"Alpha"_qs, u"Alpha"_qs, false},
                                         NameCase{"leadingSpacesKept", u"  Beta"_qs, u"  Beta"_qs, true},
                                         NameCase{"aByteOrderMarkAfterABlankIsSomething", u" \uFEFF"_qs, u" \uFEFF"_qs,
                                                  true},
                                         NameCase{"custom", u"Beta"_qs, u"Beta"_qs, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CardRecord, theInitialiserFloorsEveryDate) {
    const Card card = sampleCard();
    // 12.7 seconds after t0 was passed in, so the fraction is dropped and not rounded up to 13.
    EXPECT_EQ(card.createdAt, t0.addSecs(12));
    // Gives each date its own fraction, so a field that skipped flooring would fail alone. One
    // millisecond before t0 belongs to the previous second, hence -1 for the status date, and
    // 1,500 ms becomes 1 second for the archive date.
    Card withFractions(u"id"_qs, {}, {}, {}, CardStatus::complete, Priority::now, std::nullopt, t0.addMSecs(999), 0,
                       false, t0.addMSecs(1), t0.addMSecs(-1), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       t0.addMSecs(1500));
    EXPECT_EQ(withFractions.deadline, t0);
    EXPECT_EQ(withFractions.createdAt, t0);
    EXPECT_EQ(withFractions.statusChangedAt, t0.addSecs(-1));
    EXPECT_EQ(withFractions.archivedAt, t0.addSecs(1));
    // The archived state follows from the presence of the archive date; the sample card, which has
    // none, is not archived.
    EXPECT_TRUE(withFractions.isArchived());
    EXPECT_FALSE(sampleCard().isArchived());
}

TEST(CardRecord, sqlValuesAreTheSeventeenColumnsInOrder) {
    const Card card = sampleCard();
    // The position in this vector is the column index that decoding and the malformed cases rely
    // on: 0 is the id, 1 the bookmark, 4 the status, 5 the priority, 16 the archive date. The flag
    // is written as integer 1, dates as whole seconds, and an absent optional as NULL.
    const std::vector<SQLiteValue> expected{
        SQLiteValue::text(card.id),
        SQLiteValue::blob(QByteArray("bm\x00ark", 6)),
        SQLiteValue::text(u"/home/u/Work/Alpha"_qs),
        SQLiteValue::text(u"Alpha"_qs),
        SQLiteValue::text(u"in_progress"_qs),
        SQLiteValue::text(u"this_week"_qs),
        SQLiteValue::text(u"P1"_qs),
        SQLiteValue::integer(1'700'000'000 + 3 * 86400),
        SQLiteValue::real(2.5),
        SQLiteValue::integer(1),
        SQLiteValue::integer(1'700'000'012),
        SQLiteValue::integer(1'700'000'060),
        SQLiteValue::integer(7),
        SQLiteValue::text(u"Tolvan: In Progress"_qs),
        SQLiteValue::text(u"Ship it"_qs),
        SQLiteValue::text(u"Goal\ntext"_qs),
        SQLiteValue::null(),
    };
    EXPECT_EQ(card.sqlValues(), expected);
    // Seventeen names have sixteen commas between them. Together with the seventeen question marks
    // below, this keeps the column list, placeholders and values the same length.
    EXPECT_EQ(cardColumns().count(u','), 16);
    EXPECT_EQ(cardPlaceholders(), QStringList(17, u"?"_qs).join(u", "_qs));
}

// A table shaped like `cards` without its checks, so that rows the schema would refuse can be read.
class CardDecoding : public testing::Test {
protected:
    void SetUp() override {
        connection = SQLiteConnection::open(test::freshDatabasePath(), SQLiteConnection::Access::readWrite);
        // The columns have no declared type, so SQLite applies no conversion and a row holds
        // exactly the kinds of value bound to it.
        connection->execute(u"CREATE TABLE cards (id, bookmark, display_path, display_name, status, priority, "
                            u"project_id, deadline, sort_order, is_missing, created_at, status_changed_at, "
                            u"last_seen_file_count, finder_tag, title, goal, archived_at)"_qs);
    }
    // The values must be in cardColumns() order, since each one is bound to the placeholder at its
    // own position.
    void insert(const std::vector<SQLiteValue>& values) {
        connection
            ->prepare(u"INSERT INTO cards ("_qs + cardColumns() + u") VALUES ("_qs + cardPlaceholders() + u")"_qs,
                      values)
            .step();
    }
    // Reads the first row only, so a test that writes a second card must delete the first.
    // decodeCard() throws on a malformed row, and the exception passes through to the caller.
    Card readBack() {
        SQLiteStatement row(*connection, u"SELECT "_qs + cardColumns() + u" FROM cards"_qs);
        EXPECT_TRUE(row.step());
        return decodeCard(row);
    }
    // Inserts the row, then returns the description of the RepositoryError that reading it raises,
    // after checking its kind. An exception of another type is not caught and fails the test.
    QString failureOf(const std::vector<SQLiteValue>& values) {
        insert(values);
        try {
            readBack();
        } catch (const RepositoryError& e) {
            EXPECT_EQ(e.kind(), RepositoryError::Kind::malformedRow);
            return e.description();
        }
        // A text that matches no expected description, so a row that wrongly decodes shows up as a
        // readable mismatch.
        return u"(read without error)"_qs;
    }
    std::shared_ptr<SQLiteConnection> connection;
};

TEST_F(CardDecoding, aWrittenCardReadsBackEqual) {
    Card card = sampleCard();
    insert(card.sqlValues());
    EXPECT_EQ(readBack(), card);

    // readBack() takes the first row it finds, so the earlier card has to go before the next one
    // is written.
    connection->execute(u"DELETE FROM cards"_qs);
    // The opposite of the sample: optionals are absent, bookmark and path are empty, the sort
    // order is negative, and the card is archived, which its complete status permits.
    Card sparse(u"id2"_qs, QByteArray(), u""_qs, u"B"_qs, CardStatus::complete, Priority::later, std::nullopt,
                std::nullopt, -1.25, false, t0, t0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, t0);
    insert(sparse.sqlValues());
    const Card read = readBack();
    EXPECT_EQ(read, sparse);
    EXPECT_TRUE(read.bookmark.isEmpty()); // a zero-length bookmark is empty, not missing
}

// A stored 0 is a value: only NULL reads as absent.
TEST_F(CardDecoding, zeroInAColumnThatMayBeNullIsAValue) {
    Card card = sampleCard();
    // The card gets an archive date below, and decoding refuses one on a waiting card, so it is
    // made complete first.
    card.status = CardStatus::complete;
    card.lastSeenFileCount = 0;
    card.deadline = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    card.archivedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    insert(card.sqlValues());
    const Card read = readBack();
    EXPECT_EQ(read, card);
    EXPECT_EQ(read.lastSeenFileCount, 0);
    // Asks for presence explicitly: both dates are the epoch, which is stored as 0 and could be
    // lost by a reader that tests the number for truth.
    EXPECT_TRUE(read.deadline && read.archivedAt);
}

std::vector<SQLiteValue> validRow() {
    return sampleCard().sqlValues();
}

// Takes the row by value, so the caller's row is unchanged, and overwrites the given zero-based
// columns: {4, "x"} replaces the status. The index is not checked and must lie within the row.
std::vector<SQLiteValue> with(std::vector<SQLiteValue> values,
                              std::initializer_list<std::pair<int, SQLiteValue>> changes) {
    for (const auto& [column, value] : changes)
        values[static_cast<std::size_t>(column)] = value;
    return values;
}

struct MalformedCase {
    const char* name;
    std::vector<SQLiteValue> row;
    QString description;
};
std::ostream& operator<<(std::ostream& out, const MalformedCase& c) {
    return out << c.name;
}
// The fixture derives from plain testing::Test, so the parameter comes from WithParamInterface
// instead of TestWithParam.
class MalformedCard : public CardDecoding, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedCard, failsAtTheFirstCheckInOrder) {
    EXPECT_EQ(failureOf(GetParam().row), GetParam().description);
}

// Repeats the id from sampleCard(); the two must change together.
const QString prefix = u"Row 6B1E3C0A-0000-4000-8000-000000000001 in cards could not be read: "_qs;

// Rows with two faults fix the order of the checks: bookmark, then status, then priority, then the
// archive date against the status. With a NULL bookmark and the status 'odd', only the bookmark is
// reported. A NULL status or priority is quoted as 'NULL', and a NULL id is no fault in itself but
// leaves an empty gap in the message, hence the two spaces in the last case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedCard,
    testing::Values(
        MalformedCase{"nullBookmark", with(validRow(), {{1, SQLiteValue::null()}}), prefix + u"bookmark is NULL"_qs},
        MalformedCase{"nullBookmarkBeforeBadStatus",
                      with(validRow(), {{1, SQLiteValue::null()}, {4, SQLiteValue::text(u"odd"_qs)}}),
                      prefix + u"bookmark is NULL"_qs},
        MalformedCase{"statusInWrongCase", with(validRow(), {{4, SQLiteValue::text(u"In_Progress"_qs)}}),
                      prefix + u"unknown status 'In_Progress'"_qs},
        MalformedCase{"nullStatus", with(validRow(), {{4, SQLiteValue::null()}}), prefix + u"unknown status 'NULL'"_qs},
        MalformedCase{"badStatusBeforeBadPriority",
                      with(validRow(), {{4, SQLiteValue::text(u"x"_qs)}, {5, SQLiteValue::text(u"y"_qs)}}),
                      prefix + u"unknown status 'x'"_qs},
        MalformedCase{"unknownPriority", with(validRow(), {{5, SQLiteValue::text(u"urgent"_qs)}}),
                      prefix + u"unknown priority 'urgent'"_qs},
        MalformedCase{"nullPriority", with(validRow(), {{5, SQLiteValue::null()}}),
                      prefix + u"unknown priority 'NULL'"_qs},
        MalformedCase{"archivedWhileWaiting",
                      with(validRow(), {{4, SQLiteValue::text(u"waiting"_qs)}, {16, SQLiteValue::integer(5)}}),
                      prefix + u"archived_at is set on a card whose status is 'waiting'"_qs},
        MalformedCase{"badPriorityBeforeArchiveCheck",
                      with(validRow(), {{5, SQLiteValue::text(u"?"_qs)}, {16, SQLiteValue::integer(5)}}),
                      prefix + u"unknown priority '?'"_qs},
        MalformedCase{"nullIdReadsAsEmpty", with(validRow(), {{0, SQLiteValue::null()}, {1, SQLiteValue::null()}}),
                      u"Row  in cards could not be read: bookmark is NULL"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardDecoding, nullTextsReadAsEmptyAndOnlyOneIsMissing) {
    // Column 9 is the missing flag. It gets 2, which must read as false because only 1 means true.
    insert(with(validRow(), {{2, SQLiteValue::null()}, {3, SQLiteValue::null()}, {9, SQLiteValue::integer(2)}}));
    const Card card = readBack();
    EXPECT_EQ(card.displayPath, u""_qs);
    EXPECT_EQ(card.displayName, u""_qs);
    EXPECT_FALSE(card.isMissing);
}

// --- other records --------------------------------------------------------------------------------------------

TEST(TimeSessionRecord, datesAreFlooredAndOpenMeansNoEnd) {
    // Confidence is not passed here, so the check for 1.0 below fixes its default.
    TimeSession session(u"S"_qs, u"C"_qs, t0.addMSecs(900), std::nullopt, TimeSession::Source::automatic);
    EXPECT_EQ(session.startedAt, t0);
    EXPECT_TRUE(session.isOpen());
    EXPECT_EQ(session.confidence, 1.0);
    // The setter floors like the constructor: 61.999 seconds becomes 61.
    session.setEndedAt(t0.addMSecs(61'999));
    EXPECT_EQ(session.endedAt, t0.addSecs(61));
    EXPECT_FALSE(session.isOpen());
    // Clearing the end opens the session again, so being open depends only on the end date.
    session.setEndedAt(std::nullopt);
    EXPECT_TRUE(session.isOpen());
    // Passes the trailing optional arguments as well, and an end of 2.5 seconds that must be
    // floored to 2.
    const TimeSession closed(u"S"_qs, u"C"_qs, t0, t0.addMSecs(2500), TimeSession::Source::manual, 0.5, u"n"_qs, 1500,
                             Mood::ok);
    EXPECT_EQ(closed.endedAt, t0.addSecs(2));
    EXPECT_NE(closed, session);
    EXPECT_EQ((TimeSession::PendingEnd{u"S"_qs, t0}), (TimeSession::PendingEnd{u"S"_qs, t0}));
}

TEST(RepositoryErrorText, everyCase) {
    EXPECT_EQ(RepositoryError::malformedRow(u"time_sessions"_qs, u"S1"_qs, u"unknown source 'x'"_qs).description(),
              u"Row S1 in time_sessions could not be read: unknown source 'x'"_qs);
    // An empty row id is kept as it is, which leaves two spaces after "Row".
    EXPECT_EQ(RepositoryError::malformedRow(u"tags"_qs, u""_qs, u"name is empty"_qs).description(),
              u"Row  in tags could not be read: name is empty"_qs);
    EXPECT_EQ(RepositoryError::notFound(u"time_sessions"_qs, u"S2"_qs).description(),
              u"No row S2 in time_sessions."_qs);
    EXPECT_EQ(RepositoryError::cardArchived(u"C3"_qs).description(), u"Row C3 in cards is archived."_qs);
    EXPECT_EQ(RepositoryError::cardBookmarkChanged(u"C4"_qs).description(),
              u"Row C4 in cards no longer holds the bookmark it was read with."_qs);
    // what() must carry the description as UTF-8; the non-ASCII id would expose a Latin-1 or lossy
    // conversion.
    EXPECT_STREQ(RepositoryError::notFound(u"cards"_qs, u"Ä"_qs).what(), "No row Ä in cards.");
}

TEST(ChecklistProgressRecord, comparesBothCounts) {
    EXPECT_EQ((ChecklistProgress{1, 3}), (ChecklistProgress{1, 3}));
    // The second count is the same on both sides, so the first alone must make them unequal.
    EXPECT_NE((ChecklistProgress{1, 3}), (ChecklistProgress{2, 3}));
}

} // namespace
} // namespace tolvan
