/*
 * Keeps suspended coroutines in a map sorted by deadline and resumes them when time is moved by
 * hand. sleep() awaits a SleepAwaiter, which files the coroutine's handle; advanceTo() or the
 * owner's destruction takes the entry out and resumes it.
 */
#include "base/VirtualClock.h"

#include <QCoreApplication>

namespace tolvan {

VirtualClock::VirtualClock(QDateTime start) : m_now(std::move(start)) {}

VirtualClock::~VirtualClock() {
    // The owners' connections hold a raw pointer to this clock and must not outlive it. Remaining
    // sleepers are not resumed.
    for (auto& [key, sleeper] : m_sleepers)
        QObject::disconnect(sleeper.ownerGone);
}

// A zero or negative duration continues without suspending.
bool VirtualClock::SleepAwaiter::await_ready() const noexcept { return deadline <= clock->m_now; }

void VirtualClock::SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    // The sequence number keeps keys unique, so equal deadlines never collide in the map.
    const SleeperKey key{deadline.toMSecsSinceEpoch(), clock->m_sequence++};
    Sleeper& sleeper = clock->m_sleepers.emplace(key, Sleeper{h, {}}).first->second;
    if (!owner)
        return;
    VirtualClock* const wakingClock = clock;
    sleeper.ownerGone = QObject::connect(owner, &QObject::destroyed, [wakingClock, key] {
        const auto it = wakingClock->m_sleepers.find(key);
        if (it == wakingClock->m_sleepers.end())
            return;
        const std::coroutine_handle<> handle = it->second.handle;
        QObject::disconnect(it->second.ownerGone);
        // Erased before resuming, because the coroutine may sleep again and change the map.
        wakingClock->m_sleepers.erase(it);
        handle.resume();
    });
}

QCoro::Task<> VirtualClock::sleep(std::chrono::milliseconds duration) {
    co_await SleepAwaiter{this, m_now.addMSecs(duration.count())};
}

QCoro::Task<> VirtualClock::sleep(std::chrono::milliseconds duration, const QObject& owner) {
    co_await SleepAwaiter{this, m_now.addMSecs(duration.count()), &owner};
}

void VirtualClock::advanceTo(const QDateTime& time) {
    const qint64 target = time.toMSecsSinceEpoch();
    // Lets work already posted fall asleep first, so its deadlines are seen below.
    QCoreApplication::sendPostedEvents();
    // The earliest entry is looked up anew each round, so sleeps begun by woken coroutines count
    // too: advancing 10 s wakes a repeating 3 s sleeper at 3, 6 and 9.
    while (!m_sleepers.empty() && m_sleepers.begin()->first.first <= target) {
        auto it = m_sleepers.begin();
        const std::coroutine_handle<> handle = it->second.handle;
        QObject::disconnect(it->second.ownerGone);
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
