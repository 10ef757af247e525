#pragma once

#include "platform/Defaults.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace tolvan {

class FocusPanel;
class TimerModel;
class X11Connection;

// Owns the focus panel and shows it as the timer presents: the running stage in the normal window order, the
// rating stage above other windows and holding the keyboard, nothing while hidden. The panel is on every desktop
// and out of the taskbar and pager; those window states go through the app's X11 connection (none: offscreen, no
// states). The panel's frame is kept in the defaults between runs; a frame whose title strip is on no screen is
// centred again.
class FocusPanelController final : public QObject {
    Q_OBJECT

public:
    // The timer and the connection must outlive the controller. Shows a session already running or waiting for
    // its rating at once.
    FocusPanelController(TimerModel& timer, Defaults defaults, X11Connection* x11, QObject* parent = nullptr);
    ~FocusPanelController() override;

    // The panel; null before the first show.
    FocusPanel* panel() const { return m_panel.get(); }

    // Shows or hides the panel for the timer's presentation now.
    void sync();
    // The close button: stops a running session (the panel comes back for the rating) or closes the rating
    // without a mood.
    void handleClose();
    // Moves a panel whose title strip is on no screen to the centre of the first screen.
    void keepOnScreen();

private:
    void scheduleSync();
    void screensChanged();
    void show();
    void makePanel();
    void placeFirstTime();
    void applyWindowStates(bool above);
    // Gives the panel the keyboard (once per rating: the stage opening, not every later sync).
    void activate();
    void saveFrame();

    TimerModel& m_timer;
    Defaults m_defaults;
    X11Connection* m_x11;
    std::unique_ptr<FocusPanel> m_panel;
    bool m_hasPositioned = false;
    bool m_syncScheduled = false;
    QString m_activatedRating;
};

} // namespace tolvan
