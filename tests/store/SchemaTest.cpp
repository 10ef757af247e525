/*
 * Runs the schema migrations against real SQLite files and checks what they leave behind: version,
 * tables, rows and error texts. Tests of older files first build one by running a prefix of the
 * real migration list, fill it with rows through raw SQL, close it, then reopen it and migrate the
 * rest. Rows are compared as text snapshots taken before and after. Other tests feed hand-written
 * migration lists to the same functions, to show where a bad list or a failing step stops. The
 * last part tries single statements against the finished schema and compares SQLite's own refusal
 * text.
 */
#include "store/Schema.h"
#include "store/MigrationError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteError.h"
#include "store/SQLiteStatement.h"
#include "support/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <sqlite3.h>

namespace tolvan {
namespace {

// Kept in version order, so the name at index i belongs to version i + 1. The tests below lean on
// that: allNames.mid(5) is what a version 5 file still has to run, versions 6 to 11.
const QStringList allNames{u"initial"_qs,
                           u"add_last_seen_file_count"_qs,
                           u"add_finder_tag"_qs,
                           u"add_tag_color"_qs,
                           u"add_title_and_goal"_qs,
                           u"widen_priority"_qs,
                           u"repair_child_references"_qs,
                           u"add_focus_target_and_mood"_qs,
                           u"add_links"_qs,
                           u"add_archived_at"_qs,
                           u"add_task_statuses"_qs};

// Takes the first `version` entries by position, which equals "up to that version" only because
// versions run 1, 2, 3 without gaps. The argument must lie between 0 and the length of the list,
// or the end iterator runs past it.
std::vector<Migration> migrationsUpTo(int version) {
    const auto& all = Schema::migrations();
    return std::vector<Migration>(all.begin(), all.begin() + version);
}

// Opens and configures in the order start-up uses, so that a fixture is written under the same
// settings as the file the test later migrates.
std::shared_ptr<SQLiteConnection> openConfigured(const QString& path) {
    auto connection = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
    connection->configure();
    return connection;
}

// A file as an earlier build left it: configured, and migrated up to the given version.
std::shared_ptr<SQLiteConnection> fixtureAt(const QString& path, int version) {
    // The returned connection keeps the file open. Callers drop it, by reset() or by leaving a
    // scope, before they reopen the path as a later start would.
    auto connection = openConfigured(path);
    Schema::migrate(*connection, migrationsUpTo(version));
    EXPECT_EQ(connection->scalarInt(u"PRAGMA user_version"_qs), version);
    return connection;
}

// Reads the main database file only. Pages still waiting in the -wal file are not seen, so call
// this after the connections to the path are closed, when SQLite has copied them back.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Hands back the MigrationError that the body throws, so that a test can look at its kind and
// text. An exception of another type passes through and fails the test by itself.
MigrationError migrationErrorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const MigrationError& e) {
        return e;
    }
    // FAIL() returns void and can't be used in a function with a result, so the failure is
    // recorded here and a filler error with -1, -1 is returned. The caller's own comparisons then
    // fail as well.
    ADD_FAILURE() << "no MigrationError";
    return MigrationError::migrationsOutOfOrder(-1, -1);
}

// --- the list -------------------------------------------------------------------------------------------------

TEST(SchemaList, elevenNamedMigrationsFromOneUp) {
    QStringList names;
    int expected = 1;
    for (const Migration& m : Schema::migrations()) {
        // Stricter than validate(), which asks for rising versions only: here the numbers must
        // also be free of gaps, because migrationsUpTo() turns a version into a position.
        EXPECT_EQ(m.version, expected++);
        names << m.name;
    }
    EXPECT_EQ(names, allNames);
    EXPECT_EQ(Schema::currentVersion, 11);
    EXPECT_NO_THROW(Schema::validate());
}

// One faulty list, given as versions alone, with the exact text the error must carry.
struct OrderCase {
    const char* name;
    std::vector<int> versions;
    QString description;
};
// GoogleTest prints a parameter through this operator; without it a failing case would show up as
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
    return out << c.name;
}
class SchemaValidate : public testing::TestWithParam<OrderCase> {};

// The SQL in each entry is valid, so the version numbers are the sole reason for a refusal.
TEST_P(SchemaValidate, refusesAListThatIsNotStrictlyIncreasing) {
    std::vector<Migration> list;
    for (int v : GetParam().versions)
        list.push_back(Migration{v, u"m"_qs, u"SELECT 1"_qs});
    const MigrationError error = migrationErrorOf([&] { Schema::validate(list); });
    EXPECT_EQ(error.kind(), MigrationError::Kind::migrationsOutOfOrder);
    EXPECT_EQ(error.description(), GetParam().description);
}

