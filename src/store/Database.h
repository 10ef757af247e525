#pragma once

#include "store/Card.h"
#include "store/CardRepository.h"
#include "store/ChecklistItem.h"
#include "store/ChecklistProgress.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/DatabaseDiagnostics.h"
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
template <> struct DatabaseOutcome<void> {
    std::exception_ptr error;
};

template <typename R, typename F> class DatabaseJobOf final : public DatabaseJob {
public:
    DatabaseJobOf(std::shared_ptr<DatabaseOutcome<R>> outcome, F job)
        : m_outcome(std::move(outcome)), m_job(std::move(job)) {}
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
//   auto cards = co_await database.run([](SQLiteConnection& c) { ...; return cards; });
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

    template <typename F> using ResultOf = std::invoke_result_t<F&, SQLiteConnection&>;

    // Runs job(connection) on the database thread.
    template <typename F> QCoro::Task<ResultOf<F>> run(F job) {
        using R = ResultOf<F>;
        static_assert(!std::is_reference_v<R>, "a database job returns a value");
        auto outcome = std::make_shared<detail::DatabaseOutcome<R>>();
        // The job stays owned by this frame until the queue takes it; the awaiter only points at it (QCoro may copy
        // or move awaiters, so they must not own anything).
        std::unique_ptr<detail::DatabaseJob> owned =
            std::make_unique<detail::DatabaseJobOf<R, F>>(outcome, std::move(job));
        co_await Submission{this, &owned};
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<R>)
            co_return std::move(*outcome->value);
    }

    // A single-statement write (or any job that changes data outside a transaction): runs the job and posts the
    // change notice when it succeeded.
    template <typename F> QCoro::Task<ResultOf<F>> write(F job) {
        return run([this, job = std::move(job)](SQLiteConnection& c) mutable -> ResultOf<F> {
            if constexpr (std::is_void_v<ResultOf<F>>) {
                job(c);
                postChange();
            } else {
                auto result = job(c);
                postChange();
                return result;
            }
        });
    }

    // A write of several statements: runs the body inside inTransaction() and posts the change notice after the
    // COMMIT. Operations that post only when something changed use run() with inTransaction() and postChange().
    template <typename F> QCoro::Task<ResultOf<F>> transaction(F body) {
        return write([body = std::move(body)](SQLiteConnection& c) mutable -> ResultOf<F> {
            return inTransaction(c, body);
        });
    }

    // ---- Card operations (DatabaseCards.cpp; the statements are in CardRepository). Each is one job: one statement
    // or one transaction. Single-statement writes post the change notice also when no row matched, except the
    // bookkeeping of the last seen file count and of the Finder tag, which post nothing.
    QCoro::Task<QList<Card>> cards();
    QCoro::Task<std::optional<Card>> card(QString id);
    QCoro::Task<> insertCard(Card card);
    // The key for a card added at the bottom of the column: its largest + 1.0, or 0.0 when empty. No notice.
    QCoro::Task<double> maxCardSortOrder(CardStatus status);
    // Gives the card the bottom key of its status column and inserts it in the same transaction, so two adds at
    // once never share a key; returns the card as stored. Notice.
    QCoro::Task<Card> appendCard(Card card);
    // Places the card at index (0 = top) of the column in one transaction, renumbering the column once when no key
    // fits; RepositoryError::notFound for an unknown id. Notice.
    QCoro::Task<> moveCard(QString id, CardStatus status, qint64 index);
    QCoro::Task<> relocateCard(QString id, QUrl folder, QByteArray bookmark);
    // Rewrites the rows the resolutions change, in one transaction; returns how many. Notice only when it wrote.
    QCoro::Task<int> applyResolutions(QHash<QString, CardRowUpdate> updates);
    QCoro::Task<> setPriority(QString id, Priority priority);
    QCoro::Task<> setProject(QString id, std::optional<QString> projectID);
    QCoro::Task<> setDeadline(QString id, std::optional<QDateTime> deadline);
    QCoro::Task<> setCardText(QString id, CardTextField field, std::optional<QString> text);
    QCoro::Task<> setLastSeenFileCount(QString id, qint64 count);
    QCoro::Task<> setFinderTag(QString id, std::optional<QString> tag);
    QCoro::Task<> deleteCard(QString id);
    // Archives the complete, unarchived cards without a running session; returns their ids. Notice always.
    QCoro::Task<QSet<QString>> archiveCards(QStringList ids, QDateTime at);
    // Returns the number of rows changed. Notice only when at least one.
    QCoro::Task<qint64> unarchiveCards(QStringList ids);
    // Returns an archived card to the top of Complete; false when it was not archived; notFound for an unknown id.
    // Notice only when it changed the card.
    QCoro::Task<bool> unarchiveCard(QString id);

    // ---- Key-file operations (DatabaseKeyFiles.cpp; the statements are in KeyFileRepository). One statement each;
    // every write but the missing flag posts the change notice.
    QCoro::Task<QHash<QString, ChecklistProgress>> checklistProgress();
    QCoro::Task<double> maxChecklistSortOrder(QString cardID);
    QCoro::Task<> insertChecklistItem(ChecklistItem item);
    QCoro::Task<QList<ChecklistItem>> checklistItems(QString cardID);
    QCoro::Task<> setChecklistItemDone(bool done, QString itemID);
    QCoro::Task<> setChecklistItemMissing(bool missing, QString itemID);
    QCoro::Task<> deleteChecklistItem(QString itemID);

    // ---- Link operations (DatabaseLinks.cpp; the statements and the checks are in LinkRepository). Each write is
    // one statement followed by the change notice; adding a link whose address is stored writes and posts nothing.
    // The stored link with this address unchanged, or a new one.
    QCoro::Task<Link> addLink(QString label, QString address, std::optional<QString> notes = std::nullopt);
    // LinkStoreError::urlAlreadyUsed when another link has the address.
    QCoro::Task<> updateLink(Link link);
    QCoro::Task<> deleteLink(QString linkID);
    QCoro::Task<> attachLink(QString linkID, QString cardID);
    QCoro::Task<> detachLink(QString linkID, QString cardID);
    QCoro::Task<qint64> linkUsageCount(QString linkID);
    // A card's links, and every link, by label (ignoring ASCII case), then id.
    QCoro::Task<QList<Link>> cardLinks(QString cardID);
    QCoro::Task<QList<Link>> allLinks();

    // ---- Project and tag operations (DatabaseTaxonomy.cpp; the statements are in TaxonomyRepository). Each write
    // is one statement followed by the change notice; finding a tag that exists writes and posts nothing.
    QCoro::Task<QList<Project>> projects();
    QCoro::Task<> insertProject(Project project);
    QCoro::Task<> updateProject(Project project);
    QCoro::Task<> deleteProject(QString projectID);
    QCoro::Task<QList<Tag>> tags();
    // Card id to the ids of its tags.
    QCoro::Task<QHash<QString, QSet<QString>>> cardTagIDs();
    // The tag of that name (trimmed; ASCII case ignored), made with the next palette colour when there is none.
    QCoro::Task<Tag> findOrCreateTag(QString name);
    QCoro::Task<> attachTag(QString tagID, QString cardID);
    QCoro::Task<> detachTag(QString tagID, QString cardID);
    QCoro::Task<> setTagColor(QString color, QString tagID);
    QCoro::Task<> deleteTag(QString tagID);

    // ---- Task statuses (DatabaseTaskStatuses.cpp). Saving one runs inside the caller's own transaction:
    // TaskStatusRepository::saveTaskStatus.
    QCoro::Task<QList<TaskStatusRecord>> taskStatuses(QString cardID);

    // ---- Time-session operations (DatabaseSessions.cpp; the statements and the end rules are in
    // TimeSessionRepository, which the focus timer's and the automatic start's own transactions call directly).
    // Writes post the change notice, except that updateSession and setMood throw RepositoryError::notFound instead
    // when the session is gone, and endOpenSession posts only when it ended a session.
    QCoro::Task<QList<TimeSession>> allSessions(); // oldest start first
    QCoro::Task<QList<TimeSession>> sessions(QString cardID); // newest start first
    QCoro::Task<QList<TimeSession>> openSessions();
    // The newest open session.
    QCoro::Task<std::optional<TimeSession>> openSession();
    QCoro::Task<> insertSession(TimeSession session);
    QCoro::Task<> updateSession(TimeSession session, bool writeMood);
    QCoro::Task<> deleteSession(QString sessionID);
    QCoro::Task<> setMood(std::optional<Mood> mood, QString sessionID);
    // In its own transaction: ends the newest open session when it passes the filters given, capped by the end
    // rules (TimeSessionRepository::endOpenSession). Returns the ended session.
    QCoro::Task<std::optional<TimeSession>>
    endOpenSession(QDateTime at, std::optional<QString> startedHereID = std::nullopt,
                   std::optional<QDateTime> vouchedAt = std::nullopt,
                   std::optional<TimeSession::PendingEnd> pendingEnd = std::nullopt,
                   std::optional<QSet<QString>> allowedCardIDs = std::nullopt,
                   std::optional<TimeSession::Source> source = std::nullopt,
                   std::optional<QString> expectedSessionID = std::nullopt);

    // ---- Diagnostics (DatabaseDiagnostics.cpp). Writes nothing, posts nothing.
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
