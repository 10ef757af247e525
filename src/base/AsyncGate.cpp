#include "base/AsyncGate.h"

namespace tolvan {

AsyncGate::AsyncGate(QObject* context) : m_context(context) {}

AsyncGate::Lease& AsyncGate::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        release();
        m_gate = std::exchange(other.m_gate, nullptr);
    }
    return *this;
}

void AsyncGate::Lease::release() {
    if (auto* gate = std::exchange(m_gate, nullptr))
        gate->handOff();
}

bool AsyncGate::Acquire::await_ready() const noexcept {
    // Only a free gate with nobody queued is taken at once; otherwise arrival order holds.
    if (!gate->m_held && gate->m_waiters.empty()) {
        gate->m_held = true;
        return true;
    }
    return false;
}

void AsyncGate::Acquire::await_suspend(std::coroutine_handle<> h) { gate->m_waiters.push_back(h); }

void AsyncGate::handOff() {
    if (m_waiters.empty()) {
        m_held = false;
        return;
    }
    // The gate stays held while the next waiter's resumption travels through the event loop, so nobody can
    // overtake it.
    auto next = m_waiters.front();
    m_waiters.pop_front();
    if (!m_context) {
        next.resume();
        return;
    }
    QMetaObject::invokeMethod(
        m_context.data(), [next]() { next.resume(); }, Qt::QueuedConnection);
}

} // namespace tolvan
