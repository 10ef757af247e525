#pragma once

#include "store/Database.h"

#include <QString>

#include <memory>

namespace tolvan {

// A second connection to the store, only for reading, with its own thread and queue, so that long reads (analytics
// over hundreds of thousands of sessions) never wait behind the board's writes or hold them up. Shaped like
// Database::run: a job is a plain synchronous function of the connection, run on the reader's thread one at a time
// in the order given; the awaiting coroutine resumes on the thread that made the reader, with the job's result or
// its own exception. A whole read transaction (BEGIN … COMMIT) is one job.
//
//   ReadOnlyDatabase reader(path);
//   auto sums = co_await reader.run(&AnalyticsQueries::sums, bounds);
class ReadOnlyDatabase {
public:
    // Opens the file with SQLiteConnection::openReadOnly; throws its SQLiteError.
    explicit ReadOnlyDatabase(const QString& path);
    // A connection opened already (openReadOnly, or a test's own).
    explicit ReadOnlyDatabase(std::shared_ptr<SQLiteConnection> connection);

    const QString& path() const { return m_executor.path(); }

    template <typename F, typename... Args> QCoro::Task<Database::ResultOf<F, Args...>> run(F operation, Args... args) {
        return m_executor.run(std::move(operation), std::move(args)...);
    }

private:
    // The serial executor over the read connection, without a change notifier; only its run() is reachable.
    Database m_executor;
};

} // namespace tolvan
