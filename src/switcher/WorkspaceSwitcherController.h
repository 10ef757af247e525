#pragma once

#include "store/Card.h"
#include "switcher/SwitcherState.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class BoardModel;
class WorkCoordinator;
class WorkspaceModel;
class WorkspaceTimingSettings;

// Takes back a registration (an observer, an event monitor); empty when nothing was registered.
using SwitcherRemoval = std::function<void()>;

// The switcher's floating panel as the controller drives it. Its identity is the object itself: a task that began
// with one panel compares it with the controller's present one. Screen coordinates have y growing downwards.
class SwitcherPanelWindow {
public:
    virtual ~SwitcherPanelWindow() = default;
    virtual bool isVisible() const = 0;
    virtual void orderOut() = 0;
    // Makes the panel the key window, brings it to the front and activates the app.
    virtual void makeKeyAndOrderFront() = 0;
    // The size of the panel's frame.
    virtual QSize frameSize() const = 0;
    // Puts the frame's top-left corner there.
    virtual void setFrameOrigin(QPoint origin) = 0;
    // Centres the panel on the screen that holds the pointer.
    virtual void center() = 0;
    // Calls the handler whenever the panel stops being the key window, until the removal runs.
    virtual SwitcherRemoval observeResignKey(std::function<void()> handler) = 0;
};

// Where the status item's button is: its rectangle on screen and the available area of the screen it is on (of
// the main screen when it is on none; none with neither).
struct StatusButtonPlace {
    QRect rect;
    std::optional<QRect> screenArea;
};

// The pointer as the display knows it at one moment.
struct PointerState {
    bool isPressed = false; // any mouse button is down
    QPoint position;
};

// A key press in one of the app's windows, as the switcher's key monitor sees it.
struct SwitcherKeyPress {
    bool hasCommandModifier = false; // Ctrl, Alt or Meta is held
    QString text;
};

// A mouse-button press in one of the app's windows.
struct SwitcherClick {
    bool isInPanel = false;
    QPoint globalPosition;
};

// What the switcher's views call. Each closure runs the controller's operation of the same name; all but quit hold
// the controller weakly and do nothing once it is gone.
struct SwitcherActions {
    std::function<void(const QString& spaceUUID)> choose;
    std::function<void(const QString& cardID)> chooseCard;
    std::function<void(const QString& cardID)> startCard;
    std::function<void(const QString& spaceUUID)> beginRename;
    std::function<void()> commitRename;
    std::function<void(const QString& spaceUUID, const QString& color)> recolor;
    std::function<void(const QString& spaceUUID, const QString& projectID)> assign;
    std::function<void(const QString& spaceUUID, const QString& cardID)> bindCard;
    std::function<void(const QString& spaceUUID)> startTimer;
    std::function<void(const QString& spaceUUID)> openFolder;
    std::function<void(const QString& spaceUUID)> unbindCard;
    std::function<void()> stopTimer;
    std::function<void(bool shows)> setShowsNames;
    std::function<void(bool paused)> setPaused;
    std::function<void()> acknowledgeOnDesktopNote;
    std::function<void()> showTolvan;
    std::function<void()> quit;
    std::function<void()> dismiss;
};

