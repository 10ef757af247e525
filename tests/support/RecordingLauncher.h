#pragma once

#include "platform/Launcher.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tolvan::test {

// A launcher that starts nothing and records every request. Each program answers as `answers` says (true when it
// is not listed); onStart runs for every start that answers true (a test's stand-in for what the program does).
class RecordingLauncher : public Launcher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        bool operator==(const Start&) const = default;
    };

    bool start(const QString& program, const QStringList& arguments) override {
        starts.append({program, arguments});
        const bool started = !refused.contains(program);
        if (started && onStart)
            onStart(program);
        return started;
    }

    QList<Start> starts;
    QStringList refused;
    std::function<void(const QString&)> onStart;
};

} // namespace tolvan::test
