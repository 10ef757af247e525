/*
 * Latches the first quit request, signals it, then posts the exit callback to the event loop.
 */
#include "shell/QuitPath.h"

#include "base/PostedTask.h"

namespace tolvan {

QuitPath::QuitPath(std::function<void()> exit, QObject* parent)
    : QObject(parent)
    , m_exit(std::move(exit)) {}

void QuitPath::requestQuit() {
    if (m_quitting)
        return;
    // Set before the signal, so a slot that asks again returns at once.
    m_quitting = true;
    emit quitRequested();
    postCall(this, [this] {
        if (m_exit)
            m_exit();
    });
}

} // namespace tolvan
