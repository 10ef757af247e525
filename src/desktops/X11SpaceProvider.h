#pragma once

#include "base/Clock.h"
#include "desktops/SpaceDescription.h"
#include "desktops/SpaceProviding.h"

#include <QObject>

#include <chrono>
#include <cstdint>

namespace tolvan {

// The desktops of an EWMH window manager on X11. Each virtual desktop is one desktop of a single display "Main"
// (the window manager's desktops span every monitor), identified by a UUID derived from its index, so that a
// binding made today still names the same desktop after a restart. Desktops are available while a live window
// manager announces _NET_CURRENT_DESKTOP and _NET_NUMBER_OF_DESKTOPS; without a display or a window manager every
// answer is the empty or negative one.
//
// Switching asks the window manager with a _NET_CURRENT_DESKTOP message and waits until the desktop is current;
// a window is placed with _NET_WM_DESKTOP and confirmed by reading the property back. Changes of the current
// desktop arrive as property notifications of the root window, on the main thread. Everything travels over the
// app's shared X11 connection, which must outlive the provider.
class X11Connection;

class X11SpaceProvider final : public QObject, public SpaceProviding {
    Q_OBJECT

public:
    // Works on the given connection; waits run on the given clock.
    explicit X11SpaceProvider(X11Connection& x11, Clock& clock = SystemClock::shared());
    ~X11SpaceProvider() override;

    // The stable UUID text (upper case, 36 characters) of the desktop with that 0-based index.
    static QString desktopUUID(std::uint32_t index);
    // The identifier of the one display that holds every desktop.
    static QString displayIdentifier();
    // Desktops beyond this many are not listed (a window manager never has that many).
    static constexpr std::uint32_t maximumDesktops = 1024;

    std::chrono::milliseconds arrivalTimeout() const { return m_arrivalTimeout; }
    std::chrono::milliseconds placementPollInterval() const { return m_placementPollInterval; }

    // The window manager's desktops as read now: one display, desktops numbered by their index.
    SpaceDescription description() const;

    bool isAvailable() const override;
    std::optional<QString> activeSpaceUUID() const override;
    QList<SpaceDisplay> displays() const override;
    using SpaceProviding::switchToSpace;
    QCoro::Task<bool> switchToSpace(QString spaceUUID, CancelToken cancel) override;
    void observeActiveSpace(ActiveSpaceHandler handler) override;
    void stopObservingActiveSpace() override;
    using SpaceProviding::moveWindow;
    QCoro::Task<bool> moveWindow(WindowNumber window, QString spaceUUID, CancelToken cancel) override;
    bool canPlaceWindows() const override;

private:
    struct RootFacts;
    struct WindowFacts;
    struct Support;

    bool isUsable() const;
    RootFacts readRoot() const;
    Support readSupport() const;
    WindowFacts readWindow(std::uint32_t window) const;
    static SpaceDescription describe(const RootFacts& facts);
    static bool isPlacedOn(const WindowFacts& facts, std::uint32_t desktop);
    void currentDesktopChanged();

    const std::chrono::milliseconds m_arrivalTimeout{2000};
    const std::chrono::milliseconds m_arrivalPollInterval{50};
    const std::chrono::milliseconds m_placementTimeout{500};
    const std::chrono::milliseconds m_placementPollInterval{20};
    X11Connection& m_x;
    Clock& m_clock;
    std::uint32_t m_wmState = 0;
    int m_watch = 0;
    ActiveSpaceHandler m_handler;
    std::optional<QString> m_lastReported;
};

} // namespace tolvan
