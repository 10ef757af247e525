#include "shell/ui/AppChrome.h"

#include "platform/X11Connection.h"
#include "shell/AppModel.h"
#include "shell/ui/AppIcon.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

namespace tolvan {

AppChrome::AppChrome(AppModel& app, QMainWindow& boardWindow, std::function<void()> quit, X11Connection* x11)
    : m_chooser(&boardWindow)
    , m_commands(app)
    , m_actions(m_commands)
    , m_x11(x11 && x11->isApplicationConnection() ? x11 : nullptr)
    , m_statusController(app) {
    QApplication::setWindowIcon(appIcon());

    QPointer<AppModel> model(&app);
    m_commands.setOpenWindow([model](const QString& identifier) {
        if (model)
            model->windows().show(identifier);
    });
    m_commands.setFolderChooser(&m_chooser);
    m_commands.setQuit(quit);
    boardWindow.setMenuBar(m_actions.makeMenuBar(&boardWindow));
    m_actions.attachToEveryWindow();

    // A click on the item toggles the desktop switcher under it (which shows the board while there is no
    // switcher); the menu's "Show Board" shows the board.
    const auto click = [this, model] {
        if (model)
            model->toggleSwitcher(m_statusItem.get());
    };
    const auto showBoard = [model] {
        if (model)
            model->showBoardWindow();
    };
    const auto settings = [model] {
        if (model)
            model->windows().show(QStringLiteral("settings"));
    };
    // Made on the next turn of the event loop, once the board window is on its way to the screen (a second window,
    // and the tray's question to the display, would hold the first one back); still before the store opens.
    QMetaObject::invokeMethod(
        &boardWindow,
        [this, model, click, showBoard, quit, settings] {
            m_statusItem = std::make_unique<StatusItem>(m_statusController,
                                                        StatusItem::Actions{click, showBoard, quit, settings}, m_x11);
            m_statusController.update();
            m_statusItem->show();
            if (model)
                model->setStatusButton(m_statusItem.get());
        },
        Qt::QueuedConnection);
}

AppChrome::~AppChrome() {
    m_statusItem.reset();
    m_commands.setFolderChooser(nullptr);
}

} // namespace tolvan
