#pragma once

#include "store/SQLiteValue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace tolvan {

class SQLiteStatement;

// One open SQLite database handle. Connections are shared: every statement prepared on a connection holds it, so
// the handle is closed (sqlite3_close_v2) only when the last owner and the last statement are gone. Opened in
// serialized (full-mutex) mode with a 5000 ms busy time-out. Every failure throws SQLiteError.
class SQLiteConnection : public std::enable_shared_from_this<SQLiteConnection> {
public:
    enum class Access { readWrite, readOnly };

    // The sqlite3_open_v2 flags for an access mode.
    static int openFlags(Access access);

    // Opens the file at path; throws SQLiteError ("opening <path>") when SQLite refuses.
    static std::shared_ptr<SQLiteConnection> open(const QString& path, Access access);

    // A connection for a reader that never writes: the file opened read-only, proved readable by reading
    // "PRAGMA user_version"; when that fails, opened again read-write (created when missing) with
    // "PRAGMA query_only = 1", so that every write is refused, and proved the same way. Throws the second attempt's
    // SQLiteError when that fails too; the first error is dropped.
    static std::shared_ptr<SQLiteConnection> openReadOnly(const QString& path);

    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;
    ~SQLiteConnection();

    sqlite3* handle() const { return m_handle; }
    const QString& path() const { return m_path; }
    Access access() const { return m_access; }

    // Turns foreign keys on; for a read-write connection also the write-ahead log (checked) and synchronous NORMAL.
    void configure();

    // Runs a text of one or more statements without reading rows (transactions, pragmas, scripts).
    void execute(const QString& sql);

    // Column 0 of the first row; absent when there is no row or the value is NULL.
    std::optional<qint64> scalarInt(const QString& sql, const std::vector<SQLiteValue>& arguments = {});
    std::optional<QString> scalarText(const QString& sql, const std::vector<SQLiteValue>& arguments = {});
    // Column 0 of every row, rows with a NULL skipped.
    QStringList texts(const QString& sql, const std::vector<SQLiteValue>& arguments = {});

    // Prepares a statement and binds the arguments.
    SQLiteStatement prepare(const QString& sql, const std::vector<SQLiteValue>& arguments = {});

    // The number of rows the last INSERT, UPDATE or DELETE changed (sqlite3_changes).
    qint64 changes() const;

    // The message of the handle's last error, else SQLite's text for the code, else "unknown error".
    QString errorMessage(int code) const;

private:
    SQLiteConnection(sqlite3* handle, QString path, Access access);

    sqlite3* m_handle;
    QString m_path;
    Access m_access;
};

} // namespace tolvan
