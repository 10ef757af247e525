#pragma once

#include <QString>

namespace tolvan {

// Desktop notifications (org.freedesktop.Notifications on the session bus, application "Tolvan"): how the app tells
// of a refusal that a file manager, which shows no error output, would otherwise swallow.
class DesktopNotifying {
public:
    virtual ~DesktopNotifying() = default;
    virtual void notify(const QString& body) = 0;
};

class DesktopNotification final : public DesktopNotifying {
public:
    // Asks the notification service without waiting for its answer; nothing happens without one.
    void notify(const QString& body) override;
};

} // namespace tolvan
