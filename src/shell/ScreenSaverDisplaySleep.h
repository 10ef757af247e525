#pragma once

#include "shell/SleepNotices.h"

#include <xcb/xcb.h>

namespace tolvan {

class X11Connection;

// The displays' sleep and wake from the X screen saver's notifications on the app's shared X connection: the
// saver turning on is the displays going to sleep, turning off their wake.
class ScreenSaverDisplaySleep : public DisplaySleepNotices {
    Q_OBJECT
public:
    // The connection must outlive this object. Does nothing when the server has no screen saver extension.
    explicit ScreenSaverDisplaySleep(X11Connection& connection, QObject* parent = nullptr);
    ~ScreenSaverDisplaySleep() override;

    bool isListening() const { return m_listener != 0; }

private:
    void handle(const xcb_generic_event_t& event);

    X11Connection& m_connection;
    int m_listener = 0;
    std::uint8_t m_firstEvent = 0;
};

} // namespace tolvan
