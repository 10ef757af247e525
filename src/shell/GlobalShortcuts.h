#pragma once

#include "switcher/GlobalHotKey.h"
#include "switcher/WorkspaceShortcuts.h"
#include "switcher/X11HotKeyBackend.h"
#include "switcher/X11KeyboardLayout.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tolvan {

class X11Connection;

// The app's global shortcuts on its shared X connection: the server's keyboard layout (the one key names are read
// through), the hot keys as key grabs, and the workspace shortcuts over the standard defaults, installed with the
// switcher's toggle. Made once, before the switcher; released before the connection.
class GlobalShortcuts final : public QObject {
    Q_OBJECT
public:
    GlobalShortcuts(X11Connection& connection, std::function<void()> toggle, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    WorkspaceShortcuts& shortcuts() { return *m_shortcuts; }
    HotKeyRegistry& registry() { return *m_registry; }
    // Registers the hot keys again with the toggle.
    void install();
    // What the settings window calls after a change: install(), while this object exists.
    std::function<void()> reinstall();

private:
    X11KeyboardLayout m_layout;
    X11HotKeyBackend m_backend;
    std::unique_ptr<HotKeyRegistry> m_registry;
    std::unique_ptr<WorkspaceShortcuts> m_shortcuts;
    std::function<void()> m_toggle;
};

} // namespace tolvan
