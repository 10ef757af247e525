#pragma once

#include <QPointer>
#include <QtGlobal>

namespace tolvan {

// Counts the requests of one kind an object makes (loads of a card, checks of a root, …) so that only the newest
// may store its result. Lives in the object as a member.
class RequestGeneration {
public:
    // Begins a request and returns its ticket; every earlier ticket is superseded.
    quint64 begin() { return ++m_current; }
    // Supersedes every request under way without beginning one (the object switched to another card, say).
    void supersede() { ++m_current; }
    bool isCurrent(quint64 ticket) const { return ticket == m_current; }

private:
    quint64 m_current = 0;
};

// What a member coroutine checks after each co_await: that its object still exists (a coroutine does not keep it
// alive) and, when the guard was given a generation, that no newer request of that kind has begun since.
//
//   const RequestGuard guard(this);                 // only "the object is still there"
//   const RequestGuard guard(this, m_loads);        // also "this is still the newest load"
//   ...co_await...
//   if (!guard)
//       co_return;                                  // store nothing
//
// The generation must be a member of the owner: it is read only while the owner lives.
template <typename Owner> class RequestGuard {
public:
    explicit RequestGuard(Owner* owner)
        : m_owner(owner) {}
    // Begins a request of the generation.
    RequestGuard(Owner* owner, RequestGeneration& generation)
        : m_owner(owner)
        , m_generation(&generation)
        , m_ticket(generation.begin()) {}

    // The owner exists and the request has not been superseded.
    bool isCurrent() const { return m_owner && (!m_generation || m_generation->isCurrent(m_ticket)); }
    explicit operator bool() const { return isCurrent(); }
    // The owner exists (superseded or not).
    bool isAlive() const { return !m_owner.isNull(); }

    // The owner, or null once it is gone.
    Owner* get() const { return m_owner.data(); }
    Owner* operator->() const { return m_owner.data(); }

private:
    QPointer<Owner> m_owner;
    RequestGeneration* m_generation = nullptr;
    quint64 m_ticket = 0;
};

} // namespace tolvan
