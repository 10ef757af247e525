#pragma once

#include "store/Card.h"
#include "store/CardRepository.h"
#include "store/ChecklistItem.h"
#include "store/ChecklistProgress.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/DatabaseDiagnostics.h"
#include "store/KeyFileRepository.h"
#include "store/LinkRepository.h"
#include "store/SQLiteConnection.h"
#include "store/TaskStatusRepository.h"
#include "store/TaxonomyRepository.h"
#include "store/TimeSessionRepository.h"
#include "store/Transaction.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace tolvan {

namespace detail {
class DatabaseJob {
public:
    virtual ~DatabaseJob() = default;
    virtual void run(SQLiteConnection& connection) = 0;
};

template <typename R> struct DatabaseOutcome {
    std::optional<R> value;
    std::exception_ptr error;
};
template <> struct DatabaseOutcome<void> { std::exception_ptr error; };

template <typename R, typename F> class DatabaseJobOf final : public DatabaseJob {
public:
    DatabaseJobOf(std::shared_ptr<DatabaseOutcome<R>> outcome, F job)
        : m_outcome(std::move(outcome))
        , m_job(std::move(job)) {}
    void run(SQLiteConnection& connection) override {
        try {
            if constexpr (std::is_void_v<R>)
                m_job(connection);
            else
                m_outcome->value.emplace(m_job(connection));
        } catch (...) {
            m_outcome->error = std::current_exception();
        }
    }

private:
    std::shared_ptr<DatabaseOutcome<R>> m_outcome;
    F m_job;
};
} // namespace detail

// The serial executor that owns the app's only read-write connection. Jobs run one at a time, in the order they
// were given, on one dedicated thread; the coroutine that awaits a job resumes on the thread that made the
// Database (the main thread) with the job's result, or with the job's own exception rethrown (its type and text
// survive). A job is a plain synchronous function of the connection; a whole transaction is one job.
//
// The statements live in the repositories (CardRepository, KeyFileRepository, LinkRepository, TaxonomyRepository,
// TaskStatusRepository, TimeSessionRepository), each a set of synchronous functions of a connection. Every store
// operation is one of them run through run() (reads and bookkeeping: no notice), write() (notice after success) or
// writeIfChanged() (notice only when it changed something); each repository function says which of the three it
// belongs to. Code already inside a job calls the repository functions directly.
//
// Jobs must not capture main-thread objects they touch; they take their inputs by value.
class Database {
public:
    // The connection is used only on the database thread from now on.
    Database(std::shared_ptr<SQLiteConnection> connection, QString path,
             std::optional<DatabaseChangeNotifier> changeNotifier);
    // Finishes the jobs already given, then stops the thread. Coroutines still waiting resume on later turns of the
    // event loop with their jobs' outcomes.
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    // Absent: writes post nothing.
    const std::optional<DatabaseChangeNotifier>& changeNotifier() const { return m_changeNotifier; }
    // Posts the change notice when there is a notifier. Safe from any thread, so jobs call it after their COMMIT.
    void postChange() const;

    // What operation(connection, args...) returns.
    template <typename F, typename... Args>
    using ResultOf = std::invoke_result_t<F&, SQLiteConnection&, std::decay_t<Args>&&...>;

