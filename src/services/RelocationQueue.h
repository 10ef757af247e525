#pragma once

#include "services/RelocationPlan.h"
#include "services/RelocationRunner.h"

#include <QCoroTask>
#include <QList>
#include <QThreadPool>
#include <QUrl>

namespace tolvan {

// One send-to-folder run, by value: the sources, the card folder and the mode.
struct RelocationJob {
    QList<QUrl> sources;
    QUrl destination;
    RelocationMode mode = RelocationMode::copy;
};

// The app's one queue of relocation runs: facts, plan and run of each job on a worker thread of its own, one job at
// a time in the order they came, so that two runs into one folder never interleave (one run's sweep would take the
// other's staged package for stale). The outcomes come back on the caller's thread. A run that fails as a whole
// gives every source a failed copy.
class RelocationQueue {
public:
    RelocationQueue();
    ~RelocationQueue();

    // The app-wide queue.
    static RelocationQueue& shared();

    QCoro::Task<QList<RelocationOutcome>> run(RelocationJob job);

    // The work of one job, synchronous (what the worker runs).
    static QList<RelocationOutcome> perform(const RelocationJob& job);

private:
    QThreadPool m_pool;
};

} // namespace tolvan
