/*
 * Holds the SQL that creates and alters the tables, and runs the steps a database has not had yet.
 * migrate() checks the list, reads the stored version, refuses a newer file and hands each pending
 * migration to applyOne(), which runs its statements and stores its version in one transaction.
 * That version is the only record of progress: a database past a migration does not run it again,
 * so a change to the layout belongs in a new migration at the end of the list, not in an existing
 * script.
 */
#include "store/Schema.h"

#include "store/BusyRetry.h"
#include "store/MigrationError.h"
#include "store/SQLiteConnection.h"
#include "store/Transaction.h"

namespace tolvan {

namespace {

// Deleting a card takes its tag links, checklist items and time sessions with it, while deleting a
// project only sets project_id to NULL on its cards. Both happen only on a connection with foreign
// keys on, which SQLiteConnection::configure() sees to. A session may end at the second it
// started: started_at 100 with ended_at 100 passes, ended_at 99 is refused. The deadline index
// covers only the cards that have one.
const char* const initial = R"sql(CREATE TABLE projects (
  id    TEXT PRIMARY KEY,
  name  TEXT NOT NULL UNIQUE,
  color TEXT NOT NULL
);

CREATE TABLE tags (
  id   TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE
);

CREATE TABLE cards (
  id                TEXT PRIMARY KEY,
  bookmark          BLOB NOT NULL,
  display_path      TEXT NOT NULL,
  display_name      TEXT NOT NULL,
  status            TEXT NOT NULL
                      CHECK (status IN ('not_started', 'in_progress', 'waiting', 'complete')),
  priority          TEXT NOT NULL
                      CHECK (priority IN ('now', 'next', 'later')),
  project_id        TEXT REFERENCES projects(id) ON DELETE SET NULL,
  deadline          INTEGER,
  sort_order        REAL NOT NULL,
  is_missing        INTEGER NOT NULL DEFAULT 0 CHECK (is_missing IN (0, 1)),
  created_at        INTEGER NOT NULL,
  status_changed_at INTEGER NOT NULL
);

CREATE TABLE card_tags (
  card_id TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  tag_id  TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  PRIMARY KEY (card_id, tag_id)
);

CREATE TABLE checklist_items (
  id           TEXT PRIMARY KEY,
  card_id      TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  bookmark     BLOB NOT NULL,
  display_name TEXT NOT NULL,
  is_done      INTEGER NOT NULL DEFAULT 0 CHECK (is_done IN (0, 1)),
  is_missing   INTEGER NOT NULL DEFAULT 0 CHECK (is_missing IN (0, 1)),
  sort_order   REAL NOT NULL
);

CREATE TABLE time_sessions (
  id         TEXT PRIMARY KEY,
  card_id    TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  started_at INTEGER NOT NULL,
  ended_at   INTEGER,
  source     TEXT NOT NULL CHECK (source IN ('manual', 'auto')),
  confidence REAL NOT NULL DEFAULT 1.0,
  note       TEXT,
  CHECK (ended_at IS NULL OR ended_at >= started_at)
);

CREATE INDEX idx_cards_status_sort ON cards(status, sort_order);
CREATE INDEX idx_cards_project ON cards(project_id);
CREATE INDEX idx_cards_status_changed ON cards(status_changed_at);
CREATE INDEX idx_cards_deadline ON cards(deadline) WHERE deadline IS NOT NULL;

CREATE INDEX idx_card_tags_tag ON card_tags(tag_id);
CREATE INDEX idx_checklist_items_card ON checklist_items(card_id, sort_order);
CREATE INDEX idx_time_sessions_card ON time_sessions(card_id, started_at);
CREATE INDEX idx_time_sessions_started ON time_sessions(started_at);

/* There is deliberately no unique index over open sessions (ended_at IS NULL): an automatic session may stay
   open beside a manual one. That only one timer runs is a rule of the write paths, not of the schema. */
)sql";

// The column is nullable and has no default, so cards that already exist read NULL until something
// writes a count.
const char* const addLastSeenFileCount = R"sql(ALTER TABLE cards ADD COLUMN last_seen_file_count INTEGER;
)sql";

// Nullable as well. The rebuild of cards in version 6 names this column in its copy, so it has to
// exist by then.
const char* const addFinderTag = R"sql(ALTER TABLE cards ADD COLUMN finder_tag TEXT;
)sql";

// SQLite adds a NOT NULL column only with a non-NULL default, so every tag first gets '#8E8E93'.
// The UPDATE then spreads the existing tags over eight colours by rowid: rowid 8 gives remainder 0
// and '#2A78D6', rowid 9 gives 1 and '#EB6834', rowid 15 gives 7 and falls to ELSE, '#E34948'. A
// tag inserted later without a colour keeps the default.
const char* const addTagColor = R"sql(ALTER TABLE tags ADD COLUMN color TEXT NOT NULL DEFAULT '#8E8E93';

