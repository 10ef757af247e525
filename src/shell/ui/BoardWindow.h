#pragma once

#include "folders/InstallLocation.h"

#include <QMainWindow>
#include <QMargins>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;

namespace tolvan {

class Announcer;
class AppModel;
class MotionPreference;
class Pasteboard;
class RootView;
class Workspace;
class X11Connection;

// The board window: titled "Tolvan" (the status item and the Window menu find it by that title), 1180 by 760 by
// default, with the root view as its content. It opens with the frame it was last closed with, or else at its default
// size centred on its screen; either way within the screen's available area, and fitted into it again when the area
// changes so that it no longer holds the window (a panel appears). Its least size is its content's, except where the
// available area of the screen it is on cannot hold that: there it is what the area holds, anew whenever the window
// moves to another screen or the area changes. Its "Analytics" button stands at the end of the board's top bar.
// Where the app runs from a place it cannot work from, the install-location gate fills the window instead of the
// board.
class BoardWindow : public QMainWindow {
    Q_OBJECT
public:
    // With the verdict on where the running program lives.
    explicit BoardWindow(AppModel* app, QWidget* parent = nullptr);
    BoardWindow(AppModel* app, InstallLocation::Verdict installLocation, QWidget* parent = nullptr);
    ~BoardWindow() override;

    RootView* rootView() const { return m_root; }

    // Shows the window on the desktop the user is on, raised and activated for the user's action at that X server
    // time (0: the last input the app saw), also when it was on another desktop, closed or minimised.
    void bringForward(std::uint32_t userTime = 0);
    // "Analytics" (opens the Analytics window), shown at the trailing end of the board's top bar.
    QAction* analyticsAction() const { return m_analytics; }
    // The file manager and clipboard of the card detail pane, which the app makes once its store is open, with the
    // app's announcer and Reduce Motion setting; until they are given, the inspector shows its placeholder.
    // The setting is reached when the first pane is made (it asks the desktop's settings portal).
    void setDetailServices(Workspace* workspace, Pasteboard* pasteboard, Announcer* announcer,
                           std::function<MotionPreference*()> motion);

    static constexpr const char* windowTitleText = "Tolvan";
    // The key of the window's frame (size, position, maximized) in the standard defaults suite.
    static constexpr const char* frameKey = "boardWindowFrame";
    // Stores the frame as it is now; done when the window closes and when the app quits.
    void keepFrame();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

signals:
    // The gate's "Quit Tolvan": the app leaves through its quit path.
    void quitRequested();

private:
    void makeAnalyticsAction(AppModel* app);
    // The action's symbol in the text colour of the look now shown.
    void colourSymbols();
    // The title bar and borders around the window: as the window manager drew them once it has, and before that
    // a title bar's height, as when a kept frame is restored.
    QMargins decoration() const;
    // The content's least size, within the available area of the window's screen.
    void fitMinimumToScreen();
    // Follows the available area of the screen the window is on now.
    void followScreen();
    // The screen's available area changed: the least size anew, and a window that passes the area fitted into it.
    void fitIntoScreen();

    RootView* m_root;
    QAction* m_analytics = nullptr;
    // The file manager the gate's "Reveal in Finder" asks; made only for the gate.
    std::unique_ptr<Workspace> m_gateWorkspace;
    std::unique_ptr<Workspace> m_updateWorkspace;
    // Qt's X11 connection, for the desktop and the activation; made when first needed.
    std::unique_ptr<X11Connection> m_x11;
    Workspace* m_detailWorkspace = nullptr;
    Pasteboard* m_detailPasteboard = nullptr;
    Announcer* m_announcer = nullptr;
    std::function<MotionPreference*()> m_motion;
    // No kept frame: the first show centres the default frame on the screen, within its available area.
    bool m_opensAtDefaultFrame = false;
    QMetaObject::Connection m_screenArea;
    QMetaObject::Connection m_screenChange;
};

} // namespace tolvan
