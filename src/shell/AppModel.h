#pragma once

#include "base/Completion.h"
#include "desktops/DesktopIdentityMigration.h"
#include "folders/NewCardLocationSettings.h"
#include "platform/Defaults.h"
#include "services/ServicesApp.h"
#include "shell/ModelGraph.h"
#include "shell/WindowRegistry.h"
#include "store/TolvanServices.h"
#include "timing/FocusSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class TolvanAppDelegate;
class WorkspaceShortcuts;
class X11Connection;

// The owner of the app's model graph. start() opens the shared store in the App Group container and builds the
// graph (ModelGraph) over it; once it is built the app is ready, and until then the windows show the start-up state.
// The settings made at launch (focus) and the clock outlive every graph.
class AppModel : public QObject, public ServicesApp {
    Q_OBJECT
public:
    // What the board window shows: the start-up is running, it failed (with the error's own text), or it is done.
    struct Startup {
        enum class Phase { failed, starting, ready };
        Phase phase = Phase::starting;
        QString message; // the failure's description

        static Startup starting() { return {Phase::starting, {}}; }
        static Startup ready() { return {Phase::ready, {}}; }
        static Startup failed(QString message) { return {Phase::failed, std::move(message)}; }
        bool operator==(const Startup&) const = default;
    };

    // The clock stamps the timer's sessions; it must outlive the model. Opens nothing.
    explicit AppModel(Clock& clock, QObject* parent = nullptr);
    explicit AppModel(QObject* parent = nullptr);
    ~AppModel() override;

    const Startup& startup() const { return m_startup; }
    // The store and the models, present after a successful start-up.
    ModelGraph* graph() const { return m_graph.get(); }
    const TolvanServices* services() const { return m_graph ? &m_graph->services() : nullptr; }
    FocusSettings& focus() { return m_focus; }
    NewCardLocationSettings& newCardLocation() { return m_newCardLocation; }
    // The desktop names of earlier versions: one for the process, made with the app model and kept over every graph;
    // start-up reads it again once the desktop labels' controller is built.
    DesktopIdentityMigration& desktopIdentityMigration() { return m_desktopIdentityMigration; }
    // The chooser of the new-card root (the app's panel); without one the choice is cancelled at once.
    void setNewCardFolderPicker(NewCardLocationSettings::FolderPicker picker) { m_folderPicker = std::move(picker); }
    bool isStarting() const { return m_starting.has_value(); }

    // Runs the start-up once at a time: a call while one runs waits for it; after a success it returns at once;
    // after a failure it runs the whole sequence again. Never throws.
    QCoro::Task<> start() override;
    // Releases the whole graph an earlier start left behind (models first, then the store), then starts again (the
    // failure view's "Try again").
    QCoro::Task<> retry();

    // The app's one X11 connection, which the graph's desktops use; it must outlive every graph. Set before start();
    // without one the first start-up makes one of its own, kept for the life of this model.
    void setX11Connection(X11Connection* x11) { m_x11 = x11; }
    // What makes the desktop labels' windows (none: no labels); it must outlive every graph. Set before start().
    void setDesktopLabelWindows(DesktopLabelWindowFactory* windows) { m_labelWindows = windows; }
    // What the desktop switcher's panel is made with (none: no switcher). Set before start().
    void setSwitcherPlatform(WorkspaceSwitcherController::Platform platform) {
        m_switcherPlatform = std::move(platform);
    }
    // The status item's button, under which the switcher opens (held weakly), once it exists.
    void setStatusButton(QObject* button);

    // The application delegate whose hooks start-up fills (none: no hooks). Held weakly; set before start().
    void setDelegate(TolvanAppDelegate* delegate);
    // The app's windows; the board window registers itself here.
    WindowRegistry& windows() { return m_windows; }
    // Brings the board window forward (shown, raised and activated); nothing when it is not registered.
    // The user time, when known, is the X server time of the action that asked (a second launch's startup id).
    void showBoardWindow(std::uint32_t userTime = 0) override;
    // The board of the built graph; null before a successful start-up.
    BoardModel* board() const override { return m_graph ? &m_graph->board() : nullptr; }
    QObject* lifetime() override { return this; }
    // What the status item's click (with its button) and the global hot key (none) do: close the switcher when its
    // panel is visible, else open it under the button or centred. Until there is a switcher it brings the board
    // window forward.
    void toggleSwitcher(QObject* button = nullptr);
    // The app's global shortcuts and the function that installs them again (held, not owned; none off X11), for
    // the settings window's shortcut section.
    void setWorkspaceShortcuts(WorkspaceShortcuts* shortcuts, std::function<void()> reinstall) {
        m_workspaceShortcuts = shortcuts;
        m_reinstallShortcuts = std::move(reinstall);
        emit workspaceShortcutsChanged();
    }
    WorkspaceShortcuts* workspaceShortcuts() const { return m_workspaceShortcuts; }
    const std::function<void()>& reinstallShortcuts() const { return m_reinstallShortcuts; }

    // When the app leaves: waits at most bound for the database jobs already queued, then releases the graph.
    // Returns false, leaving the graph in place, when the database thread is still busy: the process must then
    // end without joining it.
    bool leave(std::chrono::milliseconds bound);
    // Whether a time session was open at some point of this run (its once-a-second ticker may still be winding
    // down for up to a second after the session ended).
    bool hadOpenSession() const { return m_hadOpenSession; }

    // The file name of the database inside the container.
    static QString databaseFileName() { return QStringLiteral("Tolvan.sqlite"); }
    // The switch of automatic timing of earlier versions; nothing reads it any more.
    static QString obsoleteAutomaticTimingKey() { return WorkspaceTimingSettings::obsoleteAutomaticTimingKey; }

signals:
    void startupChanged();
    // The graph (and with it the services) was built or released.
    void servicesChanged();
    // The graph is about to be released: whatever holds references into it lets go now.
    void graphReleasing();
    void workspaceShortcutsChanged();

private:
    QCoro::Task<> runStartup();
    QCoro::Task<> runFirstLoads();
    void installDelegateHooks();
    void releaseGraph();
    void setStartup(Startup startup);
    void keepAsideIfUnreadable(Defaults suite);

    Startup m_startup;
    // The settings files that start-up found unreadable and kept aside; the board says so after its first load.
    QStringList m_keptAside;
    Clock& m_clock;
    FocusSettings m_focus;
    NewCardLocationSettings::FolderPicker m_folderPicker;
    NewCardLocationSettings m_newCardLocation;
    DesktopIdentityMigration m_desktopIdentityMigration;
    // Declared after what the graph's models hold references to, so it is released first.
    X11Connection* m_x11 = nullptr;
    DesktopLabelWindowFactory* m_labelWindows = nullptr;
    std::optional<WorkspaceSwitcherController::Platform> m_switcherPlatform;
    QPointer<QObject> m_statusButton;
    std::unique_ptr<X11Connection> m_ownX11;
    std::unique_ptr<ModelGraph> m_graph;
    std::optional<Completion<>> m_starting;
    QPointer<TolvanAppDelegate> m_delegate;
    bool m_hadOpenSession = false;
    WindowRegistry m_windows;
    WorkspaceShortcuts* m_workspaceShortcuts = nullptr;
    std::function<void()> m_reinstallShortcuts;
};

} // namespace tolvan
