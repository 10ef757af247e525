#pragma once

#include "folders/FolderChooser.h"

#include <QPointer>
#include <QWidget>

namespace tolvan {

// The folder chooser of the app: a file dialog of our own (not the platform's native one, which cannot pick
// several folders), with the message above the folder list and the prompt on the accept button. Window-modal
// over the given window, or application-modal without one; awaited, never run in a nested event loop.
class FileDialogFolderChooser final : public FolderChooser {
public:
    explicit FileDialogFolderChooser(QWidget* window = nullptr);

    QCoro::Task<QList<QUrl>> chooseFolders(QString prompt, QString message) override;

    // Object names of the chooser's parts, for tests and accessibility.
    static constexpr const char* dialogName = "folderChooser";
    static constexpr const char* messageName = "folderChooserMessage";
    static constexpr const char* panelName = "folderChooserPanel";

private:
    QPointer<QWidget> m_window;
};

} // namespace tolvan
