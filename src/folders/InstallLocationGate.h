#pragma once

#include "folders/InstallLocation.h"

#include <QString>

namespace tolvan {

// What the board window shows in place of the board when the app does not run from a usable place: a title and a
// description for the verdict, and the two buttons. The texts of `ok` are empty (the board shows instead).
struct InstallLocationGate {
    InstallLocation::Verdict verdict = InstallLocation::Verdict::ok;

    QString title() const;
    QString description() const;

    static QString symbolName() { return QStringLiteral("arrow.down.app"); }
    static QString revealButtonTitle() { return QStringLiteral("Show in File Manager"); }
    static QString quitButtonTitle() { return QStringLiteral("Quit Tolvan"); }

    bool operator==(const InstallLocationGate&) const = default;
};

} // namespace tolvan
