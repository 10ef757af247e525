#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tolvan::test {

// Holds up the start of the next thread the creating thread starts, to show what the new thread does before its
// creator has got its handle back. While the hold lives, the next pthread_create on this thread first calls
// `before`, then creates the thread, then waits (at most `longest`, or until release()) before returning to its
// caller (std::thread's constructor, say). Other threads' starts are not touched.
class ThreadStartHold {
public:
    ThreadStartHold(std::function<void()> before, std::chrono::milliseconds longest);
    ~ThreadStartHold();
    ThreadStartHold(const ThreadStartHold&) = delete;
    ThreadStartHold& operator=(const ThreadStartHold&) = delete;

    // Whether the creating thread is inside the held start right now. Safe from any thread.
    bool holding() const;
    // Ends the wait early. Safe from any thread.
    void release();

    // Called by the pthread_create of the test executable.
    static ThreadStartHold* takeArmed();
    // Calls `before` and starts holding.
    void begin();
    // Waits for release() or the longest hold, then stops holding.
    void end();

private:
    std::function<void()> m_before;
    std::chrono::milliseconds m_longest;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
};

} // namespace tolvan::test
