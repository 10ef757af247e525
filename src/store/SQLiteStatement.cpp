/*
 * Wraps one sqlite3_stmt from preparation to finalising and turns failed result codes into
 * SQLiteError. The constructor compiles the text, bind() fills its parameters, step() moves to a
 * row and the column readers look at that row. To run the statement again, call reset() before
 * bind(), because SQLite refuses new bindings on a statement that is still in the middle of a run.
 */
#include "store/SQLiteStatement.h"

#include "store/SQLiteConnection.h"
#include "store/SQLiteError.h"

#include <sqlite3.h>

namespace tolvan {

SQLiteStatement::SQLiteStatement(SQLiteConnection& connection, const QString& sql)
    : m_sql(sql)
    , m_connection(connection.shared_from_this()) {
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(connection.handle(), utf8.constData(), -1, &m_handle, nullptr);
    if (rc != SQLITE_OK || !m_handle) {
        // The destructor does not run for an object whose constructor throws, so any handle has to
        // be finalised here.
        if (m_handle) {
            sqlite3_finalize(m_handle);
            m_handle = nullptr;
        }
        throw SQLiteError(rc, connection.errorMessage(rc), QStringLiteral("preparing ") + sqlSnippet(sql));
    }
}

// The source is left with a null handle, so its destructor finalises nothing and the statement has
// one owner.
SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_sql(std::move(other.m_sql))
    , m_connection(std::move(other.m_connection)) {}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
    if (this != &other) {
        // The old statement is finalised while m_connection still holds its connection, the same
        // order as in the destructor.
        if (m_handle)
            sqlite3_finalize(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
        m_sql = std::move(other.m_sql);
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement() {
    if (m_handle)
        sqlite3_finalize(m_handle);
    // m_connection is released after the statement is finalised (members go after the body).
}

// Reads the message from the connection's last error, so call it before anything else runs on that
// handle.
void SQLiteStatement::fail(int code, const QString& context) const {
    throw SQLiteError(code, m_connection->errorMessage(code), context);
}

void SQLiteStatement::bind(const std::vector<SQLiteValue>& values) {
    const int parameters = sqlite3_bind_parameter_count(m_handle);
    // Checked before anything is bound: two parameters and one value throw "2 parameter(s) to
    // bind, 1 value(s) given".
    if (static_cast<std::size_t>(parameters) != values.size())
        throw SQLiteError(
            SQLITE_MISUSE,
            QStringLiteral("%1 parameter(s) to bind, %2 value(s) given").arg(parameters).arg(values.size()),
            QStringLiteral("binding ") + sqlSnippet(m_sql));
    for (int i = 0; i < parameters; ++i) {
        const int position = i + 1;
        int rc = SQLITE_OK;
        // The case numbers are the positions in SQLiteValue::Storage; reordering that variant
        // means reordering this switch.
        const auto& storage = values[static_cast<std::size_t>(i)].storage();
        switch (storage.index()) {
        case 0:
            rc = sqlite3_bind_int64(m_handle, position, std::get<0>(storage));
            break;
        case 1:
            rc = sqlite3_bind_double(m_handle, position, std::get<1>(storage));
            break;
        case 2: {
            const QByteArray utf8 = std::get<2>(storage).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone at the
            // end of this case.
            rc = sqlite3_bind_text(m_handle, position, utf8.constData(), -1, SQLITE_TRANSIENT);
            break;
        }
        case 3: {
            const QByteArray& bytes = std::get<3>(storage);
            // A zero-length zeroblob stays a blob, where a null data pointer would bind NULL and
            // fail a NOT NULL column.
            if (bytes.isEmpty())
                rc = sqlite3_bind_zeroblob(m_handle, position, 0);
            else
                rc = sqlite3_bind_blob64(m_handle, position, bytes.constData(),
                                         static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = sqlite3_bind_null(m_handle, position);
            break;
        }
        if (rc != SQLITE_OK)
            fail(rc, QStringLiteral("binding parameter %1 of ").arg(position) + sqlSnippet(m_sql));
    }
}

bool SQLiteStatement::step() {
    const int rc = sqlite3_step(m_handle);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc, QStringLiteral("stepping ") + sqlSnippet(m_sql));
}

void SQLiteStatement::reset() {
    // The result is ignored because it only repeats the error of the last step(), which has
    // already thrown it. Bindings survive a reset.
    sqlite3_reset(m_handle);
}

void SQLiteStatement::clearBindings() {
    sqlite3_clear_bindings(m_handle);
}

qint64 SQLiteStatement::int64(int column) const {
    // A NULL column reads as 0 here and as 0.0 in real(); isNull() tells them apart.
    return sqlite3_column_int64(m_handle, column);
}

double SQLiteStatement::real(int column) const {
    return sqlite3_column_double(m_handle, column);
}

std::optional<QString> SQLiteStatement::text(int column) const {
    const auto* chars = sqlite3_column_text(m_handle, column);
    if (!chars)
        return std::nullopt;
    // Asked after sqlite3_column_text, so that it counts the bytes of the UTF-8 form.
    const int length = sqlite3_column_bytes(m_handle, column);
    return QString::fromUtf8(reinterpret_cast<const char*>(chars), length);
}

bool SQLiteStatement::isNull(int column) const {
    return sqlite3_column_type(m_handle, column) == SQLITE_NULL;
}

std::optional<QByteArray> SQLiteStatement::blob(int column) const {
    const void* bytes = sqlite3_column_blob(m_handle, column);
    if (bytes) {
        const int length = sqlite3_column_bytes(m_handle, column);
        if (length < 1)
            return QByteArray();
        return QByteArray(static_cast<const char*>(bytes), length);
    }
    // SQLite gives a null pointer both for NULL and for a zero-length blob, so the column type
    // decides.
    if (sqlite3_column_type(m_handle, column) == SQLITE_NULL)
        return std::nullopt;
    return QByteArray();
}

int SQLiteStatement::columnCount() const {
    return sqlite3_column_count(m_handle);
}

} // namespace tolvan
