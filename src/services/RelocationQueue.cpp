/*
 * Runs relocation jobs one after another on a single worker thread and hands the outcomes to the
 * awaiting coroutine. A job's facts, plan and run are all made when its turn comes, not when it is
 * queued. It therefore sees the folder as the jobs before it left it.
 */
#include "services/RelocationQueue.h"

#include "services/BoardRelocationEnvironment.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvan {

RelocationQueue::RelocationQueue() {
    // One thread is what keeps the jobs serial; with a second, two runs could overlap in one
    // folder.
    m_pool.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive between jobs.
    m_pool.setExpiryTimeout(-1);
}

RelocationQueue::~RelocationQueue() {
    m_pool.waitForDone();
}

RelocationQueue& RelocationQueue::shared() {
    static RelocationQueue queue;
    return queue;
}

QList<RelocationOutcome> RelocationQueue::perform(const RelocationJob& job) {
    const BoardRelocationEnvironment environment(job.destination);
    QList<SourceFacts> facts;
    facts.reserve(job.sources.size());
    for (const QUrl& source : job.sources)
        facts.append(environment.facts(source));
    const RelocationPlan plan = BoardRelocationEnvironment::plan(facts, job.mode, environment);
    SystemRelocationFileOperations operations;
    try {
        return RelocationRunner(operations, job.destination).run(plan);
    } catch (const RelocationRunner::RunFailure&) {
        // RunFailure comes before any item is touched, so the sources the plan refused are
        // reported as failed too.
        QList<RelocationOutcome> outcomes;
        for (const QUrl& source : job.sources)
            outcomes.append(
                {source, RelocationOutcome::Result::failed(RelocationOutcome::Stage::copying,
                                                           u"The destination folder could not be accessed."_qs)});
        return outcomes;
    }
}

QCoro::Task<QList<RelocationOutcome>> RelocationQueue::run(RelocationJob job) {
    QFuture<QList<RelocationOutcome>> future =
        QtConcurrent::run(&m_pool, [job = std::move(job)] { return perform(job); });
    co_return co_await future;
}

} // namespace tolvan
