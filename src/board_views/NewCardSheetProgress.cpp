#include "board_views/NewCardSheetProgress.h"

#include "base/Clock.h"

#include <QCoroTask>

#include <functional>

namespace tolvan {
namespace {

QCoro::Task<> showAfterDelay(Clock& clock, QPointer<NewCardSheetProgress> progress, quint64 run,
                             const quint64* currentRun, std::function<void()> show) {
    co_await clock.sleep(NewCardSheetProgress::delay, *progress);
    if (!progress || *currentRun != run)
        co_return;
    show();
}

} // namespace

NewCardSheetProgress::NewCardSheetProgress(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock) {}

void NewCardSheetProgress::setCreating(bool creating) {
    if (creating == m_isCreating)
        return;
    m_isCreating = creating;
    const quint64 run = ++m_run;
    if (!creating) {
        setShowsProgress(false);
        return;
    }
    // The wait ends on its own; a later change of the state makes it a stale run that shows nothing.
    showAfterDelay(m_clock, QPointer(this), run, &m_run, [this] { setShowsProgress(true); });
}

void NewCardSheetProgress::setShowsProgress(bool shows) {
    if (shows == m_showsProgress)
        return;
    m_showsProgress = shows;
    emit showsProgressChanged();
}

} // namespace tolvan
