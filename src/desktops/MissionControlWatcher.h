#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tolvan {

// Whether the desktop overview is open now. Desktop overviews are drawn by the compositor, so no window of ours can
// see one: the probe asks the desktop shell. No answer, an error or no answer in time reads as closed.
class OverviewProbe {
public:
    virtual ~OverviewProbe() = default;
    virtual QCoro::Task<bool> isOverviewOpen() = 0;
};

// GNOME Shell's OverviewActive property (org.gnome.Shell at /org/gnome/Shell), read asynchronously on the session
// bus with a short timeout.
class GnomeShellOverviewProbe final : public OverviewProbe {
public:
    static constexpr std::chrono::milliseconds timeout{250};
    QCoro::Task<bool> isOverviewOpen() override;
};

// Tells whether the desktop overview is open, by polling the probe every half second while it runs (the controller
// runs it only while desktop labels exist). onChange hears only changes; a poll never overlaps the one before.
class MissionControlWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds interval{500};
    using ChangeHandler = std::function<void(bool isOpen)>;

    // The probe must outlive the watcher.
    explicit MissionControlWatcher(OverviewProbe& probe, QObject* parent = nullptr);

    bool isRunning() const { return m_timer.isActive(); }
    bool isOpen() const { return m_isOpen; }
    void setOnChange(ChangeHandler handler) { m_onChange = std::move(handler); }

    // Starts polling, with one poll at once; nothing when already running.
    void start();
    // Stops polling and reports a closed overview when it was open.
    void stop();
    // One poll now (skipped while one is under way).
    QCoro::Task<> poll();

private:
    void setOpen(bool open);

    OverviewProbe& m_probe;
    QTimer m_timer;
    bool m_isOpen = false;
    bool m_isPolling = false;
    ChangeHandler m_onChange;
};

} // namespace tolvan
