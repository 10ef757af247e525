/*
 * Puts its own pthread_create in front of the library's, so that a test can keep the creating
 * thread waiting around one thread start. Constructing a hold arms it through a thread-local
 * pointer. The next start on that thread takes it, runs begin(), creates the real thread and waits
 * in end(), while the new thread can already run.
 */
#include "ThreadStartHold.h"

#include <dlfcn.h>
#include <pthread.h>

#include <utility>

namespace tolvan::test {

namespace {
thread_local ThreadStartHold* armed = nullptr;
}

ThreadStartHold::ThreadStartHold(std::function<void()> before, std::chrono::milliseconds longest)
    : m_before(std::move(before))
    , m_longest(longest) {
    armed = this;
}

ThreadStartHold::~ThreadStartHold() {
    // A hold that was already taken, or replaced by a later one, must not disarm its successor.
    if (armed == this)
        armed = nullptr;
}

ThreadStartHold* ThreadStartHold::takeArmed() {
    // Disarms while taking, so one hold covers one start, and a thread started inside `before`
    // goes straight through.
    return std::exchange(armed, nullptr);
}

bool ThreadStartHold::holding() const {
    const std::lock_guard lock(m_mutex);
    return m_holding;
}

void ThreadStartHold::release() {
    const std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

void ThreadStartHold::begin() {
    if (m_before)
        m_before();
    // Locked only after `before` has run, so that callback can use holding() or release() without
    // deadlocking on m_mutex.
    const std::lock_guard lock(m_mutex);
    m_holding = true;
}

void ThreadStartHold::end() {
    std::unique_lock lock(m_mutex);
    // The predicate also catches a release() that came before the wait, which the notification
    // alone would miss.
    m_changed.wait_for(lock, m_longest, [this] { return m_released; });
    m_holding = false;
}

} // namespace tolvan::test

// Every thread this executable starts goes through here; only an armed hold changes anything.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT looks past this definition; finding this one again would recurse without end.
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    tolvan::test::ThreadStartHold* hold = tolvan::test::ThreadStartHold::takeArmed();
    if (!hold)
        return real(thread, attributes, start, argument);
    hold->begin();
    const int result = real(thread, attributes, start, argument);
    hold->end();
    return result;
}
