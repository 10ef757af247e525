#pragma once

#include <QObject>

#include <functional>

namespace tolvan {

// The one way the app quits. Closing the board window does not quit (the app keeps running without a window);
// the Quit command (Ctrl+Q), the status item's menu, the install-location gate and the termination signals all ask
// here, so the steps before exit are taken once, whoever asked.
class QuitPath : public QObject {
    Q_OBJECT
public:
    // exit ends the app's event loop (the app passes QCoreApplication::quit).
    explicit QuitPath(std::function<void()> exit, QObject* parent = nullptr);

    // Asked on the first request: true holds the exit back until proceed() (the delegate has a session to end or
    // writes to finish); false, or no function, exits on a later turn.
    void setHoldBack(std::function<bool()> holdBack) { m_holdBack = std::move(holdBack); }

    // The first request tells observers (quitRequested) and exits on a later turn of the event loop, so the caller
    // returns first, unless the exit is held back; later requests do nothing.
    void requestQuit();
    // The held exit goes on (once).
    void proceed();
    bool isQuitting() const { return m_quitting; }

signals:
    void quitRequested();

private:
    void exitLater();

    std::function<void()> m_exit;
    std::function<bool()> m_holdBack;
    bool m_quitting = false;
    bool m_exiting = false;
};

} // namespace tolvan
