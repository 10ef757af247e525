#include "base/InBackground.h"

#include "base/BackgroundPool.h"

#include <QObject>
#include <QThreadPool>

namespace tolvan::detail {

void BackgroundJob::start(std::unique_ptr<BackgroundJob> job, std::coroutine_handle<> resume) {
    job->m_resume = resume;
    // Lives on the awaiting thread, so the resumption posted to it runs there; it goes with that resumption.
    job->m_context = new QObject;
    job->setAutoDelete(true);
    backgroundPool().start(job.release());
}

void BackgroundJob::run() {
    execute();
    QObject* context = m_context;
    const std::coroutine_handle<> resume = m_resume;
    QMetaObject::invokeMethod(
        context,
        [context, resume]() {
            context->deleteLater();
            resume.resume();
        },
        Qt::QueuedConnection);
}

} // namespace tolvan::detail
