/*
 * Builds a set of switcher callbacks that append one line of text to a shared list, so a test can
 * compare which actions were asked for, in what order and with which arguments. The callbacks keep
 * a pointer to this recorder: it must outlive them, and a copy of it would not receive their
 * calls.
 */
#pragma once

#include "switcher/WorkspaceSwitcherController.h"

#include <QString>
#include <QStringList>

namespace tolvan::test {

// The switcher's actions, each recording its call as "name(arguments)" (showing the app and quitting are left
// empty, as a panel without them has them).
struct SwitcherActionsRecorder {
    QStringList calls;

    SwitcherActions actions() {
        SwitcherActions made;
        // Only the pointer to the name is kept, so names have to be string literals or live as
        // long as the callbacks.
        auto one = [this](const char* name) {
            return [this, name](const QString& value) { calls.append(QStringLiteral("%1(%2)").arg(name, value)); };
        };
        // Both values are filled in at once, so a "%1" inside one stays as it is. Recoloring P1 to
        // teal gives "recolor(P1,teal)".
        auto two = [this](const char* name) {
            return [this, name](const QString& a, const QString& b) {
                calls.append(QStringLiteral("%1(%2,%3)").arg(name, a, b));
            };
        };
        auto none = [this](const char* name) {
            return [this, name] { calls.append(QStringLiteral("%1()").arg(name)); };
        };
        made.choose = one("choose");
        made.chooseCard = one("chooseCard");
        made.startCard = one("startCard");
        made.beginRename = one("beginRename");
        made.startTimer = one("startTimer");
        made.openFolder = one("openFolder");
        made.unbindCard = one("unbindCard");
        made.recolor = two("recolor");
        made.assign = two("assign");
        made.bindCard = two("bindCard");
        made.stopTimer = none("stopTimer");
        made.dismiss = none("dismiss");
        made.commitRename = none("commitRename");
        made.acknowledgeOnDesktopNote = none("acknowledgeOnDesktopNote");
        // A flag is written as a number: true gives "setShowsNames(1)".
        made.setShowsNames = [this](bool value) { calls.append(QStringLiteral("setShowsNames(%1)").arg(value)); };
        made.setPaused = [this](bool value) { calls.append(QStringLiteral("setPaused(%1)").arg(value)); };
        return made;
    }
};

} // namespace tolvan::test
