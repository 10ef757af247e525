#pragma once

#include "base/CancelToken.h"
#include "desktops/SpaceDisplay.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvan {

// The native number of one of the app's windows (QWindow::winId() once it has a platform window); 0 when the window
// has none yet.
using WindowNumber = std::uint64_t;

// How the rest of the app reaches the desktops (virtual desktops of the window manager). A desktop is identified by
// its UUID text everywhere. Every operation runs on the main thread; providers keep no desktop state, so each query
// asks the window system afresh. When desktops cannot be reached every answer is the empty or negative one.
class SpaceProviding {
public:
    using ActiveSpaceHandler = std::function<void(const std::optional<QString>& activeSpaceUUID)>;

    virtual ~SpaceProviding() = default;

    // Whether desktops can be read and switched.
    virtual bool isAvailable() const = 0;
    // The desktop the user is on, or none.
    virtual std::optional<QString> activeSpaceUUID() const = 0;
    // Every display with its desktops.
    virtual QList<SpaceDisplay> displays() const = 0;

    // Makes the desktop current on its display and waits until that is seen; true when it was. Cancelling the
    // token ends the wait with false.
    virtual QCoro::Task<bool> switchToSpace(QString spaceUUID, CancelToken cancel) = 0;
    QCoro::Task<bool> switchToSpace(QString spaceUUID) { return switchToSpace(std::move(spaceUUID), CancelToken()); }

    // Calls the handler on the main thread after every change of the active desktop, with the desktop active at
    // that moment. A new registration replaces the previous one.
    virtual void observeActiveSpace(ActiveSpaceHandler handler) = 0;
    // Ends the registration, if there is one.
    virtual void stopObservingActiveSpace() = 0;

    // Places one of the app's windows on exactly that desktop; true when the window system confirms it. Cancelling
    // the token ends the wait with false.
    virtual QCoro::Task<bool> moveWindow(WindowNumber window, QString spaceUUID, CancelToken cancel) = 0;
    QCoro::Task<bool> moveWindow(WindowNumber window, QString spaceUUID) {
        return moveWindow(window, std::move(spaceUUID), CancelToken());
    }
    // Whether windows can be moved between desktops.
    virtual bool canPlaceWindows() const = 0;
};

} // namespace tolvan
