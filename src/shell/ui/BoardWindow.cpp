#include "shell/ui/BoardWindow.h"

#include "board_views/ui/BoardWindowBody.h"
#include "shell/AppModel.h"
#include "shell/ui/RootView.h"

#include <QPointer>

namespace tolvan {

BoardWindow::BoardWindow(AppModel* app, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("board"));
    setWindowTitle(QString::fromLatin1(windowTitleText));
    resize(1180, 760);
    m_root = new RootView(
        app,
        [model = QPointer<AppModel>(app)]() -> QWidget* {
            if (!model || !model->graph())
                return nullptr;
            return new BoardWindowBody(&model->graph()->board());
        },
        this);
    setCentralWidget(m_root);
    // "Show the board window" (a second launch, the status item) finds it through the registry: shown again when it
    // was closed, restored when minimised, raised and activated.
    app->windows().add(WindowRegistry::board(), this, [window = QPointer<BoardWindow>(this)] {
        if (!window)
            return;
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

} // namespace tolvan
