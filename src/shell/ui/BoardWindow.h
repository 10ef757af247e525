#pragma once

#include "folders/InstallLocation.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QToolBar;

namespace tolvan {

class Announcer;
class AppModel;
class MotionPreference;
class Pasteboard;
class RootView;
class Workspace;

// The board window: titled "Tolvan" (the status item and the Window menu find it by that title), 1180 by 760 by
// default, with the root view as its content and the toolbar's "Analytics" button. Where the app runs from a place
// it cannot work from, the install-location gate fills the window instead of the board.
class BoardWindow : public QMainWindow {
    Q_OBJECT
public:
    // With the verdict on where the running program lives.
    explicit BoardWindow(AppModel* app, QWidget* parent = nullptr);
    BoardWindow(AppModel* app, InstallLocation::Verdict installLocation, QWidget* parent = nullptr);
    ~BoardWindow() override;

    RootView* rootView() const { return m_root; }
    // The file manager and clipboard of the card detail pane, which the app makes once its store is open, with the
    // app's announcer and Reduce Motion setting; until they are given, the inspector shows its placeholder.
    // The setting is reached when the first pane is made (it asks the desktop's settings portal).
    void setDetailServices(Workspace* workspace, Pasteboard* pasteboard, Announcer* announcer,
                           std::function<MotionPreference*()> motion);
    QToolBar* toolbar() const { return m_toolbar; }

    static constexpr const char* windowTitleText = "Tolvan";

protected:
    void changeEvent(QEvent* event) override;

signals:
    // The gate's "Quit Tolvan": the app leaves through its quit path.
    void quitRequested();

private:
    void addToolbar(AppModel* app);
    // The toolbar's symbols in the text colour of the look now shown.
    void colourSymbols();

    RootView* m_root;
    QToolBar* m_toolbar = nullptr;
    QAction* m_analytics = nullptr;
    // The file manager the gate's "Reveal in Finder" asks; made only for the gate.
    std::unique_ptr<Workspace> m_gateWorkspace;
    Workspace* m_detailWorkspace = nullptr;
    Pasteboard* m_detailPasteboard = nullptr;
    Announcer* m_announcer = nullptr;
    std::function<MotionPreference*()> m_motion;
};

} // namespace tolvan