// The messages show a walk that compares each version with the one before and starts from 0. For
// 1, 3, 2 the first two pass and the third gives "3 then 2". For 0, 1 the first entry already
// fails as "0 then 0", so zero and negative versions need no rule of their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaValidate,
    testing::Values(OrderCase{"repeated", {1, 2, 2}, u"Schema.migrations is not strictly increasing: 2 then 2"_qs},
                    OrderCase{"falling", {1, 3, 2}, u"Schema.migrations is not strictly increasing: 3 then 2"_qs},
                    OrderCase{"startsAtZero", {0, 1}, u"Schema.migrations is not strictly increasing: 0 then 0"_qs},
                    OrderCase{"negative", {-4}, u"Schema.migrations is not strictly increasing: 0 then -4"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SchemaValidate, aBrokenListStopsMigrationBeforeTheFileIsTouched) {
    const QString path = test::freshDatabasePath();
    auto connection = openConfigured(path);
    // The first entry is fine on its own. If the list were checked step by step, table a would
    // exist by the time the second version 1 was noticed, and the count of 0 below would fail.
    const std::vector<Migration> broken{{1, u"a"_qs, u"CREATE TABLE a (x)"_qs}, {1, u"b"_qs, u"CREATE TABLE b (x)"_qs}};
    EXPECT_THROW(Schema::migrate(*connection, broken), MigrationError);
    EXPECT_EQ(connection->scalarInt(u"SELECT COUNT(*) FROM sqlite_master"_qs), 0);
}

// --- a new file -----------------------------------------------------------------------------------------------

TEST(SchemaMigrate, aNewFileReachesVersion11WithTheWholeLayout) {
    auto connection = openConfigured(test::freshDatabasePath());
    const MigrationOutcome outcome = Schema::migrate(*connection);
    // The outcome holds the version found, the version reached and the names of the steps run. A
    // file that has just been created reports user_version 0, so the whole list is applied.
    EXPECT_EQ(outcome, (MigrationOutcome{0, 11, allNames}));
    EXPECT_EQ(connection->scalarInt(u"PRAGMA user_version"_qs), 11);
    EXPECT_EQ(connection->scalarText(u"PRAGMA journal_mode"_qs), u"wal"_qs);
    EXPECT_EQ(connection->scalarInt(u"PRAGMA foreign_keys"_qs), 1);

    // No filter on the names: a helper table that a migration forgot to drop would appear in this
    // list and fail the comparison.
    EXPECT_EQ(connection->texts(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_qs),
              (QStringList{u"card_links"_qs, u"card_tags"_qs, u"cards"_qs, u"checklist_items"_qs, u"links"_qs,
                           u"projects"_qs, u"tags"_qs, u"task_statuses"_qs, u"time_sessions"_qs}));
    const auto columns = [&](const QString& table) {
        return connection->texts(u"SELECT name FROM pragma_table_info(?) ORDER BY cid"_qs, {SQLiteValue::text(table)});
    };
    // The order counts, not just the set of names, because an INSERT without a column list fills
    // columns by position. Columns added by later migrations stand at the end, as archived_at does
    // here.
    EXPECT_EQ(columns(u"cards"_qs),
              (QStringList{u"id"_qs, u"bookmark"_qs, u"display_path"_qs, u"display_name"_qs, u"status"_qs,
                           u"priority"_qs, u"project_id"_qs, u"deadline"_qs, u"sort_order"_qs, u"is_missing"_qs,
                           u"created_at"_qs, u"status_changed_at"_qs, u"last_seen_file_count"_qs, u"finder_tag"_qs,
                           u"title"_qs, u"goal"_qs, u"archived_at"_qs}));
    EXPECT_EQ(columns(u"projects"_qs), (QStringList{u"id"_qs, u"name"_qs, u"color"_qs}));
    EXPECT_EQ(columns(u"tags"_qs), (QStringList{u"id"_qs, u"name"_qs, u"color"_qs}));
    EXPECT_EQ(columns(u"card_tags"_qs), (QStringList{u"card_id"_qs, u"tag_id"_qs}));
    EXPECT_EQ(columns(u"checklist_items"_qs), (QStringList{u"id"_qs, u"card_id"_qs, u"bookmark"_qs, u"display_name"_qs,
                                                           u"is_done"_qs, u"is_missing"_qs, u"sort_order"_qs}));
    EXPECT_EQ(columns(u"time_sessions"_qs),
              (QStringList{u"id"_qs, u"card_id"_qs, u"started_at"_qs, u"ended_at"_qs, u"source"_qs, u"confidence"_qs,
                           u"note"_qs, u"target_seconds"_qs, u"mood"_qs}));
    EXPECT_EQ(columns(u"links"_qs), (QStringList{u"id"_qs, u"label"_qs, u"url"_qs, u"notes"_qs}));
    EXPECT_EQ(columns(u"card_links"_qs), (QStringList{u"card_id"_qs, u"link_id"_qs}));
    EXPECT_EQ(columns(u"task_statuses"_qs), (QStringList{u"id"_qs, u"card_id"_qs, u"bookmark"_qs, u"status"_qs}));

    // SQLite makes indexes of its own for PRIMARY KEY and UNIQUE constraints and stores them with
    // a NULL sql. Leaving those out keeps the list to the indexes that a migration created by
    // name.
    EXPECT_EQ(
        connection->texts(u"SELECT name || ' ON ' || tbl_name FROM sqlite_master "
                          u"WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"_qs),
        (QStringList{u"idx_card_links_link ON card_links"_qs, u"idx_card_tags_tag ON card_tags"_qs,
                     u"idx_cards_deadline ON cards"_qs, u"idx_cards_project ON cards"_qs,
                     u"idx_cards_status_changed ON cards"_qs, u"idx_cards_status_sort ON cards"_qs,
                     u"idx_checklist_items_card ON checklist_items"_qs, u"idx_task_statuses_card ON task_statuses"_qs,
                     u"idx_time_sessions_card ON time_sessions"_qs, u"idx_time_sessions_started ON time_sessions"_qs}));
    // Every foreign key points at a table that exists.
    EXPECT_EQ(connection->scalarInt(u"SELECT COUNT(*) FROM pragma_foreign_key_check"_qs), 0);
    // Renaming a parent table can make SQLite rewrite the parent's name inside its child tables.
    // This catches a rebuild that left card_tags pointing at some interim name.
    EXPECT_EQ(connection->texts(u"SELECT DISTINCT \"table\" FROM pragma_foreign_key_list('card_tags') ORDER BY 1"_qs),
              (QStringList{u"cards"_qs, u"tags"_qs}));
}

TEST(SchemaMigrate, aFileAtVersion11RunsNothing) {
    const QString path = test::freshDatabasePath();
    fixtureAt(path, 11).reset();
    auto connection = openConfigured(path);
    // The third field is the list of applied steps, and it must be empty: equal versions alone
    // would not show that nothing ran again.
    EXPECT_EQ(Schema::migrate(*connection), (MigrationOutcome{11, 11, {}}));
}

// --- files this build must not change ------------------------------------------------------------------------

TEST(SchemaMigrate, aNewerFileIsRefusedAndLeftByteForByteUnchanged) {
    const QString path = test::freshDatabasePath();
    {
        auto writer = fixtureAt(path, 11);
        // Version 12 is one above the newest this build knows, the smallest step that must be
        // refused. The extra table gives the file content that this build has no migration for.
        writer->execute(u"CREATE TABLE future (x); INSERT INTO future VALUES ('from a newer build');"
                        u"PRAGMA user_version = 12"_qs);
    }
    // Taken after the writer's scope has ended. While the writer was open, its last changes could
    // still sit in the -wal file and would be missing from this copy.
    const QByteArray before = bytesOf(path);
    {
        // What start-up does: open, configure, migrate.
        auto connection = openConfigured(path);
        const MigrationError error = migrationErrorOf([&] { Schema::migrate(*connection); });
        EXPECT_EQ(error.kind(), MigrationError::Kind::databaseIsNewerThanApp);
        EXPECT_EQ(error.description(), u"This database is at schema version 12 but this build only understands "
                                       u"version 11. It was written by a newer version of Tolvan."_qs);
    }
    // Compared once the refused connection is closed too, so a write that reached the main file
    // only on closing would also be noticed. The fixture is already in WAL mode, so configuring it
    // again has no header change to make.
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(QFile::exists(path + u"-wal"_qs));
}

TEST(SchemaMigrate, aFileThatIsNoDatabaseFailsWithSQLitesWordsAndIsLeftAlone) {
    const QString path = test::freshDatabasePath();
    // 36 bytes repeated 200 times makes 7200 bytes, well past the 100-byte header by which SQLite
    // recognises its files. The text is therefore judged by its content and not by being short.
    const QByteArray text = QByteArray("These are my notes, not a database.\n").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    try {
        auto connection = openConfigured(path);
        Schema::migrate(*connection);
        FAIL() << "opened a text file as a database";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code(), 26);
        EXPECT_EQ(e.description(),
                  u"SQLite error 26 (file is not a database) while preparing PRAGMA journal_mode = WAL"_qs);
    }
    EXPECT_EQ(bytesOf(path), text);
}

