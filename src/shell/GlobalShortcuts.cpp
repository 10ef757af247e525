/*
 * Builds the layout, the key grabs, the registry and the shortcuts over one X connection, each
 * resting on those before it, and makes the layout the current one until destruction.
 */
#include "shell/GlobalShortcuts.h"

#include "platform/Defaults.h"

#include <QPointer>

namespace tolvan {

GlobalShortcuts::GlobalShortcuts(X11Connection& connection, std::function<void()> toggle, QObject* parent)
    : QObject(parent)
    , m_layout(connection)
    , m_backend(connection, m_layout)
    , m_registry(std::make_unique<HotKeyRegistry>(m_backend))
    , m_shortcuts(std::make_unique<WorkspaceShortcuts>(Defaults::standard(), SystemShortcuts::standard(), *m_registry))
    , m_toggle(std::move(toggle)) {
    KeyboardLayout::setCurrent(&m_layout);
}

GlobalShortcuts::~GlobalShortcuts() {
    m_shortcuts.reset(); // ends its registrations while the backend is still here
    // A layout that another owner has made current since then is left in place.
    if (KeyboardLayout::current() == &m_layout)
        KeyboardLayout::setCurrent(nullptr);
}

void GlobalShortcuts::install() {
    m_shortcuts->install(m_toggle);
}

std::function<void()> GlobalShortcuts::reinstall() {
    // Held weakly, since the returned function may outlive this object.
    return [self = QPointer<GlobalShortcuts>(this)] {
        if (self)
            self->install();
    };
}

} // namespace tolvan
