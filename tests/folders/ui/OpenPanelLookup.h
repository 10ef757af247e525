#pragma once

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLatin1String>

namespace tolvan::test {

// Waits until a top-level dialog with the given object name is shown and returns it, or null when none comes.
inline QDialog* shownDialogNamed(const char* objectName) {
    QDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(objectName) && widget->isVisible())
                found = qobject_cast<QDialog*>(widget);
        }
        return found != nullptr;
    });
    return found;
}

// The file dialog embedded in an open panel under the given object name.
inline QFileDialog* filePanelIn(QDialog* dialog, const char* objectName) {
    return dialog->findChild<QFileDialog*>(QLatin1String(objectName));
}

} // namespace tolvan::test
