#pragma once

#include "base/AsyncGate.h"
#include "base/CancelToken.h"
#include "base/ChangeSignal.h"
#include "base/Completion.h"
#include "board/WorkCoordinating.h"
#include "desktops/InputActivityReading.h"
#include "desktops/Pause.h"
#include "desktops/PeriodicLoop.h"
#include "desktops/WorkDecision.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class TimerModel;
class WorkspaceModel;
class WorkspaceTimingSettings;

// Records automatic on-desktop time. Every event that may change whether time should be recorded (a desktop or
// binding change, a board load, the end of Focus, a periodic check, display sleep, wake, a pause) is asked here: its
// desktop's card, the pause and the idle time are taken at that moment, and its decision (WorkDecision) runs later,
// strictly after the previous one, and is carried out through the timer, the only writer of time sessions. A close
// that failed is retried on every later event; while something can be recorded a check runs every 15 seconds.
//
// "Now" is always the timer's clock (a wall clock, which counts time asleep); the pause between checks must count
// time asleep too. Every hook, queued operation and loop holds the coordinator weakly. pendingClose, isPaused,
// isOpenBlocked, isInputUnavailable and here signal only on a real change; changes() follows isPaused.
class WorkCoordinator final : public QObject, public WorkCoordinating {
    Q_OBJECT

public:
    using CardLookup = std::function<std::optional<Card>(const QString& cardID)>;

    // An idle reading taken when an event was asked; it answers its figure whenever it is read.
    struct ReadWhenAsked final : InputActivityReading {
        std::optional<double> figure;
        QDateTime readAt;

        ReadWhenAsked(std::optional<double> figure, QDateTime readAt)
            : figure(figure)
            , readAt(std::move(readAt)) {}
        std::optional<double> secondsSinceLastInput() override { return figure; }
    };

    // The timer, the desktop model, the settings and the idle reading must outlive the coordinator. Installs the
    // desktop model's two hooks and the timer's Focus-end hook; does nothing else until resume().
    WorkCoordinator(TimerModel& timer, WorkspaceModel& workspaces, WorkspaceTimingSettings& settings,
                    InputActivityReading& input, Pause sleep, CardLookup cardByID, QObject* parent = nullptr);
    ~WorkCoordinator() override;

    // ---- What the board reads and asks.
    const ChangeSignal& changes() const override { return m_changes; }
    const TimerModel& timer() const override;
    const WorkspaceProviding& workspaces() const override;
    bool isPaused() const override { return m_isPaused; }
    void boardReloaded(QDateTime at, std::optional<QString> currentSpaceUUID) override;
    QCoro::Task<> startFocus(Card card, qint64 targetSeconds, bool useStoredTarget) override;
    // Starts Focus on the card (none: the settings' target) in turn with the decisions; works before the first resume
    // and while paused.
    QCoro::Task<> startFocus(Card card, std::optional<qint64> targetSeconds);

    // ---- Readable state.
    const WorkDecision::Here& here() const { return m_here; }
    bool isOpenBlocked() const { return m_isOpenBlocked; }
    bool isInputUnavailable() const { return m_isInputUnavailable; }
    const std::optional<WorkDecision::PendingClose>& pendingClose() const { return m_pendingClose; }
    bool isCheckPending() const { return m_isCheckPending; }
    const std::optional<QDateTime>& reference() const { return m_reference; }
    const std::optional<QDateTime>& lastCheck() const { return m_lastCheck; }
    // Whether checks are worth running now.
    bool needsCheck() const;
    // The timing status code, 0 to 8, that the switcher words.
    int timingStatus() const;

    // ---- Operations.
    // Makes the coordinator live (first at start-up, then on every wake): refreshes the desktops and asks the resume,
    // returning once its decision has been applied.
    QCoro::Task<> resume();
    // Asks the event for the desktop; the returned completion resolves once its decision has been applied. None
    // (nothing queued) before the first resume.
    std::optional<Completion<>> ask(WorkDecision::Event event, std::optional<QString> spaceUUID);
    // Stores the pause and asks its event, returning once its decision has been applied.
    QCoro::Task<> setPaused(bool paused);
    // Asks a check now, with the gap since the last one.
    void check();
    // Resolves once every operation queued before it has run.
    Completion<> afterQueued();

    // ---- Hooks (installed by the constructor).
    void desktopChanged(const std::optional<QString>& spaceUUID);
    void bindingsChanged();
    void focusEnded(const QDateTime& end);

    // The pause between checks, and the check gap that still counts as ordinary.
    static constexpr std::chrono::milliseconds checkInterval{15000};
    static constexpr double ordinaryCheckGapSeconds = 30;

signals:
    void pendingCloseChanged();
    void isPausedChanged();
    void isOpenBlockedChanged();
    void isInputUnavailableChanged();
    void hereChanged();

private:
    struct Asked {
        WorkDecision::Event event;
        WorkDecision::Here here;
        bool isPaused = false;
        qint64 shutdowns = 0;
        std::optional<ReadWhenAsked> reading;
    };
    enum class OpenOutcome { opened, notOpened, failed };
    using Operation = std::function<QCoro::Task<>(WorkCoordinator&)>;

    WorkDecision::Here hereFor(const std::optional<QString>& spaceUUID) const;
    std::optional<WorkDecision::OpenRow> openRow() const;
    WorkDecision::Situation situation(const WorkDecision::Here& here, bool paused) const;
    std::optional<ReadWhenAsked> readingWhenAsked(const WorkDecision::Event& event,
                                                  const WorkDecision::Here& here) const;
    Completion<> enqueue(Operation operation);
    static QCoro::Task<> runQueued(QPointer<WorkCoordinator> self, std::shared_ptr<AsyncGate> gate, Operation operation,
                                   Completion<> done);
    QCoro::Task<> decideAndApply(Asked asked);
    QCoro::Task<> apply(WorkDecision decision, std::optional<WorkDecision::OpenRow> row);
    QCoro::Task<OpenOutcome> openAutomatic(QString cardID, QDateTime at);
    QCoro::Task<> closeAutomatic(QString sessionID, QDateTime at);
    QCoro::Task<> startFocusNow(Card card, std::optional<qint64> targetSeconds);
    void updateLoop();
    void cancelLoop();

    void setPendingClose(std::optional<WorkDecision::PendingClose> pendingClose);
    void setIsPaused(bool paused);
    void setOpenBlocked(bool blocked);
    void setInputUnavailable(bool unavailable);
    void setHere(WorkDecision::Here here);

    TimerModel& m_timer;
    WorkspaceModel& m_workspaces;
    WorkspaceTimingSettings& m_settings;
    InputActivityReading& m_input;
    const Pause m_sleep;
    const CardLookup m_cardByID;
    ChangeSignal m_changes;
    // One operation at a time, in the order asked; shared with the operations waiting for it.
    std::shared_ptr<AsyncGate> m_gate;
    // The completions of operations not finished yet; a coordinator that goes resolves them.
    std::vector<Completion<>> m_outstanding;

    bool m_hasResumed = false;
    std::optional<QDateTime> m_reference;
    std::optional<WorkDecision::PendingClose> m_pendingClose;
    PeriodicLoop m_loop;
    std::optional<QDateTime> m_lastCheck;
    bool m_isCheckPending = false;
    bool m_isPaused = false;
    bool m_isOpenBlocked = false;
    bool m_isInputUnavailable = false;
    WorkDecision::Here m_here;
};

} // namespace tolvan
