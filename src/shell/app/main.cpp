// The process entry of the app: the application, the quit path, the model graph's owner, the board window and the
// start-up.
#include "base/PostedTask.h"
#include "shell/AppModel.h"
#include "shell/QuitPath.h"
#include "shell/ui/BoardWindow.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvan"));
    QApplication::setOrganizationDomain(QStringLiteral("io.quorvast"));
    QApplication::setDesktopFileName(QStringLiteral("io.quorvast.Tolvan"));
    // Closing the board window leaves the app running; it quits only through the quit path.
    QApplication::setQuitOnLastWindowClosed(false);
    tolvan::QuitPath quitPath([] { QCoreApplication::quit(); });

    tolvan::AppModel app;
    tolvan::BoardWindow window(&app);
    window.show();

    // Start-up begins once the window is on screen; the event loop keeps running while the store opens.
    QPointer<tolvan::AppModel> model(&app);
    tolvan::postTask(&app, [model]() -> QCoro::Task<> {
        if (model)
            co_await model->start();
    });
    application.exec();
    return 0;
}
