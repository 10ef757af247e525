#include "store/Database.h"

#include <pthread.h>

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

void Database::serve() {
    pthread_setname_np(pthread_self(), "tolvan-database");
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
