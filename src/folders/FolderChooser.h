#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

namespace tolvan {

// The panel in which the user picks folders to track on the board. Callers hold it through this interface, so a
// test can answer in place of the user.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;

    // The prompt and message that both callers (the Add Folder… command and the filter bar) pass.
    static QString addPrompt() { return QStringLiteral("Add"); }
    static QString addMessage() { return QStringLiteral("Choose folders to track on the Tolvan board."); }

    // Shows the panel (folders only, several at once, no new folders) modally and resolves to the chosen folders in
    // the panel's order, or to an empty list when the user cancels. Called on the main thread.
    virtual QCoro::Task<QList<QUrl>> chooseFolders(QString prompt, QString message) = 0;
};

} // namespace tolvan
