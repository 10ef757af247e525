#pragma once

#include "base/CancelToken.h"
#include "base/ChangeSignal.h"
#include "board/StartFocus.h"
#include "board/WorkspaceProviding.h"
#include "desktops/Pause.h"
#include "desktops/PeriodicLoop.h"
#include "desktops/SpaceDisplay.h"
#include "desktops/StatusWorkspaces.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvan {

class Clock;
class SpaceProviding;
class WorkspaceBindings;

// The outcome of binding a card to a given desktop, with its stored number.
enum class BindOutcome { bound = 0, occupied = 1, refused = 2 };

// The desktops as the whole app sees them, on the main thread: which desktop is current, the displays with their
// desktops, and which card is bound to which desktop. It reaches the desktops only through its provider and keeps
// the bindings in its store; it binds cards, switches to a card's desktop, answers each card's desktop state from
// what it last read, and tells the work coordinator of desktop and binding changes through two hooks.
//
// currentSpaceUUID, boundSpaceByCard and displays signal only when they really change, and changes() follows each
// of those signals. The model owns the provider's one active-desktop registration; whoever else needs the notice
// follows activeSpaceNoticed.
class WorkspaceModel final : public QObject, public WorkspaceProviding, public StatusWorkspaces {
    Q_OBJECT

public:
    // The number of the screen that counts as the main one now (the screen of the window with the keyboard focus,
    // else the primary screen), or none.
    using MainScreenNumber = std::function<std::optional<std::uint32_t>()>;
    using DesktopChangedHook = std::function<void(const std::optional<QString>& currentSpaceUUID)>;
    using BindingsChangedHook = std::function<void()>;

    // Reads the bindings, then the desktops, and registers for the provider's active-desktop notices. The provider
    // and the store must outlive the model; the clock stamps new bindings; the pause spaces the re-reads while
    // several displays have desktops of their own.
    WorkspaceModel(SpaceProviding& provider, WorkspaceBindings& store, Pause sleep, Clock& clock,
                   MainScreenNumber mainScreenNumber = {}, QObject* parent = nullptr);
    ~WorkspaceModel() override;

    SpaceProviding& provider() const { return m_provider; }
    WorkspaceBindings& store() const { return m_store; }

    // ---- What the board, the status item and the card views read.
    const ChangeSignal& changes() const override { return m_changes; }
    std::optional<QString> currentSpaceUUID() const override { return m_currentSpaceUUID; }
    QHash<QString, QString> boundSpaceByCard() const override { return m_boundSpaceByCard; }
    const QList<SpaceDisplay>& displays() const { return m_displays; }
    QStringList allSpaceUUIDs() const override;
    std::optional<QString> cardBoundToSpace(const QString& spaceUUID) const override;
    // From the state of the last refresh and reload; never asks the window system.
    WorkspaceState workspaceState(const QString& cardID) const override;
    bool isCurrentOnOtherDisplay(const QString& spaceUUID) const override;
    // Whether a re-read task runs (two or more displays with desktops of their own at the last refresh).
    bool isReReading() const { return m_reReading.isRunning(); }

    // ---- Operations.
    // Reads the desktops afresh. Calls no hook.
    void refresh();
    // Rebuilds boundSpaceByCard from the store; when it changed, calls onBindingsChanged. Of a stored list that
    // names one card or one desktop twice, the first binding in list order counts.
    void reloadBindings() override;
    DesktopAssignment assignToCurrentDesktop(const QString& cardID, const QSet<QString>& activeCardIDs) override;
    // Binds the card to that live desktop unless another active card holds it or the card already sits on a live
    // desktop (that one included).
    BindOutcome bind(const QString& cardID, const QString& spaceUUID, const QSet<QString>& activeCardIDs);
    QCoro::Task<bool> goToDesktop(QString cardID) override;
    QCoro::Task<bool> goToSpace(QString spaceUUID);
    void unbind(const QString& cardID) override;
    void unbindCards(const QSet<QString>& keptCardIDs) override;

    // ---- Hooks, set once when the work coordinator is built.
    void setOnDesktopChanged(DesktopChangedHook hook) { m_onDesktopChanged = std::move(hook); }
    void setOnBindingsChanged(BindingsChangedHook hook) { m_onBindingsChanged = std::move(hook); }

    // The provider's notice that the active desktop changed: refreshes, then calls onDesktopChanged with the
    // current desktop and raises activeSpaceNoticed, on every notice, also when the current desktop stayed.
    void activeSpaceDidChange();

    // The current desktop among these displays by the main-screen rule.
    static std::optional<QString> currentSpaceOnMainScreen(const QList<SpaceDisplay>& displays,
                                                           std::optional<std::uint32_t> mainScreenNumber);

signals:
    void currentSpaceUUIDChanged();
    void boundSpaceByCardChanged();
    void displaysChanged();
    // Every active-desktop notice of the provider, after the model has refreshed.
    void activeSpaceNoticed();

private:
    void scheduleReReading();
    void cancelReReading();

    SpaceProviding& m_provider;
    WorkspaceBindings& m_store;
    Clock& m_clock;
    const Pause m_sleep;
    const MainScreenNumber m_mainScreenNumber;
    ChangeSignal m_changes;

    std::optional<QString> m_currentSpaceUUID;
    QHash<QString, QString> m_boundSpaceByCard;
    // The other way round, rebuilt with it.
    QHash<QString, QString> m_cardBySpace;
    DesktopChangedHook m_onDesktopChanged;
    BindingsChangedHook m_onBindingsChanged;
    QSet<QString> m_liveSpaceUUIDs;
    QList<SpaceDisplay> m_displays;
    // Whether desktops could be read at the last refresh.
    bool m_available = false;
    PeriodicLoop m_reReading;
};

} // namespace tolvan
