#pragma once

#include "desktops/DesktopLabelWindowing.h"
#include "desktops/SpaceDisplay.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace tolvan {

class BoardModel;
class DesktopLabelSettings;
class MissionControlWatcher;
class SpaceProviding;
class WorkspaceModel;

// Keeps one label on each ordinary desktop that has a card: the card's name (or "Desktop " and the desktop's
// number) on its project's colour, placed on that desktop only and raised while the desktop overview is open. It
// redoes this in one pass whenever something that matters may have changed; requests during a pass make exactly one
// more pass. The labels are made through the factory (none: no labels).
class DesktopLabelController final : public QObject {
    Q_OBJECT

public:
    // The desktop types that get labels: the ordinary desktop only.
    static inline const QSet<qint64> labelledSpaceTypes{0};
    static constexpr int normalLevel = 0;
    static constexpr int overviewLevel = 3;

    // Everything given must outlive the controller.
    DesktopLabelController(WorkspaceModel& workspaces, BoardModel& board, SpaceProviding& provider,
                           DesktopLabelSettings& settings, MissionControlWatcher& watcher,
                           DesktopLabelWindowFactory* windows, QObject* parent = nullptr);
    ~DesktopLabelController() override;

    // Follows what the labels show and the desktop and screen notices, once.
    void start();
    // A pass now, or one more after the pass under way.
    QCoro::Task<> reconcile();
    // A reconcile on a later turn (the notices that the controller does not follow itself: a change of the number
    // of desktops, a wake).
    void requestReconcile();
    // The settings switch: stores it and reconciles.
    void setEnabled(bool enabled);
    void missionControlDidChange(bool isOpen);
    // Ends everything for good: no pass starts again, a pass that waits ends at its next check.
    void tearDown();
    void closeAllWindows();

    // The switch of the labels, which setEnabled stores.
    DesktopLabelSettings& settings() const { return m_settings; }
    const std::map<QString, std::shared_ptr<DesktopLabelPanel>>& windows() const { return m_windows; }
    bool isReconciling() const { return m_isReconciling; }
    // How many passes ran or began.
    int passes() const { return m_passes; }

    // The screen number of the display that lists the desktop, or none.
    static std::optional<std::uint32_t> screenForSpace(const QString& spaceUUID, const QList<SpaceDisplay>& displays);

private:
    // The desktops that show a label (of a labelled type, with a card bound) and, numbering them, every desktop in
    // the displays' order.
    struct LabelledSpaces {
        QStringList labelled;
        QStringList numbering;
    };

    QCoro::Task<> reconcilePass();
    LabelledSpaces labelledSpaces(const QList<SpaceDisplay>& displays) const;
    // Closes and forgets the windows of desktops no longer labelled.
    void closeWindowsOutside(const QStringList& labelled);
    void trackModels();
    void observedChange();
    void stopWatcherAndClose();
    QString nameFor(const std::optional<QString>& cardID, qsizetype number) const;
    QString colorFor(const std::optional<QString>& cardID) const;

    WorkspaceModel& m_workspaces;
    BoardModel& m_board;
    SpaceProviding& m_provider;
    DesktopLabelSettings& m_settings;
    MissionControlWatcher& m_watcher;
    DesktopLabelWindowFactory* m_factory;
    std::map<QString, std::shared_ptr<DesktopLabelPanel>> m_windows;
    bool m_isReconciling = false;
    bool m_wantsAnotherPass = false;
    qint64 m_generation = 0;
    bool m_isTornDown = false;
    bool m_observationPosted = false;
    int m_passes = 0;
    QList<QMetaObject::Connection> m_observers;
};

} // namespace tolvan
