// A second process for the change-notice tests.
//   tolvan_notice_helper post <name>      posts one notice and exits
//   tolvan_notice_helper observe <name>   prints "ready", then "notice" for the first notice, and exits 0
//                                         (exits 1 when none came within 10 seconds)
#include "store/DatabaseChangeNotifier.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const tolvan::DatabaseChangeNotifier notifier(args.at(2));
    if (args.at(1) == u"post") {
        notifier.post();
        return 0;
    }
    if (args.at(1) != u"observe")
        return 2;
    auto observation = notifier.observe(&app, [] {
        std::printf("notice\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    if (!observation)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(1); });
    return app.exec();
}