// --- earlier files with data ----------------------------------------------------------------------------------

// Inserts the same small board into a file at version 5 (or later, as long as only version-5 columns are named).
void insertBoard(SQLiteConnection& c) {
    // C1 fills every optional column and C2 leaves them NULL, with an empty bookmark and a
    // negative sort order, so a rebuild that mixes up NULL, empty and zero is caught. S2 has no
    // end. The time_sessions rows come without a column list and hold seven values, so a file
    // whose table already has target_seconds and mood would refuse them. The tags name their
    // columns, which lets the colour take its default.
    c.execute(uR"(
        INSERT INTO projects VALUES ('P1', 'Launch', '#2A78D6');
        INSERT INTO tags (id, name) VALUES ('T1', 'urgent'), ('T2', 'client');
        INSERT INTO cards (id, bookmark, display_path, display_name, status, priority, project_id, deadline,
                           sort_order, is_missing, created_at, status_changed_at, last_seen_file_count, finder_tag,
                           title, goal)
          VALUES ('C1', x'0102', '/w/Alpha', 'Alpha', 'in_progress', 'now', 'P1', 1700100000, 1.5, 0, 1700000000,
                  1700000100, 12, 'Tolvan: In Progress', 'Alpha title', 'Ship alpha'),
                 ('C2', x'', '/w/Beta', 'Beta', 'complete', 'later', NULL, NULL, -3.0, 1, 1700000200, 1700000300,
                  NULL, NULL, NULL, NULL);
        INSERT INTO card_tags VALUES ('C1', 'T1'), ('C1', 'T2'), ('C2', 'T2');
        INSERT INTO checklist_items VALUES ('K1', 'C1', x'aa', 'plan.md', 1, 0, 1.0),
                                           ('K2', 'C1', x'bb', 'notes.txt', 0, 1, 2.0),
                                           ('K3', 'C2', x'cc', 'report.pdf', 0, 0, 1.0);
        INSERT INTO time_sessions VALUES ('S1', 'C1', 1700000000, 1700001500, 'manual', 1.0, 'first'),
                                         ('S2', 'C1', 1700002000, NULL, 'auto', 0.5, NULL),
                                         ('S3', 'C2', 1700003000, 1700003600, 'manual', 1.0, NULL);
    )"_qs);
}

