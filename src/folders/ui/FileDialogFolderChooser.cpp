/*
 * Asks for one or more folders through OpenPanel and remembers where they lay, so that the next
 * choice opens there.
 */
#include "folders/ui/FileDialogFolderChooser.h"

#include "folders/ui/OpenPanel.h"

#include <QFileInfo>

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
    request.directory = *m_lastPlace;
    // Taken before the coroutine suspends: after the await only this copy is touched, no member.
    const std::shared_ptr<std::optional<QUrl>> place = m_lastPlace;
    const QList<QUrl> chosen = co_await OpenPanel::run(m_window, std::move(request));
    // Keeps the parent of the first folder: choosing /a/b opens the next panel in /a. A cancel
    // leaves the old place.
    if (!chosen.isEmpty() && chosen.first().isLocalFile())
        *place = QUrl::fromLocalFile(QFileInfo(chosen.first().toLocalFile()).absolutePath());
    co_return chosen;
}

} // namespace tolvan