    // Runs operation(connection, args...) on the database thread and posts nothing: a read, or bookkeeping that
    // other processes have no use for. The operation is a repository function or any callable taking the connection
    // first; the arguments are taken by value into the job and handed on to it once, so the caller's objects are
    // never touched on the database thread.
    //
    //   auto cards = co_await database.run(&CardRepository::cards);
    //   auto card = co_await database.run(&CardRepository::card, id);
    //   co_await database.run([](SQLiteConnection& c) { ...; });
    template <typename F, typename... Args> QCoro::Task<ResultOf<F, Args...>> run(F operation, Args... args) {
        using R = ResultOf<F, Args...>;
        static_assert(!std::is_reference_v<R>, "a database job returns a value");
        auto outcome = std::make_shared<detail::DatabaseOutcome<R>>();
        auto job = [operation = std::move(operation),
                    ... args = std::move(args)](SQLiteConnection& connection) mutable -> R {
            return std::invoke(operation, connection, std::move(args)...);
        };
        // The job stays owned by this frame until the queue takes it; the awaiter only points at it (QCoro may copy
        // or move awaiters, so they must not own anything).
        std::unique_ptr<detail::DatabaseJob> owned =
            std::make_unique<detail::DatabaseJobOf<R, decltype(job)>>(outcome, std::move(job));
        co_await Submission{this, &owned};
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<R>)
            co_return std::move(*outcome->value);
    }

    // A write: runs the operation as run() does and posts the change notice when it succeeded, also when it matched
    // no row.
    //
    //   co_await database.write(&CardRepository::setPriority, id, Priority::today);
    template <typename F, typename... Args> QCoro::Task<ResultOf<F, Args...>> write(F operation, Args... args) {
        using R = ResultOf<F, Args...>;
        return run(
            [this, operation = std::move(operation)](SQLiteConnection& c, std::decay_t<Args>&&... values) mutable -> R {
                if constexpr (std::is_void_v<R>) {
                    std::invoke(operation, c, std::move(values)...);
                    postChange();
                } else {
                    R result = std::invoke(operation, c, std::move(values)...);
                    postChange();
                    return result;
                }
            },
            std::move(args)...);
    }

    // A write that may find nothing to do: posts the change notice only when its result says it changed something
    // (changedSomething(): true, a count above zero, a value present, or a result whose changed() is true).
    //
    //   const qint64 changed = co_await database.writeIfChanged(&CardRepository::unarchiveCards, ids);
    template <typename F, typename... Args>
    QCoro::Task<ResultOf<F, Args...>> writeIfChanged(F operation, Args... args) {
        using R = ResultOf<F, Args...>;
        static_assert(!std::is_void_v<R>, "a conditional write tells what it changed");
        return run(
            [this, operation = std::move(operation)](SQLiteConnection& c, std::decay_t<Args>&&... values) mutable -> R {
                R result = std::invoke(operation, c, std::move(values)...);
                if (changedSomething(result))
                    postChange();
                return result;
            },
            std::move(args)...);
    }

    // A write of several statements: runs body(connection, args...) inside inTransaction() and posts the change
    // notice after the COMMIT. Transactions that post only when something changed use writeIfChanged() with a body
    // that calls inTransaction().
    template <typename F, typename... Args> QCoro::Task<ResultOf<F, Args...>> transaction(F body, Args... args) {
        using R = ResultOf<F, Args...>;
        return write(
            [body = std::move(body)](SQLiteConnection& c, std::decay_t<Args>&&... values) mutable -> R {
                return inTransaction(
                    c, [&](SQLiteConnection& inside) -> R { return std::invoke(body, inside, std::move(values)...); });
            },
            std::move(args)...);
    }

    // Whether a conditional write changed something, by what it returned.
    template <typename R> static bool changedSomething(const R& result) {
        if constexpr (std::is_same_v<R, bool>)
            return result;
        else if constexpr (std::is_arithmetic_v<R>)
            return result > 0;
        else if constexpr (requires { result.has_value(); })
            return result.has_value();
        else
            return result.changed();
    }

    // The state of the store for the diagnostics window. Writes nothing, posts nothing.
    QCoro::Task<DatabaseDiagnostics> diagnostics();
    // The bytes on disk of the file at path and its "-wal" and "-shm" files; never fails.
    static std::int64_t onDiskBytes(const QString& path);

private:
    struct Submission {
        Database* database;
        std::unique_ptr<detail::DatabaseJob>* job;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> resume) { database->enqueue(std::move(*job), resume); }
        void await_resume() const noexcept {}
    };

    void enqueue(std::unique_ptr<detail::DatabaseJob> job, std::coroutine_handle<> resume);
    void serve();

    std::shared_ptr<SQLiteConnection> m_connection;
    QString m_path;
    std::optional<DatabaseChangeNotifier> m_changeNotifier;
    // Resumptions are posted to this object, which lives on the creating thread.
    std::unique_ptr<QObject> m_resumeContext;

    struct Pending {
        std::unique_ptr<detail::DatabaseJob> job;
        std::coroutine_handle<> resume;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Pending> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tolvan