UPDATE tags SET color = CASE (rowid % 8)
  WHEN 0 THEN '#2A78D6'
  WHEN 1 THEN '#EB6834'
  WHEN 2 THEN '#1BAF7A'
  WHEN 3 THEN '#EDA100'
  WHEN 4 THEN '#E87BA4'
  WHEN 5 THEN '#008300'
  WHEN 6 THEN '#4A3AA7'
  ELSE '#E34948'
END;
)sql";

// Existing cards get NULL in both columns, and the display_name they already have is left alone.
const char* const addTitleAndGoal = R"sql(ALTER TABLE cards ADD COLUMN title TEXT;
ALTER TABLE cards ADD COLUMN goal TEXT;
)sql";

// Rebuilding `cards` drops it, and with foreign keys on the drop deletes the child rows of every card through the
// cascades, so the child tables are copied aside first and put back afterwards. Child rows whose card (or tag) no
// longer existed, written at some point while foreign keys were off, are not touched by the cascade: they are still
// in place after the drop and would collide with their own copies, or fail their foreign keys, on the way back.
// Such rows refer to nothing, so they are left out; every row with a parent is put back unchanged.
const char* const widenPriority = R"sql(CREATE TABLE _v6_card_tags AS SELECT * FROM card_tags;
CREATE TABLE _v6_checklist_items AS SELECT * FROM checklist_items;
CREATE TABLE _v6_time_sessions AS SELECT * FROM time_sessions;

CREATE TABLE _v6_cards (
  id                TEXT PRIMARY KEY,
  bookmark          BLOB NOT NULL,
  display_path      TEXT NOT NULL,
  display_name      TEXT NOT NULL,
  status            TEXT NOT NULL
                      CHECK (status IN ('not_started', 'in_progress', 'waiting', 'complete')),
  priority          TEXT NOT NULL
                      CHECK (priority IN ('now', 'next', 'today', 'this_week', 'later')),
  project_id        TEXT REFERENCES projects(id) ON DELETE SET NULL,
  deadline          INTEGER,
  sort_order        REAL NOT NULL,
  is_missing        INTEGER NOT NULL DEFAULT 0 CHECK (is_missing IN (0, 1)),
  created_at        INTEGER NOT NULL,
  status_changed_at INTEGER NOT NULL,
  last_seen_file_count INTEGER,
  finder_tag        TEXT,
  title             TEXT,
  goal              TEXT
);

INSERT INTO _v6_cards
  (id, bookmark, display_path, display_name, status, priority, project_id,
   deadline, sort_order, is_missing, created_at, status_changed_at,
   last_seen_file_count, finder_tag, title, goal)
SELECT
   id, bookmark, display_path, display_name, status, priority, project_id,
   deadline, sort_order, is_missing, created_at, status_changed_at,
   last_seen_file_count, finder_tag, title, goal
FROM cards;

DROP TABLE cards;

ALTER TABLE _v6_cards RENAME TO cards;

DELETE FROM card_tags;
DELETE FROM checklist_items;
DELETE FROM time_sessions;

INSERT INTO card_tags SELECT * FROM _v6_card_tags
  WHERE card_id IN (SELECT id FROM cards) AND tag_id IN (SELECT id FROM tags);
INSERT INTO checklist_items SELECT * FROM _v6_checklist_items
  WHERE card_id IN (SELECT id FROM cards);
INSERT INTO time_sessions SELECT * FROM _v6_time_sessions
  WHERE card_id IN (SELECT id FROM cards);

DROP TABLE _v6_card_tags;
DROP TABLE _v6_checklist_items;
DROP TABLE _v6_time_sessions;

CREATE INDEX idx_cards_status_sort ON cards(status, sort_order);
CREATE INDEX idx_cards_project ON cards(project_id);
CREATE INDEX idx_cards_status_changed ON cards(status_changed_at);
CREATE INDEX idx_cards_deadline ON cards(deadline) WHERE deadline IS NOT NULL;
)sql";

// The copies into the rebuilt tables check their foreign keys, so child rows without a parent (possible only in a
// file written while foreign keys were off) are left out here too instead of failing the migration every time.
const char* const repairChildReferences = R"sql(CREATE TABLE _v7_card_tags (
  card_id TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  tag_id  TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  PRIMARY KEY (card_id, tag_id)
);
INSERT INTO _v7_card_tags SELECT card_id, tag_id FROM card_tags
  WHERE card_id IN (SELECT id FROM cards) AND tag_id IN (SELECT id FROM tags);
