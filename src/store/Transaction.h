#pragma once

#include "store/SQLiteConnection.h"

#include <QString>

#include <type_traits>
#include <utility>

namespace tolvan {

// How a transaction takes the store's lock. Immediate asks for the write lock at BEGIN, so no other writer can slip
// in between our reads and our writes; Deferred takes no lock until it needs one, so a transaction that only reads
// sees one state of the store without holding up writers.
enum class TransactionMode { Immediate, Deferred };

// Runs body(connection) as one transaction: "BEGIN IMMEDIATE" (or "BEGIN" when deferred), the body, "COMMIT". When
// BEGIN fails its error is thrown and nothing else runs. When the body or the COMMIT throws, "ROLLBACK" runs (its own
// error is discarded) and the original error is rethrown. Returns what the body returns. Posts nothing: the caller
// posts the change notice after this returns.
template <typename F>
auto inTransaction(SQLiteConnection& connection, TransactionMode mode, F&& body)
    -> std::invoke_result_t<F&, SQLiteConnection&> {
    using R = std::invoke_result_t<F&, SQLiteConnection&>;
    connection.execute(mode == TransactionMode::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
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

// A write transaction: the same with the write lock taken at BEGIN.
template <typename F>
auto inTransaction(SQLiteConnection& connection, F&& body) -> std::invoke_result_t<F&, SQLiteConnection&> {
    return inTransaction(connection, TransactionMode::Immediate, std::forward<F>(body));
}

} // namespace tolvan
