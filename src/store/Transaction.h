#pragma once

#include "store/SQLiteConnection.h"

#include <QString>

#include <type_traits>

namespace tolvan {

// Runs body(connection) as one write transaction: "BEGIN IMMEDIATE", the body, "COMMIT". When BEGIN fails its
// error is thrown and nothing else runs. When the body or the COMMIT throws, "ROLLBACK" runs (its own error is
// discarded) and the original error is rethrown. Returns what the body returns. Posts nothing: the caller posts the
// change notice after this returns.
template <typename F>
auto inTransaction(SQLiteConnection& connection, F&& body) -> std::invoke_result_t<F&, SQLiteConnection&> {
    using R = std::invoke_result_t<F&, SQLiteConnection&>;
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<R>) {
            body(connection);
            connection.execute(QStringLiteral("COMMIT"));
        } else {
            R result = body(connection);
            connection.execute(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        try {
            connection.execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The error that matters is the one that made us roll back.
        }
        throw;
    }
}

} // namespace tolvan