// Owns the desktop switcher panel "Workspaces": opens it with a fresh SwitcherState, closes it, and carries out
// every action of its views (switching desktops, putting cards on desktops, Focus, renames, projects, the footer's
// toggles). Built once by the app and kept for the life of the process; everything runs on the main thread.
//
// Actions that finish at once post their message into the present state; asynchronous ones run as posted tasks
// that check the controller after every wait and post into the state they began with.
class WorkspaceSwitcherController final : public QObject {
    Q_OBJECT

public:
    struct Platform {
        // Makes the panel hosting the switcher's view over that state and those actions (not yet shown); its
        // Escape runs actions.dismiss. The panel keeps the state for as long as its view exists.
        std::function<std::shared_ptr<SwitcherPanelWindow>(std::shared_ptr<SwitcherState> state,
                                                           const SwitcherActions& actions)>
            makePanel;
        // Whether the app is the active one (a failed switch shows the panel again only then).
        std::function<bool()> isApplicationActive;
        // The app's one quit path.
        std::function<void()> quit;
        // Where the status button is; none when it is in no window.
        std::function<std::optional<StatusButtonPlace>(QObject* button)> buttonPlace;
        // The pointer's buttons and position now.
        std::function<PointerState()> pointer;
        // Calls the handler with the pointer's position at every left or right press outside the app's windows;
        // empty when it cannot be installed.
        std::function<SwitcherRemoval(std::function<void(QPoint)> handler)> monitorOutsideClicks;
        // Shows the handlers every key press (a true answer consumes it) and every left or right press in the
        // app's own windows before the windows get them; empty when it cannot be installed.
        std::function<SwitcherRemoval(SwitcherPanelWindow& panel, std::function<bool(const SwitcherKeyPress&)> keys,
                                      std::function<void(const SwitcherClick&)> clicks)>
            monitorLocalEvents;
    };

    WorkspaceSwitcherController(WorkspaceModel& workspaces, BoardModel& board, WorkCoordinator* coordinator,
                                WorkspaceTimingSettings* timingSettings, std::function<void()> showBoard,
                                QObject* statusButton, Platform platform, QObject* parent = nullptr);
    ~WorkspaceSwitcherController() override;

    static inline const QString noteAcknowledgedKey = QStringLiteral("workspaceOnDesktopNoteAcknowledged");

    SwitcherPanelWindow* panel() const { return m_panel.get(); }
    SwitcherState* state() const { return m_state.get(); }
    std::int64_t rowBuilds() const { return m_rowBuilds; }
    std::int64_t statusBuilds() const { return m_statusBuilds; }
    bool isSwitching() const { return m_isSwitching; }
    std::optional<bool> lastShowsNames() const { return m_lastShowsNames; }

    // The status button, when it appears after the controller was built.
    void setStatusButton(QObject* button) { m_statusButton = button; }
    QObject* statusButton() const { return m_statusButton.data(); }

    // Opens a new panel with a new state (closing any open one first), under the button or centred without one.
    void show(QObject* button);
    // Closes the panel and drops its state; harmless when nothing is open.
    void close();
    // One pass of each build: the rows and shortlist, and the Focus block, footer and on-desktop note.
    void rebuildRows();
    void rebuildStatus();

    SwitcherActions makeActions();

    // ---- Placement and dismissal.
    // The panel's top-left corner under the button: 4 points below it at its left edge, kept 4 points inside the
    // screen's available area on the left, then on the right, and above its bottom; the top is not limited.
    static QPoint placement(QSize panel, const StatusButtonPlace& button);
    void place(SwitcherPanelWindow& panel, QObject* button);
    void installDismissal(SwitcherPanelWindow& panel);
    void panelDidResignKey();
    void handleOutsideClick(QPoint globalPosition);
    // Whether the press is consumed: a digit chooses a desktop.
    bool handleKeyDown(const SwitcherKeyPress& press);
    void handleLocalClick(const SwitcherClick& click);
    bool isPressOnStatusButton() const;
    bool isEventOnStatusButton(QPoint globalPosition) const;

    // ---- The two lookups.
    // The active card bound to the desktop; an archived or deleted card counts as none.
    std::optional<Card> boundCard(const QString& spaceUUID) const;
    // The card with that id, archived cards included.
    std::optional<Card> cardWithID(const QString& cardID) const;

