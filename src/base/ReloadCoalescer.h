#pragma once

#include "base/Completion.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

// Folds the reloads that change notices ask for: at most one reload in flight and at most one waiting, so a burst
// of any number of notices costs at most two reloads. Every request is answered by a reload that begins after it
// (the notice may be about data the running reload has already read past):
//   - idle: the request schedules a reload on a later turn of the event loop; requests made before it begins join it;
//   - reloading: the request joins the one pending reload, which begins when the running one ends.
//
//   ReloadCoalescer m_reloads{[this] { return reload(); }};   // reload(): the model's own guarded coroutine
//   connect(notifier, &Notifier::changed, this, [this] { m_reloads.request(); });
//   auto reloaded = m_reloads.request();
//   co_await reloaded;                                        // rethrows the error of the reload that answered
//
// The reload is called on the main thread. The function (with its captures) is kept until the last reload it
// started has ended, also past the coalescer; a reload that outlives its model must check its object after each
// co_await (RequestGuard). Waiters are resumed through the application object, so they never wait for ever. When
// the coalescer is destroyed, no further reload begins: a scheduled or pending one is dropped and its waiters resume
// as if it had finished. Needs a QCoreApplication.
class ReloadCoalescer {
public:
    using Reload = std::function<QCoro::Task<>()>;

    explicit ReloadCoalescer(Reload reload);
    ~ReloadCoalescer();
    ReloadCoalescer(const ReloadCoalescer&) = delete;
    ReloadCoalescer& operator=(const ReloadCoalescer&) = delete;

    // Asks for a reload that begins after this call; the completion resolves when it has finished, or fails with
    // its error. May be ignored.
    Completion<> request();

    // A reload is running.
    bool isReloading() const;
    // A reload is scheduled or waiting for the running one to end.
    bool hasPending() const;

private:
    struct State;
    static QCoro::Task<> drive(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace tolvan