// Child rows whose card (or tag) does not exist, as a file written with foreign keys off may hold.
void insertOrphans(SQLiteConnection& c) {
    c.execute(u"PRAGMA foreign_keys = OFF"_qs);
    // Needs the rows of insertBoard(). Each card_tags row is broken on one side only: GONE has a
    // real tag, and C2 has a tag that doesn't exist. A repair that looks at cards alone would keep
    // the second one.
    c.execute(uR"(
        INSERT INTO card_tags VALUES ('GONE', 'T1'), ('C2', 'NO-TAG');
        INSERT INTO checklist_items VALUES ('K9', 'GONE', x'dd', 'lost.md', 0, 0, 1.0);
        INSERT INTO time_sessions (id, card_id, started_at, ended_at, source, confidence, note)
          VALUES ('S9', 'GONE', 1690000000, 1690000600, 'manual', 1.0, 'lost');
    )"_qs);
    // Switching enforcement back on doesn't check rows that are already there, so the orphans stay
    // in the file until a migration deals with them.
    c.execute(u"PRAGMA foreign_keys = ON"_qs);
}

QStringList rows(SQLiteConnection& c, const QString& select) {
    return c.texts(select);
}

// Each card becomes one string. Joining with a NULL gives NULL in SQLite and would blank the whole
// row, hence ifnull with '-'. C2 thus shows nothing between the bars for its empty bookmark but
// '-' for its missing deadline. Only columns known at version 5 are read, so the same query works
// before and after migrating.
const QString cardRows = uR"(SELECT id || '|' || hex(bookmark) || '|' || display_path || '|' || display_name || '|' ||
    status || '|' || priority || '|' || ifnull(project_id, '-') || '|' || ifnull(deadline, '-') || '|' ||
    sort_order || '|' || is_missing || '|' || created_at || '|' || status_changed_at || '|' ||
    ifnull(last_seen_file_count, '-') || '|' || ifnull(finder_tag, '-') || '|' || ifnull(title, '-') || '|' ||
    ifnull(goal, '-') FROM cards ORDER BY id)"_qs;
