#include "store/Database.h"

#include <malloc.h>
#include <pthread.h>

#include <mutex>

namespace tolvan {

Database::Database(std::shared_ptr<SQLiteConnection> connection, QString path,
                   std::optional<DatabaseChangeNotifier> changeNotifier)
    : m_connection(std::move(connection))
    , m_path(std::move(path))
    , m_changeNotifier(std::move(changeNotifier))
    , m_resumeContext(std::make_unique<QObject>()) {
    m_thread = std::thread([this] { serve(); });
}

Database::~Database() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // A coroutine that awaited one of the last jobs may be the one destroying us, from inside a resumption that
    // this context delivers: the context goes on a later turn, after the resumptions already queued (which touch
    // only their own job's outcome).
    m_resumeContext.release()->deleteLater();
}

void Database::postChange() const {
    if (m_changeNotifier)
        m_changeNotifier->post();
}

void Database::enqueue(std::unique_ptr<detail::DatabaseJob> job, std::coroutine_handle<> resume) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Pending{std::move(job), resume});
    }
    m_wake.notify_one();
}

namespace {
// A read of a whole table builds tens of megabytes on the database thread, and the caller frees them soon after. By
// default the allocator hands such blocks back to the system after each read (large ones as their own mappings, the
// rest by trimming the thread's heap), and the next read pays for every page again in faults: kept by the allocator,
// the freed memory serves the next read. Small blocks are merged as they are freed instead of waiting in fast bins
// for one long consolidation at the next large request (the list of the next read). Set once, for the process.
void keepFreedMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_MXFAST, 0);
    });
}
} // namespace

void Database::serve() {
    pthread_setname_np(pthread_self(), "tolvan-database");
    keepFreedMemory();
    for (;;) {
        Pending next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and every job given has run
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        next.job->run(*m_connection);
        next.job.reset();
        const auto resume = next.resume;
        QMetaObject::invokeMethod(
            m_resumeContext.get(), [resume]() { resume.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace tolvan
