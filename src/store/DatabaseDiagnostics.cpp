#include "store/DatabaseDiagnostics.h"

#include "store/Database.h"
#include "store/SQLiteConnection.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace tolvan {

namespace {

std::int64_t fileSize(const QString& path) {
    const QFileInfo info(path);
    // A missing file counts as 0, so with a 4096-byte database, an 8192-byte "-wal" and no "-shm"
    // the total is 12288.
    if (!info.exists() || !info.isFile())
        return 0;
    return std::int64_t(info.size());
}

} // namespace

std::int64_t DatabaseDiagnostics::onDiskBytesAt(const QString& path) {
    std::int64_t total = 0;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        total += fileSize(path + suffix);
    return total;
}

DatabaseDiagnostics DatabaseDiagnostics::gather(SQLiteConnection& connection, const QString& path) {
    DatabaseDiagnostics d;
    d.path = path;
    d.tables = connection.texts(QStringLiteral("SELECT name FROM sqlite_master\n"
                                               "WHERE type = 'table' AND name NOT LIKE 'sqlite_%'\n"
                                               "ORDER BY name"));
    d.fileExists = QFile::exists(path);
    d.onDiskBytes = onDiskBytesAt(path);
    d.journalMode = connection.scalarText(QStringLiteral("PRAGMA journal_mode")).value_or(QStringLiteral("unknown"));
    d.foreignKeysEnabled = connection.scalarInt(QStringLiteral("PRAGMA foreign_keys")) == 1;
    d.schemaVersion = int(connection.scalarInt(QStringLiteral("PRAGMA user_version")).value_or(0));
    d.sqliteVersion = QString::fromUtf8(sqlite3_libversion());
    d.expectedSchemaVersion = currentSchemaVersion;
    return d;
}

QCoro::Task<DatabaseDiagnostics> Database::diagnostics() {
    return run([path = m_path](SQLiteConnection& c) { return DatabaseDiagnostics::gather(c, path); });
}

std::int64_t Database::onDiskBytes(const QString& path) {
    return DatabaseDiagnostics::onDiskBytesAt(path);
}

} // namespace tolvan
