#pragma once

#include <QString>
#include <QStringList>

namespace tolvan {

// Starts desktop programs (the desktop's settings, the badge companion) detached from the app, each with a fixed
// list of arguments and never through a shell. Models hold it through this interface, so tests can record what
// would have been started. Called on the main thread.
class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts the program (a name looked up in PATH, or an absolute path) with the arguments; false when it could not
    // be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

// The launcher of the app: QProcess::startDetached.
class SystemLauncher final : public Launcher {
public:
    bool start(const QString& program, const QStringList& arguments) override;
};

} // namespace tolvan
