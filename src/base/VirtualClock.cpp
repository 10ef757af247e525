#include "base/VirtualClock.h"

#include <QCoreApplication>

namespace tolvan {

VirtualClock::VirtualClock(QDateTime start) : m_now(std::move(start)) {}

void VirtualClock::SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    clock->m_sleepers.emplace(std::make_pair(deadline.toMSecsSinceEpoch(), clock->m_sequence++), h);
}

QCoro::Task<> VirtualClock::sleep(std::chrono::milliseconds duration) {
    co_await SleepAwaiter{this, m_now.addMSecs(duration.count())};
}

void VirtualClock::advanceTo(const QDateTime& time) {
    const qint64 target = time.toMSecsSinceEpoch();
    QCoreApplication::sendPostedEvents();
    while (!m_sleepers.empty() && m_sleepers.begin()->first.first <= target) {
        auto it = m_sleepers.begin();
        auto handle = it->second;
        m_now = QDateTime::fromMSecsSinceEpoch(it->first.first, Qt::UTC);
        m_sleepers.erase(it);
        handle.resume();
        QCoreApplication::sendPostedEvents();
    }
    if (time > m_now)
        m_now = time.toUTC();
    QCoreApplication::sendPostedEvents();
}

void VirtualClock::advance(std::chrono::milliseconds duration) { advanceTo(m_now.addMSecs(duration.count())); }

} // namespace tolvan
