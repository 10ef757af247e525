#pragma once

#include "base/ChangeSignal.h"
#include "store/Card.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tolvan {

class TimerModel;
class WorkspaceProviding;

// What the board needs of the work coordinator, which records automatic on-desktop time: to be told after each load
// that the board's cards changed. Start-up sets it on the board once the coordinator exists; it must then outlive
// the board (or be taken off it first).
class WorkCoordinating {
public:
    virtual ~WorkCoordinating() = default;

    // Emits after any change of what the coordinator answers.
    virtual const ChangeSignal& changes() const = 0;
    // On-desktop time is paused by the user.
    virtual bool isPaused() const = 0;

    // The timer whose clock stamps the event, and the desktops whose current desktop goes with it.
    virtual const TimerModel& timer() const = 0;
    virtual const WorkspaceProviding& workspaces() const = 0;

    // The event that the board reloaded, at `at`, with the desktop shown then. Returns at once: until the
    // coordinator has been resumed once it does nothing, afterwards it decides on a later turn. Throws nothing.
    virtual void boardReloaded(QDateTime at, std::optional<QString> currentSpaceUUID) = 0;

    // ---- Card commands.
    // Starts focus on the card through the timer, in turn with the coordinator's own work (a pending close of an
    // automatic session first); afterwards focus on the card counts as present. Throws nothing.
    virtual QCoro::Task<> startFocus(Card card, qint64 targetSeconds, bool useStoredTarget) = 0;
};

} // namespace tolvan
