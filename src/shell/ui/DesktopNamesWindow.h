#pragma once

#include "folders/ui/FileDialogSaveChooser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace tolvan {

class AppModel;
class DesktopIdentityMigrationView;

// The single window "desktopNames" ("Desktop Names") over the app's desktop names of earlier versions: made the
// first time it is opened and reused after, centred over the board window's screen when it opens, brought forward
// when it is open already. Its exports are chosen in a save panel over it.
class DesktopNamesWindow final : public QObject {
    Q_OBJECT
public:
    // Registers the window with the app, which must outlive this object; the board window places it.
    DesktopNamesWindow(AppModel& app, QWidget* boardWindow, QObject* parent = nullptr);
    ~DesktopNamesWindow() override;

    static QString identifier();
    // The window once it has been opened, else null.
    DesktopIdentityMigrationView* window() const { return m_window.get(); }

private:
    void open();

    AppModel& m_app;
    QPointer<QWidget> m_boardWindow;
    FileDialogSaveChooser m_chooser;
    std::unique_ptr<DesktopIdentityMigrationView> m_window;
};

} // namespace tolvan
