#pragma once

#include "store/Migration.h"
#include "store/MigrationOutcome.h"

#include <functional>
#include <vector>

namespace tolvan {

class SQLiteConnection;

// The layout of "Tolvan.sqlite": eleven migrations in order; the version lives in PRAGMA user_version.
class Schema {
public:
    // The version this build understands (the last migration's).
    static constexpr int currentVersion = 11;

    // The migrations, versions 1 to 11, built once.
    static const std::vector<Migration>& migrations();

    // Throws MigrationError (migrationsOutOfOrder) unless the versions strictly increase from 1 up.
    static void validate(const std::vector<Migration>& list = migrations());

    // Brings the database up to the newest version, one transaction per migration. Each migration re-reads the
    // version inside its write transaction and is skipped when another process got there first. A file newer than
    // this build is refused untouched (MigrationError); a failing migration is rolled back and its SQLiteError
    // rethrown, the earlier ones staying committed. A step refused busy by another process opening the same file is
    // tried again for up to the busy time-out (BusyRetry.h). Posts no change notice.
    static MigrationOutcome migrate(SQLiteConnection& connection);

    // The same over any list. beforeEach, when given, is called before each pending migration's BEGIN (tests use it
    // to let another connection run first).
    static MigrationOutcome migrate(SQLiteConnection& connection, const std::vector<Migration>& list,
                                    const std::function<void(const Migration&)>& beforeEach = {});
};

} // namespace tolvan
