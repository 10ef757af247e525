#pragma once

#include "base/Completion.h"
#include "desktops/Pause.h"

#include <QObject>

#include <cstdint>
#include <map>

class QSocketNotifier;

namespace tolvan {

// Pauses that keep counting while the machine sleeps: each wait is a timer on CLOCK_BOOTTIME (a timerfd watched on
// the main thread), since Qt's timers run on the monotonic clock, which stands still in sleep. A pause ends true
// when its time has passed, false when it was cancelled (seen when its time is up) or no timer could be made. When
// this object goes, every pause still waiting ends false on a later turn.
class ContinuousPause final : public QObject {
    Q_OBJECT

public:
    explicit ContinuousPause(QObject* parent = nullptr);
    ~ContinuousPause() override;

    // A pause over this object, held weakly: once the object is gone it fails at once.
    Pause pause();

    QCoro::Task<bool> wait(std::chrono::milliseconds duration, CancelToken cancel);
    // Pauses under way.
    std::size_t waiting() const { return m_waiting.size(); }

private:
    struct Waiting {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        Completion<bool> done;
    };
    void end(std::uint64_t number, bool passed);

    std::uint64_t m_lastNumber = 0;
    std::map<std::uint64_t, Waiting> m_waiting;
};

} // namespace tolvan
