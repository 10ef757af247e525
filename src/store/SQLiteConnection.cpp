#include "store/SQLiteConnection.h"

#include "store/BusyRetry.h"
#include "store/SQLiteError.h"
#include "store/SQLiteStatement.h"

#include <QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tolvan {

namespace {
constexpr int busyTimeoutMs = 5000;

QString messageFor(sqlite3* handle, int code) {
    if (handle) {
        if (const char* text = sqlite3_errmsg(handle))
            return QString::fromUtf8(text);
    }
    if (const char* text = sqlite3_errstr(code))
        return QString::fromUtf8(text);
    return QStringLiteral("unknown error");
}

// Once, before the library initialises: no connection takes its page cache's first twenty pages (about 87 KiB a
// pager, all of it written) in one block up front; each page is allocated when it is first needed, as the ones
// after those twenty always are.
void configureLibrary() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return true;
    }();
    (void)configured;
}
} // namespace

int SQLiteConnection::openFlags(Access access) {
    switch (access) {
    case Access::readWrite:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    case Access::readOnly:
        return SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX;
    }
    return 0;
}

std::shared_ptr<SQLiteConnection> SQLiteConnection::open(const QString& path, Access access) {
    configureLibrary();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, openFlags(access), nullptr);
    if (rc != SQLITE_OK || !handle) {
        const QString message = messageFor(handle, rc);
        if (handle)
            sqlite3_close_v2(handle);
        throw SQLiteError(rc, message, QStringLiteral("opening ") + path);
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    return std::shared_ptr<SQLiteConnection>(new SQLiteConnection(handle, path, access));
}

std::shared_ptr<SQLiteConnection> SQLiteConnection::openReadOnly(const QString& path) {
    const QString version = QStringLiteral("PRAGMA user_version");
    try {
        auto connection = open(path, Access::readOnly);
        connection->scalarInt(version);
        return connection;
    } catch (const SQLiteError&) {
        // A read-only open fails where the file's write-ahead log has no shared-memory file yet and the folder is
        // writable; a read-write connection that refuses writes reads it.
    }
    // The read-write open creates a missing file; it gets the store's private mode, not the umask's. The folder
    // is never made here.
    const QByteArray native = QFile::encodeName(path);
    if (const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    auto connection = open(path, Access::readWrite);
    connection->execute(QStringLiteral("PRAGMA query_only = 1"));
    connection->scalarInt(version);
    return connection;
}

SQLiteConnection::SQLiteConnection(sqlite3* handle, QString path, Access access)
    : m_handle(handle)
    , m_path(std::move(path))
    , m_access(access) {}

SQLiteConnection::~SQLiteConnection() {
    sqlite3_close_v2(m_handle);
}

QString SQLiteConnection::errorMessage(int code) const {
    return messageFor(m_handle, code);
}

void SQLiteConnection::configure() {
    execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (m_access != Access::readWrite)
        return;
    // A new file changes its journal mode under a write lock that SQLite takes without its busy handler: another
    // process opening the same new file at the same moment makes this fail at once, so it waits here instead.
    const QString mode = retryWhileBusy(
        [this] { return scalarText(QStringLiteral("PRAGMA journal_mode = WAL")).value_or(QStringLiteral("unknown")); });
    if (mode.toLower() != u"wal")
        throw SQLiteError(1, QStringLiteral("journal_mode is '") + mode + QStringLiteral("' after requesting WAL"),
                          QStringLiteral("configuring ") + m_path);
    execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void SQLiteConnection::execute(const QString& sql) {
    char* errorText = nullptr;
    const int rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &errorText);
    std::optional<QString> execMessage;
    if (errorText) {
        execMessage = QString::fromUtf8(errorText);
        sqlite3_free(errorText);
    }
    if (rc != SQLITE_OK)
        throw SQLiteError(rc, execMessage.value_or(messageFor(m_handle, rc)),
                          QStringLiteral("executing ") + sqlSnippet(sql));
}

SQLiteStatement SQLiteConnection::prepare(const QString& sql, const std::vector<SQLiteValue>& arguments) {
    SQLiteStatement statement(*this, sql);
    statement.bind(arguments);
    return statement;
}

std::optional<qint64> SQLiteConnection::scalarInt(const QString& sql, const std::vector<SQLiteValue>& arguments) {
    SQLiteStatement statement = prepare(sql, arguments);
    if (!statement.step() || statement.isNull(0))
        return std::nullopt;
    return statement.int64(0);
}

std::optional<QString> SQLiteConnection::scalarText(const QString& sql, const std::vector<SQLiteValue>& arguments) {
    SQLiteStatement statement = prepare(sql, arguments);
    if (!statement.step())
        return std::nullopt;
    return statement.text(0);
}

QStringList SQLiteConnection::texts(const QString& sql, const std::vector<SQLiteValue>& arguments) {
    SQLiteStatement statement = prepare(sql, arguments);
    QStringList out;
    while (statement.step()) {
        if (auto value = statement.text(0))
            out.append(*value);
    }
    return out;
}

qint64 SQLiteConnection::changes() const {
    return sqlite3_changes64(m_handle);
}

} // namespace tolvan