const QString tagRows = u"SELECT card_id || '|' || tag_id FROM card_tags ORDER BY 1"_qs;
const QString keyFileRows = u"SELECT id || '|' || card_id || '|' || hex(bookmark) || '|' || display_name || '|' || "
                            u"is_done || '|' || is_missing || '|' || sort_order FROM checklist_items ORDER BY id"_qs;
// Leaves out target_seconds and mood, which a version 5 file doesn't have. The test checks those
// two separately after the migration.
const QString sessionRows = u"SELECT id || '|' || card_id || '|' || started_at || '|' || ifnull(ended_at, '-') || "
                            u"'|' || source || '|' || confidence || '|' || ifnull(note, '-') FROM time_sessions "
                            u"ORDER BY id"_qs;

TEST(SchemaMigrate, aVersion5FileKeepsEveryRowAndLeavesOutOrphans) {
    const QString path = test::freshDatabasePath();
    QStringList cardsBefore, tagsBefore, keyFilesBefore, sessionsBefore;
    {
        auto old = fixtureAt(path, 5);
        insertBoard(*old);
        // The snapshots are taken before the orphans go in. Equality after the migration therefore
        // says two things: each good row survived, and no orphan did.
        cardsBefore = rows(*old, cardRows);
        tagsBefore = rows(*old, tagRows);
        keyFilesBefore = rows(*old, keyFileRows);
        sessionsBefore = rows(*old, sessionRows);
        insertOrphans(*old);
    }
    // Guards the comparisons below, since two empty lists would also be equal.
    ASSERT_EQ(cardsBefore.size(), 2);
    auto connection = openConfigured(path);
    const MigrationOutcome outcome = Schema::migrate(*connection);
    EXPECT_EQ(outcome, (MigrationOutcome{5, 11, allNames.mid(5)}));

    EXPECT_EQ(rows(*connection, cardRows), cardsBefore);
    EXPECT_EQ(rows(*connection, tagRows), tagsBefore);
    EXPECT_EQ(rows(*connection, keyFileRows), keyFilesBefore);
    EXPECT_EQ(rows(*connection, sessionRows), sessionsBefore);
    EXPECT_EQ(connection->scalarInt(u"SELECT COUNT(*) FROM pragma_foreign_key_check"_qs), 0);
    // An underscore matches any character in LIKE, so it is escaped; otherwise every name with v
    // as its second letter would match. The doubled backslashes are C++ spelling for a single one.
    EXPECT_EQ(connection->texts(u"SELECT name FROM sqlite_master WHERE name LIKE '\\_v%' ESCAPE '\\'"_qs),
              QStringList());
    // The new columns start empty.
    EXPECT_EQ(connection->scalarInt(u"SELECT COUNT(*) FROM time_sessions WHERE target_seconds IS NOT NULL "
                                    u"OR mood IS NOT NULL"_qs),
              0);
    EXPECT_EQ(connection->scalarInt(u"SELECT COUNT(*) FROM cards WHERE archived_at IS NOT NULL"_qs), 0);

    // The widened priorities are accepted now, and the rebuilt tables still cascade.
    connection->execute(u"UPDATE cards SET priority = 'today' WHERE id = 'C1';"
                        u"UPDATE cards SET priority = 'this_week' WHERE id = 'C2'"_qs);
    // C1 held tags T1 and T2, three quarters of nothing else: only C2's link to T2 may remain. The
    // rows vanish only if the rebuilt child tables kept both their reference to cards and its
    // cascade.
    connection->execute(u"DELETE FROM cards WHERE id = 'C1'"_qs);
    EXPECT_EQ(rows(*connection, tagRows), QStringList{u"C2|T2"_qs});
    EXPECT_EQ(connection->scalarInt(u"SELECT COUNT(*) FROM checklist_items WHERE card_id = 'C1'"_qs), 0);
    EXPECT_EQ(connection->scalarInt(u"SELECT COUNT(*) FROM time_sessions WHERE card_id = 'C1'"_qs), 0);
    connection->execute(u"DELETE FROM projects WHERE id = 'P1'"_qs);
    // Tests the other side of card_tags. C2 still exists, so its last link can go only through the
    // cascade from tags.
    connection->execute(u"DELETE FROM tags WHERE id = 'T2'"_qs);
    EXPECT_EQ(rows(*connection, tagRows), QStringList());
}

