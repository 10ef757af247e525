/*
 * Tests how the key files of a card are stored as checklist items: their order, flags, progress
 * counts and deletion, and how odd rows are read. The repository functions are passed to run() or
 * write() of a Database, which calls them with its connection. That choice decides whether a
 * change notice is posted, so many tests count notices as well as rows. The fixture supplies a
 * migrated database with two cards, A and B, for the items to belong to.
 */
#include "store/KeyFileRepository.h"
#include "store/Database.h"
#include "store/RepositoryError.h"
#include "store/SQLiteError.h"
#include "store/Schema.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolvan {
namespace {

// Bookmark and file name are built from the id ("a0" gives "bookmark-a0" and "a0.md"), so
// comparing whole items also reveals fields swapped between rows. The missing flag starts as
// false.
ChecklistItem makeItem(const QString& id, const QString& cardID, double sortOrder, bool done = false) {
    return ChecklistItem{id, cardID, QByteArray("bookmark-") + id.toUtf8(), id + u".md"_qs, done, false, sortOrder};
}

class KeyFileRepositoryTest : public testing::Test {
protected:
    void SetUp() override {
        database = test::makeMigratedDatabase(notifier);
        notices = std::make_unique<test::NoticeCounter>(notifier);
        ASSERT_TRUE(notices->isObserving());
        // Items refer to their card by a foreign key, so both cards must exist before an item is
        // inserted. exec() goes through run() and leaves the notice count at 0.
        exec(u"INSERT INTO cards (id, bookmark, display_path, display_name, status, priority, sort_order, "
             "created_at, status_changed_at) VALUES "
             "('A', x'00', '/a', 'a', 'not_started', 'later', 0, 0, 0), "
             "('B', x'00', '/b', 'b', 'not_started', 'later', 1, 0, 0)"_qs);
    }

    void exec(const QString& sql) {
        test::awaitOrThrow(database->run([sql](SQLiteConnection& c) { c.execute(sql); }));
    }

    // Writes rows as they are (no notices), then starts counting notices.
    void seed(const std::vector<ChecklistItem>& items) {
        test::awaitOrThrow(database->run([items](SQLiteConnection& c) {
            for (const ChecklistItem& item : items)
                KeyFileRepository::insertChecklistItem(c, item);
        }));
        baseline = notices->count();
    }

    // In a test that never calls seed() the baseline stays 0, and this is the total count.
    int newNotices() { return notices->count() - baseline; }

    QList<ChecklistItem> itemsOf(const QString& cardID) {
        return test::awaitOrThrow(database->run(&KeyFileRepository::checklistItems, cardID));
    }

    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    std::unique_ptr<test::NoticeCounter> notices;
    std::unique_ptr<Database> database;
    int baseline = 0;
};

TEST_F(KeyFileRepositoryTest, theNextSortOrderFollowsTheLastKeyFileOfTheCard) {
    // Despite its name, the function returns the next free place and not the highest one in use. A
    // card without key files gives 0.0.
    EXPECT_EQ(test::awaitOrThrow(database->run(&KeyFileRepository::maxChecklistSortOrder, u"A"_qs)), 0.0);
    seed({makeItem(u"a0"_qs, u"A"_qs, 0.0), makeItem(u"a1"_qs, u"A"_qs, 1.0), makeItem(u"b9"_qs, u"B"_qs, 9.0)});
    // The last item of A is at 1.0, so the next place is 1.0 + 1 = 2.0. The 9.0 belongs to B and
    // does not count.
    EXPECT_EQ(test::awaitOrThrow(database->run(&KeyFileRepository::maxChecklistSortOrder, u"A"_qs)), 2.0);
    EXPECT_EQ(test::awaitOrThrow(database->run(&KeyFileRepository::maxChecklistSortOrder, u"nobody"_qs)), 0.0);
    EXPECT_EQ(newNotices(), 0);
}

TEST_F(KeyFileRepositoryTest, insertedKeyFilesComeBackInSortOrder) {
    ChecklistItem empty = makeItem(u"a2"_qs, u"A"_qs, 2.0, true);
    empty.bookmark = QByteArray(); // a zero-length bookmark stays empty bytes
    empty.isMissing = true;
    // The item at 2.0 goes in before the one at -1.0, so insertion order would give the wrong
    // list.
    test::awaitOrThrow(database->write(&KeyFileRepository::insertChecklistItem, empty));
    test::awaitOrThrow(database->write(&KeyFileRepository::insertChecklistItem, makeItem(u"a1"_qs, u"A"_qs, -1.0)));
    test::awaitOrThrow(database->write(&KeyFileRepository::insertChecklistItem, makeItem(u"b1"_qs, u"B"_qs, 0.0)));
    EXPECT_EQ(notices->count(), 3);
    EXPECT_EQ(itemsOf(u"A"_qs), (QList<ChecklistItem>{makeItem(u"a1"_qs, u"A"_qs, -1.0), empty}));
    EXPECT_TRUE(itemsOf(u"nobody"_qs).isEmpty());
}

TEST_F(KeyFileRepositoryTest, aKeyFileOfAnUnknownCardIsRefusedByTheForeignKey) {
    try {
        test::awaitOrThrow(
            database->write(&KeyFileRepository::insertChecklistItem, makeItem(u"x"_qs, u"nobody"_qs, 0.0)));
        FAIL() << "expected a foreign-key failure";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code(), 19);
        EXPECT_EQ(error.message(), u"FOREIGN KEY constraint failed"_qs);
    }
    // The insert went through write(), which posts only when its job succeeds.
    EXPECT_EQ(notices->count(), 0);
}

