#include "shell/QuitPath.h"

#include "base/PostedTask.h"

namespace tolvan {

QuitPath::QuitPath(std::function<void()> exit, QObject* parent)
    : QObject(parent)
    , m_exit(std::move(exit)) {}

void QuitPath::requestQuit() {
    if (m_quitting)
        return;
    m_quitting = true;
    emit quitRequested();
    if (m_holdBack && m_holdBack())
        return;
    exitLater();
}

void QuitPath::proceed() {
    if (m_quitting)
        exitLater();
}

void QuitPath::exitLater() {
    if (m_exiting)
        return;
    m_exiting = true;
    postCall(this, [this] {
        if (m_exit)
            m_exit();
    });
}

} // namespace tolvan
