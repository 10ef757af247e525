#pragma once

#include "switcher/WorkspaceSwitcherController.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvan {

class Announcer;
class X11Connection;

// What the switcher's controller reaches of the desktop: its panel (SwitcherPanel hosting WorkspaceSwitcherView),
// where the status button is, the pointer, presses anywhere on the display and the app's own key and mouse events,
// and whether the app is still the active one after the panel went away for a switch. On X11 through the app's
// connection; without one (offscreen) the panel is placed by the toolkit and only the app's own events are seen.
class SwitcherPlatform final : public QObject {
    Q_OBJECT

public:
    struct Services {
        // The app's X11 connection (none off X11); must outlive this object.
        X11Connection* x11 = nullptr;
        // The newest server time of the user's input the app has seen (0: unknown).
        std::function<std::uint32_t()> userTime;
        // The status button's rectangle on screen (none: it is in no window).
        std::function<std::optional<QRect>(QObject* button)> buttonRect;
        // Where the views announce (none: nowhere).
        std::function<Announcer*()> announcer;
        std::function<void()> quit;
    };

    explicit SwitcherPlatform(Services services, QObject* parent = nullptr);
    ~SwitcherPlatform() override;

    WorkspaceSwitcherController::Platform platform();

    // ---- The parts, for the platform and for tests.
    std::shared_ptr<SwitcherPanelWindow> makePanel(std::shared_ptr<SwitcherState> state,
                                                   const SwitcherActions& actions);
    std::optional<StatusButtonPlace> buttonPlace(QObject* button) const;
    PointerState pointer() const;
    SwitcherRemoval monitorOutsideClicks(std::function<void(QPoint)> handler);
    SwitcherRemoval monitorLocalEvents(SwitcherPanelWindow& panel, std::function<bool(const SwitcherKeyPress&)> keys,
                                       std::function<void(const SwitcherClick&)> clicks);
    // The active window is still the one that took the focus when the panel last went away, or one of the app's.
    bool isApplicationActive();

    // Whether a window of the display (the root's child under the pointer) holds one of the app's windows.
    bool isAppWindow(std::uint32_t topLevel) const;
    // The window the panel handed the focus to when it last went away (none: no change seen yet).
    void panelWentAway();

private:
    std::optional<std::uint32_t> activeWindow() const;

    Services m_services;
    QPointer<X11Connection> m_x11;
    int m_activeWatch = 0;
    std::optional<std::uint32_t> m_activeWhenHidden;
    std::optional<std::uint32_t> m_tookFocus;
    bool m_watchingFocus = false;
};

} // namespace tolvan