TEST_F(KeyFileRepositoryTest, progressCountsDoneAndTotalPerCard) {
    seed({makeItem(u"a0"_qs, u"A"_qs, 0.0, true), makeItem(u"a1"_qs, u"A"_qs, 1.0), makeItem(u"a2"_qs, u"A"_qs, 2.0)});
    const auto progress = test::awaitOrThrow(database->run(&KeyFileRepository::checklistProgress));
    EXPECT_EQ(progress.size(), 1);
    // Of the three items of A only a0 is done, which gives 1 of 3.
    EXPECT_EQ(progress.value(u"A"_qs), (ChecklistProgress{1, 3}));
    // A card without key files has no entry at all, so a reader of this map must treat an absent
    // card as having none.
    EXPECT_FALSE(progress.contains(u"B"_qs));
}

TEST_F(KeyFileRepositoryTest, flagsAreWrittenAndOnlyDoneIsAnnounced) {
    seed({makeItem(u"a0"_qs, u"A"_qs, 0.0)});
    test::awaitOrThrow(database->run(&KeyFileRepository::setChecklistItemMissing, true, u"a0"_qs));
    EXPECT_EQ(newNotices(), 0);
    // value(0) returns a default item when the list is empty, where indexing would read out of
    // range.
    EXPECT_TRUE(itemsOf(u"A"_qs).value(0).isMissing);

    test::awaitOrThrow(database->write(&KeyFileRepository::setChecklistItemDone, true, u"a0"_qs));
    EXPECT_EQ(newNotices(), 1);
    EXPECT_TRUE(itemsOf(u"A"_qs).value(0).isDone);

    test::awaitOrThrow(database->write(&KeyFileRepository::setChecklistItemDone, false, u"a0"_qs));
    test::awaitOrThrow(database->run(&KeyFileRepository::setChecklistItemMissing, false, u"a0"_qs));
    const ChecklistItem item = itemsOf(u"A"_qs).value(0);
    EXPECT_FALSE(item.isDone);
    EXPECT_FALSE(item.isMissing);
    // Four flag changes were made, but only the two of the done flag went through write().
    EXPECT_EQ(newNotices(), 2);
}

// Every write but the missing flag posts, also when no row matched.
struct KeyFileNoticeCase {
    const char* name;
    // Receives the database itself so that each case can choose between run() and write().
    std::function<QCoro::Task<>(Database&)> write;
    int notices;
};

// Adds the case parameter to the fixture above, so its cards, seed() and newNotices() work here
// too.
class KeyFileNoticeTest : public KeyFileRepositoryTest, public testing::WithParamInterface<KeyFileNoticeCase> {};

