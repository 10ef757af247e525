// tolvan-finder-sync: the badge companion. One per user (it holds its lock while it runs), started at login by its
// XDG autostart entry or by the app's settings; it badges every tracked card folder with its status as a GIO emblem
// and reloads on the app's change notice.
#include "finder_extension/EmblemBadgeController.h"
#include "finder_extension/TolvanFinderSyncExtension.h"
#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvan-finder-sync"));

    tolvan::FinderSyncLock lock;
    if (!lock.take())
        return 0; // another companion of this user runs already

    // A request to end (log-out, kill) ends the event loop, so the lock and the list of marked folders are left
    // in order.
    sigset_t endings;
    sigemptyset(&endings);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&endings, signal);
    sigprocmask(SIG_BLOCK, &endings, nullptr);
    const int endingFd = signalfd(-1, &endings, SFD_CLOEXEC | SFD_NONBLOCK);
    QSocketNotifier ending(endingFd, QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    tolvan::EmblemBadgeController emblems;
    tolvan::TolvanFinderSyncExtension extension(emblems);
    const int status = QCoreApplication::exec();
    ::close(endingFd);
    return status;
}
