#pragma once

#include <QObject>
#include <QUrl>

namespace tolvan {

// The app-wide, in-process notice "io.quorvast.Tolvan.folderContentsDidChange": the app itself changed the contents
// of a folder (a send-to-folder run of the file-manager services, say). Receivers that show a folder re-read it;
// the card detail pane refreshes whichever folder the notice names. Main thread only.
class FolderContentsNotice final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* name = "io.quorvast.Tolvan.folderContentsDidChange";

    // The process-wide instance.
    static FolderContentsNotice& shared();

    // Tells every receiver that the folder's contents changed.
    void post(const QUrl& folder) { emit folderContentsDidChange(folder); }

signals:
    void folderContentsDidChange(const QUrl& folder);
};

} // namespace tolvan