TEST_P(KeyFileNoticeTest, postsAsTheRulesSayEvenForAnUnknownKeyFile) {
    seed({makeItem(u"a0"_qs, u"A"_qs, 0.0)});
    test::awaitOrThrow(GetParam().write(*database));
    EXPECT_EQ(newNotices(), GetParam().notices);
    // The cases use the id x, which is not in the table, so the seeded item must come back
    // unchanged.
    EXPECT_EQ(itemsOf(u"A"_qs), QList<ChecklistItem>{makeItem(u"a0"_qs, u"A"_qs, 0.0)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFileNoticeTest,
    testing::Values(
        KeyFileNoticeCase{
            "done", [](Database& d) { return d.write(&KeyFileRepository::setChecklistItemDone, true, u"x"_qs); }, 1},
        KeyFileNoticeCase{"delete",
                          [](Database& d) { return d.write(&KeyFileRepository::deleteChecklistItem, u"x"_qs); }, 1},
        KeyFileNoticeCase{"missing",
                          [](Database& d) { return d.run(&KeyFileRepository::setChecklistItemMissing, true, u"x"_qs); },
                          0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyFileRepositoryTest, deletingAKeyFileOrItsCardRemovesIt) {
    seed({makeItem(u"a0"_qs, u"A"_qs, 0.0), makeItem(u"a1"_qs, u"A"_qs, 1.0), makeItem(u"b0"_qs, u"B"_qs, 0.0)});
    test::awaitOrThrow(database->write(&KeyFileRepository::deleteChecklistItem, u"a0"_qs));
    EXPECT_EQ(itemsOf(u"A"_qs), QList<ChecklistItem>{makeItem(u"a1"_qs, u"A"_qs, 1.0)});
    EXPECT_EQ(newNotices(), 1);

    test::awaitOrThrow(database->write(&CardRepository::deleteCard, u"A"_qs));
    // a1 was still there and was not deleted by itself; it has to go with its card, while the item
    // of B stays.
    EXPECT_TRUE(itemsOf(u"A"_qs).isEmpty());
    EXPECT_EQ(itemsOf(u"B"_qs).size(), 1);
    const auto progress = test::awaitOrThrow(database->run(&KeyFileRepository::checklistProgress));
    EXPECT_EQ(progress.keys(), QList<QString>{u"B"_qs});
}

TEST_F(KeyFileRepositoryTest, aRowWithoutBookmarkFailsTheWholeList) {
    // Only a file altered outside the system can hold one: rebuild the table without the NOT NULL.
    exec(u"PRAGMA foreign_keys = OFF; ALTER TABLE checklist_items RENAME TO old_items; "
         "CREATE TABLE checklist_items (id TEXT PRIMARY KEY, card_id TEXT, bookmark BLOB, display_name TEXT, "
         "is_done INTEGER, is_missing INTEGER, sort_order REAL); DROP TABLE old_items; PRAGMA foreign_keys = ON"_qs);
    // This row can be read without trouble. It shows that one bad row costs the whole list and is
    // not merely skipped.
    seed({makeItem(u"a0"_qs, u"A"_qs, 0.0)});
    exec(u"INSERT INTO checklist_items VALUES ('a1', 'A', NULL, NULL, 2, 0, 1.0)"_qs);
    try {
        itemsOf(u"A"_qs);
        FAIL() << "expected malformedRow";
    } catch (const RepositoryError& error) {
        EXPECT_EQ(error.kind(), RepositoryError::Kind::malformedRow);
        EXPECT_EQ(error.description(), u"Row a1 in checklist_items could not be read: bookmark is NULL"_qs);
    }
}

TEST_F(KeyFileRepositoryTest, nullTextsReadAsEmptyAndFlagsOnlyAsExactlyOne) {
    exec(u"PRAGMA foreign_keys = OFF; ALTER TABLE checklist_items RENAME TO old_items; "
         "CREATE TABLE checklist_items (id TEXT PRIMARY KEY, card_id TEXT, bookmark BLOB, display_name TEXT, "
         "is_done INTEGER, is_missing INTEGER, sort_order REAL); DROP TABLE old_items; PRAGMA foreign_keys = ON"_qs);
    // x'' is an empty bookmark and not NULL, so the row is accepted. is_done is 2, which reads as
    // false, and is_missing is 1, which reads as true.
    exec(u"INSERT INTO checklist_items VALUES ('a1', 'A', x'', NULL, 2, 1, 1.0)"_qs);
    const QList<ChecklistItem> items = itemsOf(u"A"_qs);
    // Stops the test here on a wrong size, before items[0] is used on a list that might be empty.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].displayName, QString());
    EXPECT_EQ(items[0].bookmark, QByteArray());
    EXPECT_FALSE(items[0].isDone);
    EXPECT_TRUE(items[0].isMissing);
}

} // namespace
} // namespace tolvan
