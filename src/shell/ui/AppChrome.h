#pragma once

#include "folders/ui/FileDialogFolderChooser.h"
#include "shell/MenuCommands.h"
#include "shell/StatusItemController.h"
#include "shell/ui/MenuBarActions.h"
#include "shell/ui/StatusItem.h"

#include <functional>
#include <memory>

class QMainWindow;

namespace tolvan {

class AppModel;
class X11Connection;

// What the app shows around its windows, made at launch and kept for the life of the process: the app's icon, the
// menus of the board window with their shortcuts in every window, and the status item (shown at once, before the
// store opens, and also after a failed start-up).
class AppChrome final {
public:
    // The app and the board window must outlive this object; quit is what "Quit" and the status item's menu do; x11
    // is the app's X11 connection for the strip's window states (none off X11), outliving this object.
    AppChrome(AppModel& app, QMainWindow& boardWindow, std::function<void()> quit, X11Connection* x11 = nullptr);
    ~AppChrome();

    AppChrome(const AppChrome&) = delete;
    AppChrome& operator=(const AppChrome&) = delete;

    MenuCommands& commands() { return m_commands; }
    MenuBarActions& actions() { return m_actions; }
    StatusItemController& statusController() { return m_statusController; }
    // The status item, made on the event loop's next turn after the chrome.
    bool hasStatusItem() const { return m_statusItem != nullptr; }
    StatusItem& statusItem() { return *m_statusItem; }

private:
    FileDialogFolderChooser m_chooser;
    MenuCommands m_commands;
    MenuBarActions m_actions;
    X11Connection* m_x11;
    StatusItemController m_statusController;
    std::unique_ptr<StatusItem> m_statusItem;
};

} // namespace tolvan
