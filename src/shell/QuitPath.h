#pragma once

#include <QObject>

#include <functional>

namespace tolvan {

// The one way the app quits. Closing the board window does not quit (the app keeps running without a window);
// the Quit command, the status item's menu and the termination signals all ask here, so the steps before exit
// are taken once, whoever asked.
class QuitPath : public QObject {
    Q_OBJECT
public:
    // exit ends the app's event loop (the app passes QCoreApplication::quit).
    explicit QuitPath(std::function<void()> exit, QObject* parent = nullptr);

    // The first request tells observers (quitRequested) and exits on a later turn of the event loop, so the caller
    // returns first; later requests do nothing.
    void requestQuit();
    bool isQuitting() const { return m_quitting; }

signals:
    void quitRequested();

private:
    std::function<void()> m_exit;
    bool m_quitting = false;
};

} // namespace tolvan
