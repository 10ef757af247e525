#pragma once

#include "store/SQLiteValue.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace tolvan {

class SQLiteConnection;

// One prepared statement. It keeps its connection alive and is finalised when it goes. Columns are read by 0-based
// index on the current row. Every failure throws SQLiteError.
class SQLiteStatement {
public:
    // Prepares sql on the connection ("preparing <snippet>" on failure; a text without a statement fails with
    // code 0).
    SQLiteStatement(SQLiteConnection& connection, const QString& sql);
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    ~SQLiteStatement();

    sqlite3_stmt* handle() const { return m_handle; }
    const QString& sql() const { return m_sql; }
    SQLiteConnection& connection() const { return *m_connection; }

    // Binds all parameters at once, positions 1 to n; the count must match the statement's parameters.
    void bind(const std::vector<SQLiteValue>& values);
    // Advances to the next row: true for a row, false when done.
    bool step();
    // Makes the statement ready to run again; clearBindings() sets every parameter back to NULL.
    void reset();
    void clearBindings();

    qint64 int64(int column) const;
    double real(int column) const;
    // Absent when SQLite gives no text (a NULL column).
    std::optional<QString> text(int column) const;
    bool isNull(int column) const;
    // Absent for a NULL column; a zero-length blob reads as an empty buffer.
    std::optional<QByteArray> blob(int column) const;
    int columnCount() const;

private:
    [[noreturn]] void fail(int code, const QString& context) const;

    sqlite3_stmt* m_handle = nullptr;
    QString m_sql;
    std::shared_ptr<SQLiteConnection> m_connection;
};

} // namespace tolvan
