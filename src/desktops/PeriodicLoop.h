#pragma once

#include "base/CancelToken.h"
#include "desktops/Pause.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

namespace tolvan {

// Runs a step after every pause of the interval until it is stopped or its owner is gone. It begins with its pause,
// so starting it runs nothing now. Stopping it (also by its going) cancels the pause under way.
class PeriodicLoop {
public:
    PeriodicLoop() = default;
    ~PeriodicLoop() { stop(); }
    PeriodicLoop(const PeriodicLoop&) = delete;
    PeriodicLoop& operator=(const PeriodicLoop&) = delete;

    bool isRunning() const { return m_running.has_value(); }
    // Starts the loop unless it runs already. The step runs on the owner's thread while the owner lives.
    void start(QObject* owner, const Pause& sleep, std::chrono::milliseconds interval, std::function<void()> step);
    void stop();

private:
    static QCoro::Task<> run(QPointer<QObject> owner, Pause sleep, std::chrono::milliseconds interval,
                             CancelToken cancel, std::function<void()> step);

    std::optional<CancelToken> m_running;
};

} // namespace tolvan
