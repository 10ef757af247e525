#pragma once

#include "services/SendToFolderModel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tolvan {

class SendToFolderPanel;
class X11Connection;

// The send-to-folder panel and its keys. The panel is a tool window with the window manager's frame, above other
// windows, centred, made once and reused; each show activates it with the request's time stamp so that it takes
// the keyboard. While shown, an application event filter (the key monitor) handles Return, Enter, Escape and the
// arrows when the panel is the active window. Owns the model and the panel. Main thread.
//
// onCancel runs from within the panel's key handling or its close: the service drops the controller later
// (deleteLater), never inside that call.
class SendToFolderPanelController final : public QObject {
    Q_OBJECT

public:
    using Commit = std::function<void(SendToFolderModel&)>;
    using Cancel = std::function<void()>;

    SendToFolderPanelController(std::unique_ptr<SendToFolderModel> model, Commit onCommit, Cancel onCancel,
                                X11Connection* x11 = nullptr, QObject* parent = nullptr);
    ~SendToFolderPanelController() override;

    SendToFolderModel& model() const { return *m_model; }
    // The panel once shown; null before.
    QWidget* panel() const;

    // Builds the panel on first use, titles and centres it, brings it up and activates it (with the X server time
    // of the request that asked for it, when known), then installs the key monitor.
    void show(std::optional<quint32> userTime = std::nullopt);
    // Hides the panel without calling anything back.
    void orderOut();

    void installKeyMonitor();
    void removeKeyMonitor();
    bool hasKeyMonitor() const { return m_keyMonitor; }

    // The commit action: when the model can commit, running, then onCommit.
    void commit();
    // Whether the panel consumed the key.
    bool handleKey(const QKeyEvent& event);
    // The title bar's close: the monitor removed, onCancel; the panel may close.
    bool windowShouldClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activate(std::optional<quint32> userTime);

    std::unique_ptr<SendToFolderModel> m_model;
    Commit m_onCommit;
    Cancel m_onCancel;
    X11Connection* m_x11 = nullptr;
    std::unique_ptr<SendToFolderPanel> m_panel;
    bool m_keyMonitor = false;
};

// The X server time carried by a startup-notification id ("…_TIME<number>"), if any.
std::optional<quint32> startupIdTime(const QByteArray& startupId);

} // namespace tolvan
