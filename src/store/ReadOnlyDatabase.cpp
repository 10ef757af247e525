/*
 * Hands a read connection to the serial executor, and reads the path from that connection, so the
 * pointer passed in must not be null.
 */
#include "store/ReadOnlyDatabase.h"

namespace tolvan {

ReadOnlyDatabase::ReadOnlyDatabase(const QString& path)
    : ReadOnlyDatabase(SQLiteConnection::openReadOnly(path)) {}

ReadOnlyDatabase::ReadOnlyDatabase(std::shared_ptr<SQLiteConnection> connection)
    : m_executor(connection, connection->path(), std::nullopt) {}

} // namespace tolvan
