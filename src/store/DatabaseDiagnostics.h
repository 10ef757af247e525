#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tolvan {

class SQLiteConnection;

// What the diagnostics window shows of the shared database: where it lives, how large it is on disk, its mode, its
// schema version and its tables. Gathered in one job on the database executor (Database::diagnostics).
struct DatabaseDiagnostics {
    // The version the migrations reach.
    static constexpr int currentSchemaVersion = 11;

    QString path;
    bool fileExists = false;
    std::int64_t onDiskBytes = 0;
    QString journalMode;
    bool foreignKeysEnabled = false;
    int schemaVersion = 0;
    int expectedSchemaVersion = currentSchemaVersion;
    QStringList tables;
    QString sqliteVersion;

    bool operator==(const DatabaseDiagnostics&) const = default;

    // Reads the facts through the connection; the file facts are taken at `path`. Throws SQLiteError when the
    // table list or one of the pragmas fails; the file checks never throw.
    static DatabaseDiagnostics gather(SQLiteConnection& connection, const QString& path);

    // The bytes on disk of the file at `path` and of its "-wal" and "-shm" files; a file that is absent or cannot
    // be read counts 0. Never fails.
    static std::int64_t onDiskBytesAt(const QString& path);
};

} // namespace tolvan
