#pragma once

#include "folders/FolderChooser.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace tolvan {

// The folder chooser of the app: a file dialog of our own (not the platform's native one, which cannot pick
// several folders), with the message above the folder list and the prompt on the accept button. Window-modal
// over the given window, or application-modal without one; awaited, never run in a nested event loop. It opens in
// the folder that held the folders chosen last, at first in the home folder.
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
    // Shared with a choice still open, which may end after the chooser is gone.
    std::shared_ptr<std::optional<QUrl>> m_lastPlace = std::make_shared<std::optional<QUrl>>();
};

} // namespace tolvan
