#include "folders/ui/FileDialogFolderChooser.h"

#include "folders/ui/OpenPanel.h"

namespace tolvan {

FileDialogFolderChooser::FileDialogFolderChooser(QWidget* window)
    : m_window(window) {}

QCoro::Task<QList<QUrl>> FileDialogFolderChooser::chooseFolders(QString prompt, QString message) {
    OpenPanelRequest request;
    request.prompt = std::move(prompt);
    request.message = std::move(message);
    request.allowsMultipleSelection = true;
    request.canCreateDirectories = false; // no new folders, renames or deletions from the chooser
    request.dialogName = QLatin1String(dialogName);
    request.messageName = QLatin1String(messageName);
    request.panelName = QLatin1String(panelName);
    return OpenPanel::run(m_window, std::move(request));
}

} // namespace tolvan