// The counterpart of the test above: the repair step also has to run cleanly when it finds nothing
// to leave out.
TEST(SchemaMigrate, aVersion5FileWithoutOrphansNeedsNoRepair) {
    const QString path = test::freshDatabasePath();
    QStringList sessionsBefore;
    {
        auto old = fixtureAt(path, 5);
        insertBoard(*old);
        sessionsBefore = rows(*old, sessionRows);
    }
    auto connection = openConfigured(path);
    EXPECT_EQ(Schema::migrate(*connection).toVersion, 11);
    EXPECT_EQ(rows(*connection, sessionRows), sessionsBefore);
}

TEST(SchemaMigrate, orphansWrittenAfterVersion6DoNotBlockTheRepair) {
    const QString path = test::freshDatabasePath();
    QStringList tagsBefore, keyFilesBefore, sessionsBefore;
    {
        // This file has already been through step 6, so nothing that step does can help with
        // orphans written later. The steps from 7 on have to cope with them, and mid(6) expects
        // exactly those five names.
        auto old = fixtureAt(path, 6);
        insertBoard(*old);
        tagsBefore = rows(*old, tagRows);
        keyFilesBefore = rows(*old, keyFileRows);
        sessionsBefore = rows(*old, sessionRows);
        insertOrphans(*old);
    }
    auto connection = openConfigured(path);
    EXPECT_EQ(Schema::migrate(*connection), (MigrationOutcome{6, 11, allNames.mid(6)}));
    EXPECT_EQ(rows(*connection, tagRows), tagsBefore);
    EXPECT_EQ(rows(*connection, keyFileRows), keyFilesBefore);
    EXPECT_EQ(rows(*connection, sessionRows), sessionsBefore);
}

TEST(SchemaMigrate, tagsOfAVersion3FileGetPaletteColoursByRowid) {
    const QString path = test::freshDatabasePath();
    {
        auto old = fixtureAt(path, 3);
        // The rowid is given outright because the colour is derived from it. Nine rows take the
        // eight colours round once and show the first repeat.
        for (int i = 1; i <= 9; ++i)
            old->prepare(u"INSERT INTO tags (rowid, id, name) VALUES (?, ?, ?)"_qs,
                         {SQLiteValue::integer(i), SQLiteValue::text(QString::number(i)),
                          SQLiteValue::text(u"tag "_qs + QString::number(i))})
                .step();
        // The gap from 10 to 15 tells rowid from position. This is the tenth row, and counting
        // rows would give it the colour of rowid 2, but the expected colour is that of rowid 8.
        old->execute(u"INSERT INTO tags (rowid, id, name) VALUES (16, 'sixteen', 'sixteen')"_qs);
    }
    auto connection = openConfigured(path);
    Schema::migrate(*connection);
    // The colour follows the rowid modulo 8: 1 and 9 both leave 1 and share #EB6834, while 8 and
    // 16 leave 0 and share #2A78D6.
    EXPECT_EQ(connection->texts(u"SELECT rowid || ' ' || color FROM tags ORDER BY rowid"_qs),
              (QStringList{u"1 #EB6834"_qs, u"2 #1BAF7A"_qs, u"3 #EDA100"_qs, u"4 #E87BA4"_qs, u"5 #008300"_qs,
                           u"6 #4A3AA7"_qs, u"7 #E34948"_qs, u"8 #2A78D6"_qs, u"9 #EB6834"_qs, u"16 #2A78D6"_qs}));
    // A tag added after the migration gets the column's default, a grey outside the eight colours
    // above, whatever its rowid is.
    connection->execute(u"INSERT INTO tags (id, name) VALUES ('new', 'new')"_qs);
    EXPECT_EQ(connection->scalarText(u"SELECT color FROM tags WHERE id = 'new'"_qs), u"#8E8E93"_qs);
}

