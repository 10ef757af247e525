#include "support/TestEnvironment.h"

#include <QApplication>

namespace tolvan::test::detail {
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    // An X11 suite run where no display could be started has no DISPLAY (scripts/with-x11); its cases skip with
    // their reason, and the application renders offscreen instead of failing to start.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}
} // namespace tolvan::test::detail
