/*
 * Exercises the thin layer over SQLite: opening and configuring connections, preparing, binding
 * and stepping statements, reading values, and the errors raised at each stage. Tests mostly work
 * on a scratch database with one untyped table t, and the failure cases run a small action inside
 * errorOf(), which hands the thrown SQLiteError back for inspection. An error carries a code, a
 * message and a context, where the context names the step that failed followed by a one-line
 * snippet of the SQL or the full path. The exact wording is compared, so a change of message in
 * the layer shows up here.
 */
#include "store/SQLiteConnection.h"
#include "store/SQLiteError.h"
#include "store/SQLiteStatement.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <functional>

namespace tolvan {
namespace {

// Returns a path without creating the file, which matters to the test that checks that a read-only
// open leaves nothing behind.
QString freshDatabasePath() {
    return QDir(test::makeTempDirectory(QStringLiteral("sqlite"))).filePath(u"t.sqlite"_qs);
}

std::shared_ptr<SQLiteConnection> openScratch() {
    auto connection = SQLiteConnection::open(freshDatabasePath(), SQLiteConnection::Access::readWrite);
    // Without declared types the columns have no affinity, so an integer, text or blob stays what
    // it was when bound.
    connection->execute(QStringLiteral("CREATE TABLE t (a, b)"));
    return connection;
}

// Runs the body and returns the SQLiteError it threw (fails the test when it threw none).
SQLiteError errorOf(const std::function<void()>& body) {
    // Only SQLiteError is caught; another exception type leaves the helper and is reported by
    // GoogleTest as a failure of the calling test.
    try {
        body();
    } catch (const SQLiteError& e) {
        return e;
    }
    // ADD_FAILURE() marks the test as failed and carries on. FAIL() would not compile here,
    // because it returns without a value.
    ADD_FAILURE() << "no SQLiteError was thrown";
    return SQLiteError(-1, {}, {});
}

// --- snippets -------------------------------------------------------------------------------------------------

struct SnippetCase {
    const char* name;
    QString sql;
    // Expected result; at most 120 user-perceived characters, including the dots when it was cut.
    QString snippet;
};
std::ostream& operator<<(std::ostream& out, const SnippetCase& c) {
    return out << c.name;
}

class Snippet : public testing::TestWithParam<SnippetCase> {};

TEST_P(Snippet, isOneTrimmedLineCutAt120) {
    EXPECT_EQ(sqlSnippet(GetParam().sql), GetParam().snippet);
}

// The longest text kept whole and the shortest one that is cut.
const QString s120 = QString(120, u'x');
const QString s121 = QString(121, u'x');
// "e" with a combining acute accent: two code units, one user-perceived character.
const QString accented = QStringLiteral("e\u0301");

// Lines are trimmed, blank ones dropped and the rest joined with one space before the length is
// measured. A text of 121 keeps its first 117 characters and gains three dots, 120 in all. In the
// joined case 60 + 1 + 60 is 121, so 60 a's, the space and 56 b's remain. Length is counted in
// graphemes: 120 accented letters are 240 code units and still stay whole, and a cut never
// separates a letter from its accent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Snippet,
    testing::Values(SnippetCase{"oneLine", u"SELECT 1"_qs, u"SELECT 1"_qs},
                    SnippetCase{"indentedLinesWithBlankOnes",
                                u"\n    SELECT id,\n\t   name\n\n   \n  FROM cards\r\n  WHERE id = ?   \n"_qs,
                                u"SELECT id, name FROM cards WHERE id = ?"_qs},
                    SnippetCase{"everyKindOfLineBreak", u"a\vb\fc\rd\u0085e\u2028f\u2029g"_qs, u"a b c d e f g"_qs},
                    SnippetCase{"unicodeSpacesTrimmed", u"\u00A0\u2003SELECT 1\u3000"_qs, u"SELECT 1"_qs},
                    SnippetCase{"innerSpacesKept", u"SELECT  1"_qs, u"SELECT  1"_qs},
                    SnippetCase{"exactly120IsWhole", s120, s120},
                    SnippetCase{"121IsCut", s121, QString(117, u'x') + u"..."_qs},
                    SnippetCase{"joinedLinesCountAfterJoining", QString(60, u'a') + u"\n"_qs + QString(60, u'b'),
                                QString(60, u'a') + u" "_qs + QString(56, u'b') + u"..."_qs},
                    SnippetCase{"graphemesNotCodeUnits120", accented.repeated(120), accented.repeated(120)},
                    SnippetCase{"graphemesNotCodeUnits121", accented.repeated(121), accented.repeated(117) + u"..."_qs},
                    SnippetCase{"onlyBlanks", u"  \n\t\n"_qs, u""_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// --- error texts ----------------------------------------------------------------------------------------------

TEST(SQLiteErrorText, namesCodeMessageAndContext) {
    EXPECT_EQ(
        SQLiteError(19, u"UNIQUE constraint failed: t.a"_qs, u"stepping INSERT INTO t VALUES (?)"_qs).description(),
        u"SQLite error 19 (UNIQUE constraint failed: t.a) while stepping INSERT INTO t VALUES (?)"_qs);
    // Placeholders inside the message are not expanded.
    EXPECT_EQ(SQLiteError(1, u"near \"%1\": syntax error"_qs, u"preparing %2"_qs).description(),
              u"SQLite error 1 (near \"%1\": syntax error) while preparing %2"_qs);
}

struct FailureCase {
    const char* name;
    // Receives a new scratch connection on which table t already exists.
    std::function<void(SQLiteConnection&)> body;
    int code;
    QString message;
    // The failed step as a word, then the snippet of the SQL.
    QString context;
};
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.name;
}

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, describesTheStepThatFailed) {
    auto connection = openScratch();
    // The scratch table is created outside the lambda, so an error in the setup cannot be mistaken
    // for the expected one.
    const SQLiteError error = errorOf([&] { GetParam().body(*connection); });
    EXPECT_EQ(error.code(), GetParam().code);
    EXPECT_EQ(error.message(), GetParam().message);
    EXPECT_EQ(error.context(), GetParam().context);
}

// The cases separate the stages by the first word of the context: preparing, binding, stepping or
// executing. A wrong number of values is reported with code 21, SQLite's misuse code, and a
// message that gives both counts. Empty or comment-only SQL is no error to SQLite, which simply
// yields no statement, so the layer raises the failure itself with code 0 and SQLite's text "not
// an error".
INSTANTIATE_TEST_SUITE_P(
    Cases, Failure,
    testing::Values(FailureCase{"threeValuesForTwoParameters",
                                [](SQLiteConnection& c) {
                                    // Two placeholders and three values: the surplus must be
                                    // refused, not silently dropped.
                                    c.prepare(
                                        u"INSERT INTO t VALUES (?, ?)"_qs,
                                        {SQLiteValue::integer(1), SQLiteValue::integer(2), SQLiteValue::integer(3)});
                                },
                                21, u"2 parameter(s) to bind, 3 value(s) given"_qs,
                                u"binding INSERT INTO t VALUES (?, ?)"_qs},
                    FailureCase{"noValuesForOneParameter", [](SQLiteConnection& c) { c.scalarInt(u"SELECT ?"_qs); }, 21,
                                u"1 parameter(s) to bind, 0 value(s) given"_qs, u"binding SELECT ?"_qs},
                    FailureCase{"emptyTextHasNoStatement", [](SQLiteConnection& c) { SQLiteStatement(c, u""_qs); }, 0,
                                u"not an error"_qs, u"preparing "_qs},
                    FailureCase{"onlyACommentHasNoStatement",
                                [](SQLiteConnection& c) { SQLiteStatement(c, u"-- nothing here\n/* nor here */"_qs); },
                                0, u"not an error"_qs, u"preparing -- nothing here /* nor here */"_qs},
                    FailureCase{"syntaxErrorMultiLine",
                                [](SQLiteConnection& c) { SQLiteStatement(c, u"\n  SELEKT *\n    FROM t\n"_qs); }, 1,
                                u"near \"SELEKT\": syntax error"_qs, u"preparing SELEKT * FROM t"_qs},
                    FailureCase{"executeUsesTheExecMessage",
                                [](SQLiteConnection& c) { c.execute(u"INSERT INTO missing VALUES (1)"_qs); }, 1,
                                u"no such table: missing"_qs, u"executing INSERT INTO missing VALUES (1)"_qs},
                    FailureCase{"steppingAConstraintFailure",
                                [](SQLiteConnection& c) {
                                    c.execute(u"CREATE TABLE u (a NOT NULL)"_qs);
                                    // Preparing and binding NULL succeed; the constraint is
                                    // checked only when the row is written, so the error belongs
                                    // to stepping. The code is the primary 19, not the extended
                                    // code for NOT NULL.
                                    c.prepare(u"INSERT INTO u VALUES (?)"_qs, {SQLiteValue::null()}).step();
                                },
                                19, u"NOT NULL constraint failed: u.a"_qs, u"stepping INSERT INTO u VALUES (?)"_qs},
                    FailureCase{"textsThatFailWhileStepping",
                                [](SQLiteConnection& c) {
                                    c.execute(u"CREATE TABLE u (a); INSERT INTO u VALUES ('x')"_qs);
                                    // The SQL is valid and prepares without error; json('{') fails
                                    // only when it is evaluated. This shows that texts() passes on
                                    // an error from stepping instead of returning a shortened
                                    // list.
                                    c.texts(u"SELECT abs(a) FROM u WHERE a = 'x' UNION ALL SELECT json('{')"_qs);
                                },
                                1, u"malformed JSON"_qs,
                                u"stepping SELECT abs(a) FROM u WHERE a = 'x' UNION ALL SELECT json('{')"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SQLiteOpen, aFailedOpenNamesTheFullPath) {
    // The file name alone is over 150 characters, longer than a snippet may be, so a context
    // shortened like SQL would be noticed.
    const QString path =
        test::makeTempDirectory() + QStringLiteral("/no/such/folder/") + QString(150, u'd') + QStringLiteral(".sqlite");
    const SQLiteError error = errorOf([&] { SQLiteConnection::open(path, SQLiteConnection::Access::readWrite); });
    EXPECT_EQ(error.code(), SQLITE_CANTOPEN);
    EXPECT_EQ(error.message(), u"unable to open database file"_qs);
    EXPECT_EQ(error.context(), u"opening "_qs + path); // never shortened
    // Read-write combines SQLite's flags for read-write (2) and create (4), read-only uses 1, and
    // both add the full-mutex flag 0x10000.
    EXPECT_EQ(SQLiteConnection::openFlags(SQLiteConnection::Access::readWrite), 0x10006);
    EXPECT_EQ(SQLiteConnection::openFlags(SQLiteConnection::Access::readOnly), 0x10001);
}

TEST(SQLiteOpen, readOnlyDoesNotCreateTheFile) {
    const QString path = freshDatabasePath();
    EXPECT_THROW(SQLiteConnection::open(path, SQLiteConnection::Access::readOnly), SQLiteError);
    // The open has to fail without side effects: an empty database file left here would make the
    // next open seem to succeed.
    EXPECT_FALSE(QFile::exists(path));
}

// --- configure ------------------------------------------------------------------------------------------------

TEST(SQLiteConfigure, readWriteTurnsOnForeignKeysWalAndNormalSync) {
    auto connection = SQLiteConnection::open(freshDatabasePath(), SQLiteConnection::Access::readWrite);
    connection->configure();
    // SQLite keeps foreign key enforcement per connection, so configure() has to be called on each
    // one; the setting is not stored in the file.
    EXPECT_EQ(connection->scalarInt(u"PRAGMA foreign_keys"_qs), 1);
    EXPECT_EQ(connection->scalarText(u"PRAGMA journal_mode"_qs), u"wal"_qs);
    EXPECT_EQ(connection->scalarInt(u"PRAGMA synchronous"_qs), 1); // NORMAL
}

TEST(SQLiteConfigure, readOnlyOnlyTurnsOnForeignKeys) {
    const QString path = freshDatabasePath();
    {
        // The writer is deliberately not configured, so the file keeps its rollback journal. The
        // inner scope closes it before the reader opens the file.
        auto writer = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
        writer->execute(u"CREATE TABLE t (a)"_qs); // a rollback-journal file
    }
    auto reader = SQLiteConnection::open(path, SQLiteConnection::Access::readOnly);
    reader->configure();
    // Foreign keys are a connection setting and can be turned on without write access, unlike a
    // switch to WAL, which changes the file.
    EXPECT_EQ(reader->scalarInt(u"PRAGMA foreign_keys"_qs), 1);
    EXPECT_EQ(reader->scalarText(u"PRAGMA journal_mode"_qs), u"delete"_qs); // never asked for WAL
    EXPECT_EQ(reader->scalarInt(u"PRAGMA synchronous"_qs), 2);              // FULL, the default, untouched
}

TEST(SQLiteConfigure, aJournalModeThatCannotBecomeWalFailsWithCode1) {
    // An in-memory database answers "memory" to a request for WAL.
    auto connection = SQLiteConnection::open(u":memory:"_qs, SQLiteConnection::Access::readWrite);
    const SQLiteError error = errorOf([&] { connection->configure(); });
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.message(), u"journal_mode is 'memory' after requesting WAL"_qs);
    EXPECT_EQ(error.context(), u"configuring :memory:"_qs);
    EXPECT_EQ(error.description(),
              u"SQLite error 1 (journal_mode is 'memory' after requesting WAL) while configuring :memory:"_qs);
}

// --- values ---------------------------------------------------------------------------------------------------

TEST(SQLiteValues, everyCaseRoundTrips) {
    auto connection = openScratch();
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    const QByteArray bytes("\x00\x01\xff", 3);
    // The integer is -(2^53 + 1), which a double cannot hold exactly, so a detour through floating
    // point would change it.
    auto insert = connection->prepare(u"INSERT INTO t VALUES (?, ?)"_qs,
                                      {SQLiteValue::integer(-9'007'199'254'740'993), SQLiteValue::real(2.5)});
    // step() tells whether a row is available; a finished INSERT has none, so false means success
    // here.
    EXPECT_FALSE(insert.step());
    // SQLite refuses new bindings on a statement that has been stepped but not reset, so the reset
    // must come before bind().
    insert.reset();
    insert.clearBindings();
    insert.bind({SQLiteValue::text(u"Grüße 👋"_qs), SQLiteValue::blob(bytes)});
    insert.step();
    // Ordering by rowid returns the rows in the order they were inserted, which the checks below
    // rely on.
    SQLiteStatement read(*connection, u"SELECT a, b, typeof(a), typeof(b) FROM t ORDER BY rowid"_qs);
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.int64(0), -9'007'199'254'740'993);
    EXPECT_EQ(read.real(1), 2.5);
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.text(0), u"Grüße 👋"_qs);
    EXPECT_EQ(read.blob(1), bytes);
    EXPECT_EQ(read.text(3), u"blob"_qs);
    EXPECT_FALSE(read.step());
}

TEST(SQLiteValues, anEmptyBlobIsStoredAsZeroLengthAndNullReadsAsAbsent) {
    auto connection = openScratch();
    // SQLite binds NULL when it is given a null data pointer, even with length 0, so an empty blob
    // needs special care to be stored as a blob.
    connection->prepare(u"INSERT INTO t VALUES (?, ?)"_qs, {SQLiteValue::blob({}), SQLiteValue::null()}).step();
    SQLiteStatement read(*connection, u"SELECT a, b, typeof(a), length(a) FROM t"_qs);
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.text(2), u"blob"_qs);
    EXPECT_EQ(read.int64(3), 0);
    // SQLite also hands back a null pointer for a zero-length blob; the reader must look at the
    // column type to tell it from NULL.
    ASSERT_TRUE(read.blob(0).has_value());
    EXPECT_TRUE(read.blob(0)->isEmpty());
    EXPECT_FALSE(read.blob(1).has_value());
    EXPECT_TRUE(read.isNull(1));
    EXPECT_FALSE(read.isNull(0));
    EXPECT_FALSE(read.text(1).has_value());
}

TEST(SQLiteValues, anEmptyTextIsPresent) {
    auto connection = openScratch();
    EXPECT_EQ(connection->scalarText(u"SELECT ''"_qs), u""_qs);
    // NULL gives std::nullopt while '' gives a present, empty string, so callers can tell the two
    // apart.
    EXPECT_EQ(connection->scalarText(u"SELECT NULL"_qs), std::nullopt);
}

TEST(SQLiteValues, equalityComparesCaseAndPayload) {
    EXPECT_EQ(SQLiteValue::integer(1), SQLiteValue::integer(1));
    // The numbers are equal but the kinds differ. The comparison must include the kind, or a
    // column written with the wrong type would pass as correct.
    EXPECT_NE(SQLiteValue::integer(1), SQLiteValue::real(1.0));
    EXPECT_NE(SQLiteValue::text(u""_qs), SQLiteValue::blob({}));
    EXPECT_NE(SQLiteValue::text(u""_qs), SQLiteValue::null());
    // A default-constructed value is NULL, and an absent optional text becomes the same value.
    EXPECT_EQ(SQLiteValue::null(), SQLiteValue());
    EXPECT_EQ(SQLiteValue::optionalText(std::nullopt), SQLiteValue::null());
}

// --- scalars --------------------------------------------------------------------------------------------------

struct ScalarCase {
    const char* name;
    QString sql;
    // std::nullopt stands both for no row and for a NULL in the first row.
    std::optional<qint64> value;
};
std::ostream& operator<<(std::ostream& out, const ScalarCase& c) {
    return out << c.name;
}

class ScalarInt : public testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarInt, givesColumnZeroOfTheFirstRowOrNothing) {
    auto connection = openScratch();
    // One row has NULL in b and the other 0, so absence and zero can be asked for from the same
    // column.
    connection->execute(u"INSERT INTO t VALUES (5, NULL), (6, 0)"_qs);
    EXPECT_EQ(connection->scalarInt(GetParam().sql), GetParam().value);
}

// Ordered by a, the first row is (5, NULL): reading a gives 5 and reading b gives nothing, without
// moving on to the 0 in the second row. MAX over no rows still returns one row holding NULL, so it
// ends up absent by a different route than the query that finds no row.
INSTANTIATE_TEST_SUITE_P(Cases, ScalarInt,
                         testing::Values(ScalarCase{"firstRow", u"SELECT a FROM t ORDER BY a"_qs, 5},
                                         ScalarCase{"noRowIsAbsent", u"SELECT a FROM t WHERE a > 10"_qs, std::nullopt},
                                         ScalarCase{"nullIsAbsent", u"SELECT b FROM t ORDER BY a"_qs, std::nullopt},
                                         ScalarCase{"zeroIsZero", u"SELECT b FROM t WHERE a = 6"_qs, 0},
                                         ScalarCase{"aggregateOfNothingIsAbsent", u"SELECT MAX(a) FROM t WHERE 0"_qs,
                                                    std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SQLiteTexts, skipsNullRowsAndBindsArguments) {
    auto connection = openScratch();
    connection->execute(u"INSERT INTO t VALUES ('x', 1), (NULL, 1), ('y', 1), ('z', 2)"_qs);
    // Three rows have b = 1, but the one with NULL is left out instead of becoming an empty
    // string, and 'z' is excluded by the bound argument.
    EXPECT_EQ(connection->texts(u"SELECT a FROM t WHERE b = ? ORDER BY rowid"_qs, {SQLiteValue::integer(1)}),
              (QStringList{u"x"_qs, u"y"_qs}));
}

TEST(SQLiteChanges, countsTheRowsOfTheLastWrite) {
    auto connection = openScratch();
    connection->execute(u"INSERT INTO t VALUES (1, 1), (2, 1), (3, 2)"_qs);
    connection->prepare(u"UPDATE t SET a = 0 WHERE b = ?"_qs, {SQLiteValue::integer(1)}).step();
    EXPECT_EQ(connection->changes(), 2);
    connection->prepare(u"UPDATE t SET a = 0 WHERE b = ?"_qs, {SQLiteValue::integer(9)}).step();
    // An UPDATE that matches nothing still counts as the last write, so the earlier 2 must not
    // linger.
    EXPECT_EQ(connection->changes(), 0);
}

TEST(SQLiteLifetime, aStatementKeepsItsConnectionOpen) {
    auto connection = openScratch();
    connection->execute(u"INSERT INTO t VALUES (1, 2)"_qs);
    // The statement is built from a plain reference, yet it has to share ownership of the
    // connection, since SQLite needs the database open for as long as the statement is used.
    SQLiteStatement statement(*connection, u"SELECT a FROM t"_qs);
    std::weak_ptr<SQLiteConnection> weak = connection;
    connection.reset();
    // The test's own pointer is gone, so only the statement can be keeping the connection alive;
    // the step that follows shows it still works.
    ASSERT_FALSE(weak.expired());
    ASSERT_TRUE(statement.step());
    EXPECT_EQ(statement.int64(0), 1);
    { SQLiteStatement gone = std::move(statement); }
    // The statement was moved into a local that ended with its block. The connection goes with it,
    // which also proves that the moved-from statement kept no share.
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace tolvan