TEST(SchemaMigrate, stepsAnotherProcessRanMeanwhileAreSkipped) {
    const QString path = test::freshDatabasePath();
    fixtureAt(path, 5).reset();
    auto connection = openConfigured(path);
    bool raced = false;
    // The callback runs before a step, at a moment when this connection can't be holding the write
    // lock: the second connection has to write the same file from inside it.
    const MigrationOutcome outcome = Schema::migrate(*connection, Schema::migrations(), [&](const Migration& next) {
        // Acts once, just before step 6. The flag also lets the test prove afterwards that the
        // race took place.
        if (raced || next.version != 6)
            return;
        raced = true;
        // Another process takes the file to version 8 after we read version 5.
        auto other = openConfigured(path);
        EXPECT_EQ(Schema::migrate(*other, migrationsUpTo(8)).applied,
                  (QStringList{u"widen_priority"_qs, u"repair_child_references"_qs, u"add_focus_target_and_mood"_qs}));
    });
    EXPECT_TRUE(raced);
    // The starting version stays 5, as first read, though steps 6 to 8 were run elsewhere. They
    // are missing from the applied list, so the version must be read again before a step is run;
    // repeating step 6 on a version 8 file would be wrong.
    EXPECT_EQ(outcome, (MigrationOutcome{5, 11, {u"add_links"_qs, u"add_archived_at"_qs, u"add_task_statuses"_qs}}));
}

// SQLite calls no busy handler for some locks; a connection without a busy time-out stands in for one here. The
// write lock another process holds for a moment is waited for, and the migration goes on.
TEST(SchemaMigrate, aStepRefusedBusyWaitsForTheOtherWriterAndGoesOn) {
    const QString path = test::freshDatabasePath();
    auto connection = openConfigured(path);
    // With a time-out of 0 SQLite reports a busy lock at once, so any waiting seen below is done
    // by the migration code. This has to follow openConfigured(), or configuring could set a
    // time-out again.
    sqlite3_busy_timeout(connection->handle(), 0);
    auto other = openConfigured(path);
    // IMMEDIATE takes the write lock now, before the thread starts, so the migration is sure to
    // meet it. A plain BEGIN would take no lock until the first statement.
    other->execute(u"BEGIN IMMEDIATE"_qs);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->execute(u"COMMIT"_qs);
    });
    const auto started = std::chrono::steady_clock::now();
    std::optional<MigrationOutcome> outcome;
    // The error is caught so that join() is reached in every case. Destroying a thread that is
    // still joinable ends the whole test program.
    try {
        outcome = Schema::migrate(*connection);
    } catch (const SQLiteError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    writer.join();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->toVersion, 11);
    // The lock is held for 300 ms, but the clock starts a little after the thread does. The bound
    // of 250 ms allows for that and still rules out a migration that didn't wait.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    // Autocommit is 1 only outside a transaction, so this shows that the refused attempt left none
    // open.
    EXPECT_EQ(sqlite3_get_autocommit(connection->handle()), 1);
}

TEST(SchemaMigrate, aFailingMigrationIsRolledBackAndEarlierOnesStay) {
    const QString path = test::freshDatabasePath();
    auto connection = openConfigured(path);
    // Step 2 creates its table before it fails. Table two may be absent afterwards only if the
    // whole step ran in one transaction that was rolled back. Step 3 shows that nothing runs after
    // a failure.
    const std::vector<Migration> list{
        {1, u"one"_qs, u"CREATE TABLE one (x);"_qs},
        {2, u"two"_qs, u"CREATE TABLE two (x);\nINSERT INTO nowhere VALUES (1);"_qs},
        {3, u"three"_qs, u"CREATE TABLE three (x);"_qs},
    };
    try {
        Schema::migrate(*connection, list);
        FAIL() << "no error";
    } catch (const SQLiteError& e) {
        // The line break in the SQL of step 2 appears as a space in the description, which keeps
        // the error on one line.
        EXPECT_EQ(e.description(), u"SQLite error 1 (no such table: nowhere) while executing CREATE TABLE two (x); "
                                   u"INSERT INTO nowhere VALUES (1);"_qs);
    }
    // The version is 1, not 0 and not 2: each step commits its tables together with its own
    // number, so a later start can resume at step 2.
    EXPECT_EQ(connection->scalarInt(u"PRAGMA user_version"_qs), 1);
    EXPECT_EQ(connection->texts(u"SELECT name FROM sqlite_master ORDER BY name"_qs), QStringList{u"one"_qs});
    EXPECT_EQ(sqlite3_get_autocommit(connection->handle()), 1);
}

// --- checks of the final schema -------------------------------------------------------------------------------

