#pragma once

#include <QCoroTask>
#include <QList>
#include <QUrl>

namespace tolvan {

// The desktop's file manager and default applications: showing files and folders selected in a file-manager
// window, and opening a file, a folder or a web or mail address with the application the user chose for it. Models
// hold it through this interface, so tests can record what would have been shown. Called on the main thread.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens a file-manager window with the given local items selected. Resolves to true when a file manager was
    // asked to show them (or, where none answers, their folders were opened), false when nothing could be shown.
    // Never throws; an empty list shows nothing.
    virtual QCoro::Task<bool> reveal(QList<QUrl> items) = 0;

    // Opens the item with its default application; false when no application could be started for it.
    virtual bool open(const QUrl& url) = 0;
};

} // namespace tolvan
