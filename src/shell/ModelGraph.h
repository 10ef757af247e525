#pragma once

#include "analytics/AnalyticsModel.h"
#include "board/BoardModel.h"
#include "board/BoardViewSettings.h"
#include "desktops/ContinuousPause.h"
#include "desktops/DesktopLabelController.h"
#include "desktops/DesktopLabelSettings.h"
#include "desktops/MissionControlWatcher.h"
#include "desktops/SystemInputActivity.h"
#include "desktops/WorkCoordinator.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "desktops/WorkspaceTimingSettings.h"
#include "desktops/X11SpaceProvider.h"
#include "settings/DiagnosticsModel.h"
#include "store/TolvanServices.h"
#include "switcher/WorkspaceSwitcherController.h"
#include "timing/TimerModel.h"

#include <functional>
#include <memory>

namespace tolvan {

class Clock;
class FinderTagMirror;
class FocusSettings;
class NewCardLocationSettings;
class X11Connection;

// What the desktop switcher takes from outside the graph: its panel and the desktop's events, the action that
// brings the board window forward, and the status item's button (held weakly; none: no status item).
struct SwitcherSetup {
    WorkspaceSwitcherController::Platform platform;
    std::function<void()> showBoard;
    QObject* statusButton = nullptr;
};

// Everything one successful start-up builds: the store and every model over it, owned in one place. The members
// are declared in the order they are built, so C++ releases them in the reverse order: every model is gone before
// the store and the models it holds references to (a model keeps a Database&, not a share of the store). A retry
// of start-up releases the whole graph and builds a new one; nothing outside holds a reference into the graph
// longer than the graph lives.
//
// What outlives a retry stays with AppModel: the settings made at launch (focus, new-card location), the clock,
// and what needs no store (the status item, the quick-action provider).
class ModelGraph {
public:
    // Builds the models over an opened and migrated store. focus, newCardLocation, clock and the app's X11
    // connection must outlive the graph.
    // The desktop labels are made through labelWindows (none: no labels), which must outlive the graph too; the
    // desktop switcher with switcher (none: no switcher).
    ModelGraph(TolvanServices services, FocusSettings& focus, NewCardLocationSettings& newCardLocation, Clock& clock,
               X11Connection& x11, DesktopLabelWindowFactory* labelWindows = nullptr,
               const SwitcherSetup* switcher = nullptr);
    ~ModelGraph();

    ModelGraph(const ModelGraph&) = delete;
    ModelGraph& operator=(const ModelGraph&) = delete;

    const TolvanServices& services() const { return m_services; }
    Database& database() const { return *m_services.database; }
    TimerModel& timer() { return m_timer; }
    const TimerModel& timer() const { return m_timer; }
    SpaceProviding& spaceProvider() { return m_spaceProvider; }
    WorkspaceModel& workspaces() { return m_workspaces; }
    const WorkspaceModel& workspaces() const { return m_workspaces; }
    BoardModel& board() { return m_board; }
    const BoardModel& board() const { return m_board; }
    // The mirror of card statuses into the folders' file tags, and the badge switch (the board holds it too).
    FinderTagMirror& tagMirror() { return *m_tagMirror; }
    WorkCoordinator& workCoordinator() { return m_workCoordinator; }
    const WorkCoordinator& workCoordinator() const { return m_workCoordinator; }
    // The desktop switcher's controller; null when the graph was built without one.
    WorkspaceSwitcherController* switcher() const { return m_switcher.get(); }
    DesktopLabelSettings& desktopLabelSettings() { return m_labelSettings; }
    DesktopLabelController& desktopLabels() { return m_labels; }
    AnalyticsModel& analytics() { return m_analytics; }
    // The diagnostics window's model.
    DiagnosticsModel& diagnostics() { return m_diagnostics; }

private:
    // 1. The store: container, database executor, change notifier and what the start-up migration did.
    TolvanServices m_services;
    // 2. The timer: the one owner of the open time session.
    TimerModel m_timer;
    // 3. The desktops: the window manager's desktops on the app's X11 connection, the stored bindings of cards to
    //    desktops, and the workspace model over both (the desktop labels reach the provider too).
    X11SpaceProvider m_spaceProvider;
    WorkspaceBindings m_workspaceBindings;
    WorkspaceModel m_workspaces;
    // 4. The board view settings, the file-tag mirror and the board model (over the timer, the desktops and the
    //    mirror). The work coordinator, the focus-length prompt, the file manager and the clipboard are set on it
    //    later.
    BoardViewSettings m_boardViewSettings;
    std::shared_ptr<FinderTagMirror> m_tagMirror;
    BoardModel m_board;
    // 5. On-desktop time: the pause setting, the idle time on the app's X11 connection, the pause between checks
    //    (counting time asleep) and the work coordinator, which hooks itself into the desktops and the timer and is
    //    set on the board.
    WorkspaceTimingSettings m_timingSettings;
    SystemInputActivity m_inputActivity;
    ContinuousPause m_checkPause;
    WorkCoordinator m_workCoordinator;
    // 6. The desktop switcher's controller, over the desktops, the board, the coordinator and the pause setting
    //    (the workspace shortcuts are the app's, made before the graph).
    std::unique_ptr<WorkspaceSwitcherController> m_switcher;
    // 7. The desktop labels: their switch, the desktop overview's watcher and the controller of the labels, which is
    //    told of changes of the number of desktops through a watch on the X11 connection.
    DesktopLabelSettings m_labelSettings;
    GnomeShellOverviewProbe m_overviewProbe;
    MissionControlWatcher m_overviewWatcher;
    DesktopLabelController m_labels;
    X11Connection& m_x11;
    int m_desktopCountWatch = 0;

    // 8. The diagnostics model: the report of the diagnostics window and its count of change notices.
    DiagnosticsModel m_diagnostics;

    // 9. The analytics model: reads the store on a read-only connection of its own, opened at the window's first
    //    showing.
    AnalyticsModel m_analytics;

    // 10. the focus panel, FocusBudgetPrompt and its panel (the focus-length prompt and the panel that shows it).
    // After the graph: the start-up is marked ready and the first loads run (AppModel::runFirstLoads).
};

} // namespace tolvan