struct CheckCase {
    // Becomes part of the test's name through the generator at the end, so it may hold only
    // letters, digits and underscores.
    const char* name;
    QString sql;
    QString message; // empty: accepted
};
std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
    return out << c.name;
}
class SchemaChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(SchemaChecks, refuseWhatTheBoardCannotHold) {
    // Each case gets a new file, so a row accepted in one case can't change the result of another.
    auto connection = openConfigured(test::freshDatabasePath());
    Schema::migrate(*connection);
    // The one card that the cases refer to. Its status is 'waiting' on purpose: archiving it as it
    // stands must fail, while the case that also sets 'complete' must pass.
    connection->execute(u"INSERT INTO cards (id, bookmark, display_path, display_name, status, priority, "
                        u"sort_order, created_at, status_changed_at) VALUES ('C', x'', '/p', 'p', 'waiting', 'now', "
                        u"1, 0, 0)"_qs);
    try {
        connection->execute(GetParam().sql);
        // Reached only when SQLite accepted the statement, which is right just for cases with an
        // empty message. A refusal of such a case is caught too, since its text differs from the
        // empty one below.
        EXPECT_TRUE(GetParam().message.isEmpty()) << "accepted";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.message(), GetParam().message);
    }
}

// One character over the limit of 2000; the case beside it uses exactly 2000, so the pair pins the
// bound as inclusive.
const QString longNotes = QString(2001, u'n');

// SQLite quotes an unnamed CHECK as it was written in the schema, including the line break and
// indent in the mood rule, so even reformatting a migration changes these texts. The blank label
// mixes space, tab, line feed and carriage return because trim() without a second argument strips
// spaces alone. An end of 9 against a start of 10 is the smallest reversed pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaChecks,
    testing::Values(
        CheckCase{"archivedWhileNotComplete", u"UPDATE cards SET archived_at = 5"_qs,
                  u"CHECK constraint failed: archived_at IS NULL OR status = 'complete'"_qs},
        CheckCase{"archivedWhenComplete", u"UPDATE cards SET status = 'complete', archived_at = 5"_qs, {}},
        CheckCase{"blankLinkLabel", u"INSERT INTO links VALUES ('L', ' \t' || char(10, 13), 'https://a', NULL)"_qs,
                  u"CHECK constraint failed: length(trim(label, char(32, 9, 10, 13))) > 0"_qs},
        CheckCase{"blankLinkUrl", u"INSERT INTO links VALUES ('L', 'a', '   ', NULL)"_qs,
                  u"CHECK constraint failed: length(trim(url, char(32, 9, 10, 13))) > 0"_qs},
        CheckCase{"notesTooLong", u"INSERT INTO links VALUES ('L', 'a', 'https://a', '"_qs + longNotes + u"')"_qs,
                  u"CHECK constraint failed: notes IS NULL OR length(notes) <= 2000"_qs},
        CheckCase{"notesAtTheLimit",
                  u"INSERT INTO links VALUES ('L', 'a', 'https://a', '"_qs + QString(2000, u'n') + u"')"_qs,
                  {}},
        CheckCase{"unknownMood",
                  u"INSERT INTO time_sessions (id, card_id, started_at, source, mood) VALUES ('S', 'C', 0, 'manual', "
                  u"'Deep')"_qs,
                  u"CHECK constraint failed: mood IS NULL OR mood IN\n    ('deep', 'focused', 'ok', 'scattered', "
                  u"'interrupted')"_qs},
        CheckCase{"zeroTarget",
                  u"INSERT INTO time_sessions (id, card_id, started_at, source, target_seconds) VALUES ('S', 'C', 0, "
                  u"'manual', 0)"_qs,
                  u"CHECK constraint failed: target_seconds IS NULL OR target_seconds > 0"_qs},
        CheckCase{"endBeforeStart",
                  u"INSERT INTO time_sessions (id, card_id, started_at, ended_at, source) VALUES ('S', 'C', 10, 9, "
                  u"'auto')"_qs,
                  u"CHECK constraint failed: ended_at IS NULL OR ended_at >= started_at"_qs},
        CheckCase{"twoOpenSessionsAllowed",
                  u"INSERT INTO time_sessions (id, card_id, started_at, source) VALUES ('S1', 'C', 0, 'auto'), "
                  u"('S2', 'C', 0, 'manual')"_qs,
                  {}},
        CheckCase{"sessionOfNoCard",
                  u"INSERT INTO time_sessions (id, card_id, started_at, source) VALUES ('S', 'X', 0, 'auto')"_qs,
                  u"FOREIGN KEY constraint failed"_qs},
        CheckCase{"taskStatusCheck", u"INSERT INTO task_statuses VALUES ('TS', 'C', x'', 'done')"_qs,
                  u"CHECK constraint failed: status IN ('not_started', 'in_progress', 'waiting', 'complete')"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvan
