/*
 * Builds the two schema errors, each putting its pair of numbers into both the sentence and
 * first() and second(), whose meaning depends on the kind: database then build version, or the
 * previous then the next migration's version.
 */
#include "store/MigrationError.h"

namespace tolvan {

MigrationError MigrationError::databaseIsNewerThanApp(qint64 databaseVersion, int app) {
    return MigrationError(Kind::databaseIsNewerThanApp, databaseVersion, app,
                          QStringLiteral("This database is at schema version %1 but this build only understands "
                                         "version %2. It was written by a newer version of Tolvan.")
                              .arg(databaseVersion)
                              .arg(app));
}

MigrationError MigrationError::migrationsOutOfOrder(int previous, int next) {
    return MigrationError(
        Kind::migrationsOutOfOrder, previous, next,
        QStringLiteral("Schema.migrations is not strictly increasing: %1 then %2").arg(previous).arg(next));
}

} // namespace tolvan