    // ---- The actions.
    void choose(const QString& spaceUUID);
    void chooseCard(const QString& cardID);
    void startCard(const QString& cardID);
    void beginRename(const QString& spaceUUID);
    void commitRename();
    void recolor(const QString& spaceUUID, const QString& color);
    void assign(const QString& spaceUUID, const QString& projectID);
    void bindCard(const QString& spaceUUID, const QString& cardID);
    void startTimer(const QString& spaceUUID);
    void openFolder(const QString& spaceUUID);
    void unbindCard(const QString& spaceUUID);
    void stopTimer();
    void setShowsNames(bool shows);
    void setPaused(bool paused);
    void acknowledgeOnDesktopNote();
    void showTolvan();
    void quit();

    // The draft for a rename of the desktop's card, or none (names hidden, no card).
    std::optional<CardRenameDraft> makeRenameDraft(const QString& spaceUUID) const;
    // Why an open rename can no longer be saved, or none.
    std::optional<QString> renameCancelReason(const CardRenameDraft& draft) const;

private:
    using Self = QPointer<WorkspaceSwitcherController>;

    // One loop's watches of what its last pass read: the first change posts one rebuild of that generation.
    struct Watches {
        QList<QMetaObject::Connection> connections;
        void clear();
    };
    // A loop: its generation counter and its pass.
    struct Loop {
        std::int64_t WorkspaceSwitcherController::*builds;
        void (WorkspaceSwitcherController::*rebuild)();
    };
    template <typename Sender, typename Signal>
    void watch(Watches& watches, const Sender* sender, Signal signal, const Loop& loop, std::int64_t generation);
    void watchRows(std::int64_t generation);
    void watchStatus(std::int64_t generation);
    std::optional<StatusButtonPlace> statusButtonPlace() const;

    bool showsNames() const;
    void post(const std::optional<QString>& text);
    std::shared_ptr<SwitcherState> prepareState();

    // Goes to the desktop; a failure is posted into the state present when the action began.
    QCoro::Task<bool> switchTo(QString spaceUUID, std::shared_ptr<SwitcherState> state);
    static QCoro::Task<> finishChoice(Self self, QString spaceUUID, std::shared_ptr<SwitcherPanelWindow> panel,
                                      std::shared_ptr<SwitcherState> state, std::optional<QString> before);
    static QCoro::Task<> startCardTask(Self self, QString cardID, std::shared_ptr<SwitcherPanelWindow> panel,
                                       std::shared_ptr<SwitcherState> earlier);
    static QCoro::Task<bool> startFocus(Self self, QString cardID, std::shared_ptr<SwitcherState> earlier);
    void reportFocusFailure(const std::shared_ptr<SwitcherState>& earlier, bool closedForPrompt);
    static QCoro::Task<std::optional<QString>> renameOutcome(Self self, CardRenameDraft draft);
    static QCoro::Task<> commitRenameTask(Self self, std::shared_ptr<SwitcherState> state, CardRenameDraft draft);
    static QCoro::Task<> recolorTask(Self self, QString spaceUUID, QString color, std::shared_ptr<SwitcherState> state);
    static QCoro::Task<> assignTask(Self self, QString spaceUUID, QString projectID,
                                    std::shared_ptr<SwitcherState> state);

    // 1 to 8: the open panel and what belongs to it.
    std::shared_ptr<SwitcherPanelWindow> m_panel;
    std::shared_ptr<SwitcherState> m_state;
    std::int64_t m_rowBuilds = 0;
    std::int64_t m_statusBuilds = 0;
    // Removals of the panel's dismissal registrations (the resign-key observer, the event monitors).
    std::function<void()> m_dismissObserver;
    QList<std::function<void()>> m_dismissMonitors;
    bool m_isSwitching = false;
    std::optional<bool> m_lastShowsNames;
    // 9 to 14: what the app hands in.
    WorkspaceModel& m_workspaces;
    BoardModel& m_board;
    WorkCoordinator* m_coordinator;
    WorkspaceTimingSettings* m_timingSettings;
    std::function<void()> m_showBoard;
    QPointer<QObject> m_statusButton;

    Platform m_platform;
    Watches m_rowWatches;
    Watches m_statusWatches;
};

} // namespace tolvan
