// The process entry of the app: the application, the model graph, the board window and the start-up.
#include "base/PostedTask.h"
#include "shell/AppModel.h"
#include "shell/ui/BoardWindow.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvan"));
    QApplication::setOrganizationDomain(QStringLiteral("io.quorvast"));
    QApplication::setDesktopFileName(QStringLiteral("io.quorvast.Tolvan"));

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