DROP TABLE card_tags;
ALTER TABLE _v7_card_tags RENAME TO card_tags;
CREATE INDEX idx_card_tags_tag ON card_tags(tag_id);

CREATE TABLE _v7_checklist_items (
  id           TEXT PRIMARY KEY,
  card_id      TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  bookmark     BLOB NOT NULL,
  display_name TEXT NOT NULL,
  is_done      INTEGER NOT NULL DEFAULT 0 CHECK (is_done IN (0, 1)),
  is_missing   INTEGER NOT NULL DEFAULT 0 CHECK (is_missing IN (0, 1)),
  sort_order   REAL NOT NULL
);
INSERT INTO _v7_checklist_items
  SELECT id, card_id, bookmark, display_name, is_done, is_missing, sort_order
  FROM checklist_items
  WHERE card_id IN (SELECT id FROM cards);
DROP TABLE checklist_items;
ALTER TABLE _v7_checklist_items RENAME TO checklist_items;
CREATE INDEX idx_checklist_items_card ON checklist_items(card_id, sort_order);

CREATE TABLE _v7_time_sessions (
  id         TEXT PRIMARY KEY,
  card_id    TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  started_at INTEGER NOT NULL,
  ended_at   INTEGER,
  source     TEXT NOT NULL CHECK (source IN ('manual', 'auto')),
  confidence REAL NOT NULL DEFAULT 1.0,
  note       TEXT,
  CHECK (ended_at IS NULL OR ended_at >= started_at)
);
INSERT INTO _v7_time_sessions
  SELECT id, card_id, started_at, ended_at, source, confidence, note
  FROM time_sessions
  WHERE card_id IN (SELECT id FROM cards);
DROP TABLE time_sessions;
ALTER TABLE _v7_time_sessions RENAME TO time_sessions;
CREATE INDEX idx_time_sessions_card ON time_sessions(card_id, started_at);
CREATE INDEX idx_time_sessions_started ON time_sessions(started_at);
)sql";

// Has to come after version 7, which rebuilds time_sessions from a fixed list of seven columns and
// would drop these two with the old table. Existing sessions hold NULL in both, which the checks
// accept; a target of 0 seconds is refused, 1 is the smallest.
const char* const addFocusTargetAndMood = R"sql(ALTER TABLE time_sessions ADD COLUMN target_seconds INTEGER
  CHECK (target_seconds IS NULL OR target_seconds > 0);

ALTER TABLE time_sessions ADD COLUMN mood TEXT
  CHECK (mood IS NULL OR mood IN
    ('deep', 'focused', 'ok', 'scattered', 'interrupted'));
)sql";

// The trim() calls strip spaces, tabs, line feeds and carriage returns, so a label of blanks alone
// has length 0 and is refused. They only test the value: " a " passes and is stored with its
// spaces, and UNIQUE on url compares the text as stored. Notes of 2000 characters pass, 2001 do
// not. Deleting a card or a link removes the pairs in card_links but not the other side.
const char* const addLinks = R"sql(CREATE TABLE links (
  id    TEXT PRIMARY KEY,
  label TEXT NOT NULL CHECK (length(trim(label, char(32, 9, 10, 13))) > 0),
  url   TEXT NOT NULL UNIQUE
          CHECK (length(trim(url, char(32, 9, 10, 13))) > 0),
  notes TEXT CHECK (notes IS NULL OR length(notes) <= 2000)
);

CREATE TABLE card_links (
  card_id TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  link_id TEXT NOT NULL REFERENCES links(id) ON DELETE CASCADE,
  PRIMARY KEY (card_id, link_id)
);

/* Before a link is deleted the app counts the cards that use it; this index keeps that count from scanning
   card_links. */
CREATE INDEX idx_card_links_link ON card_links(link_id);
)sql";

// The check ties two columns together: a card with archived_at set must stay 'complete'. To move
// such a card to another status, clear archived_at in the same UPDATE, or SQLite refuses the row.
const char* const addArchivedAt =
    R"sql(ALTER TABLE cards ADD COLUMN archived_at INTEGER CHECK (archived_at IS NULL OR status = 'complete');
)sql";

// Rows go with their card through the cascade, and the index on card_id spares that delete a scan
// of the table. Nothing here makes a bookmark unique within a card, so the schema itself accepts
// two rows for the same one.
const char* const addTaskStatuses = R"sql(CREATE TABLE task_statuses (
  id       TEXT PRIMARY KEY,
  card_id  TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  bookmark BLOB NOT NULL,
  status   TEXT NOT NULL
             CHECK (status IN ('not_started', 'in_progress', 'waiting', 'complete'))
);

