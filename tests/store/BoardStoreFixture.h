#pragma once

// The fixture of the repository tests of links, projects and tags, task statuses and time sessions: the shared
// migrated-database fixture, and a helper that puts cards in place.

#include "support/DatabaseFixture.h"

#include "store/SQLiteStatement.h"

namespace tolvan::test {

class BoardStoreFixture : public DatabaseFixture {
protected:
    // A card row in Not Started, or in Complete and archived, with the given bookmark (no notice).
    void addCard(const QString& id, bool archived = false, const QByteArray& bookmark = QByteArray("bookmark")) {
        onDatabase([=](SQLiteConnection& c) {
            c.prepare(QStringLiteral("INSERT INTO cards (id, bookmark, display_path, display_name, status, priority, "
                                     "sort_order, created_at, status_changed_at, archived_at) "
                                     "VALUES (?, ?, '/tmp/x', 'x', ?, 'later', 1.0, 0, 0, ?)"),
                      {SQLiteValue::text(id), SQLiteValue::blob(bookmark),
                       SQLiteValue::text(archived ? QStringLiteral("complete") : QStringLiteral("not_started")),
                       archived ? SQLiteValue::integer(100) : SQLiteValue::null()})
                .step();
        });
    }
};

} // namespace tolvan::test
