#include "platform/Launcher.h"

#include <QProcess>
#include <QStandardPaths>

namespace tolvan {

bool SystemLauncher::start(const QString& program, const QStringList& arguments) {
    // QProcess would run a program of that name from the working folder; only PATH and absolute paths count.
    const QString executable = program.startsWith(u'/') ? program : QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return false;
    return QProcess::startDetached(executable, arguments);
}

} // namespace tolvan