CREATE INDEX idx_task_statuses_card ON task_statuses(card_id);
)sql";

// A new database has user_version 0, which makes every migration from version 1 on pending.
qint64 userVersion(SQLiteConnection& connection) {
    return connection.scalarInt(QStringLiteral("PRAGMA user_version")).value_or(0);
}

// Runs one migration in its own write transaction; false when another process ran it while we waited for the
// write lock. A failure is rolled back before it is rethrown.
bool applyOne(SQLiteConnection& connection, const Migration& migration) {
    return inTransaction(connection, [&](SQLiteConnection& c) {
        // The version migrate() read may be out of date by now. If it read 9 and another process
        // has since committed 10, migration 10 stops here; running it again would fail on a column
        // that already exists.
        if (userVersion(c) >= migration.version)
            return false;
        c.execute(migration.statements);
        c.execute(QStringLiteral("PRAGMA user_version = %1").arg(migration.version));
        return true;
    });
}

} // namespace

// Add new migrations at the end with a higher version, and raise Schema::currentVersion to match;
// migrate() itself goes by the last entry here.
const std::vector<Migration>& Schema::migrations() {
    static const std::vector<Migration> list{
        {1, QStringLiteral("initial"), QString::fromUtf8(initial)},
        {2, QStringLiteral("add_last_seen_file_count"), QString::fromUtf8(addLastSeenFileCount)},
        {3, QStringLiteral("add_finder_tag"), QString::fromUtf8(addFinderTag)},
        {4, QStringLiteral("add_tag_color"), QString::fromUtf8(addTagColor)},
        {5, QStringLiteral("add_title_and_goal"), QString::fromUtf8(addTitleAndGoal)},
        {6, QStringLiteral("widen_priority"), QString::fromUtf8(widenPriority)},
        {7, QStringLiteral("repair_child_references"), QString::fromUtf8(repairChildReferences)},
        {8, QStringLiteral("add_focus_target_and_mood"), QString::fromUtf8(addFocusTargetAndMood)},
        {9, QStringLiteral("add_links"), QString::fromUtf8(addLinks)},
        {10, QStringLiteral("add_archived_at"), QString::fromUtf8(addArchivedAt)},
        {11, QStringLiteral("add_task_statuses"), QString::fromUtf8(addTaskStatuses)},
    };
    return list;
}

void Schema::validate(const std::vector<Migration>& list) {
    // Starting from 0 makes 1 the lowest version allowed. Gaps pass, repeats do not: 1, 3, 7 is
    // accepted, while 1, 3, 3 throws with 3 and 3.
    int previous = 0;
    for (const Migration& migration : list) {
        if (migration.version <= previous)
            throw MigrationError::migrationsOutOfOrder(previous, migration.version);
        previous = migration.version;
    }
}

MigrationOutcome Schema::migrate(SQLiteConnection& connection) {
    return migrate(connection, migrations());
}

MigrationOutcome Schema::migrate(SQLiteConnection& connection, const std::vector<Migration>& list,
                                 const std::function<void(const Migration&)>& beforeEach) {
    validate(list);
    // The last entry is the highest only because validate() has just proved the order. With an
    // empty list the limit is 0, so any database that already has a version is refused.
    const int newest = list.empty() ? 0 : list.back().version;
    // Another process may be opening the same file: every step waits for it as for a busy database (BusyRetry.h).
    const qint64 current = retryWhileBusy([&] { return userVersion(connection); });
    // A file at version 12 against a newest of 11 stops here, before anything has been written.
    if (current > newest)
        throw MigrationError::databaseIsNewerThanApp(current, newest);

    MigrationOutcome outcome;
    outcome.fromVersion = static_cast<int>(current);
    for (const Migration& migration : list) {
        // Skips what was done before this call; applyOne() checks again under the write lock.
        // After a failure part way, the next call resumes here from the last version committed.
        if (migration.version <= current)
            continue;
        // Stands outside the retry, so it runs once per pending migration however often a busy
        // attempt is repeated, and also when applyOne() then finds the work done.
        if (beforeEach)
            beforeEach(migration);
        // Each retry repeats applyOne() as a whole, version check included. Only migrations this
        // call ran itself are listed.
        if (retryWhileBusy([&] { return applyOne(connection, migration); }))
            outcome.applied.append(migration.name);
    }
    // Read again instead of taken from the list, since another process may have done part of the
    // work. Starting from 9 with version 10 run elsewhere, applied holds only "add_task_statuses"
    // while toVersion is 11.
    outcome.toVersion = static_cast<int>(retryWhileBusy([&] { return userVersion(connection); }));
    return outcome;
}

} // namespace tolvan
