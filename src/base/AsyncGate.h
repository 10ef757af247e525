#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <memory>

namespace tolvan {

// A first-in-first-out asynchronous mutex for coroutines on one thread. `co_await gate.acquire()` suspends until the
// gate is free and gives a Lease; dropping the lease (or calling release()) hands the gate to the next waiter, whose
// resumption is posted to the event loop, so the code the leaver runs after releasing finishes before the next holder
// starts.
class AsyncGate {
public:
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { release(); }
        void release();
        bool holds() const { return m_gate != nullptr; }

    private:
        friend class AsyncGate;
        explicit Lease(AsyncGate* gate) : m_gate(gate) {}
        AsyncGate* m_gate = nullptr;
    };

    // Resumptions are posted through the context, so they run on its thread. Qt drops calls posted to an object
    // that is destroyed, which would leave the waiters suspended for ever: pass a context that outlives every
    // waiter (the application object), and keep the gate alive (e.g. shared) until the last lease is gone.
    explicit AsyncGate(QObject* context);
    AsyncGate(const AsyncGate&) = delete;
    AsyncGate& operator=(const AsyncGate&) = delete;

    struct Acquire {
        AsyncGate* gate;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h);
        Lease await_resume() const noexcept { return Lease(gate); }
    };
    Acquire acquire() { return Acquire{this}; }

    bool isHeld() const { return m_held; }
    std::size_t waiting() const { return m_waiters.size(); }

private:
    void handOff();

    QPointer<QObject> m_context;
    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace tolvan
