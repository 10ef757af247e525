#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace tolvan {

// What an open panel shows and lets the user choose.
struct OpenPanelRequest {
    QString prompt;  // the window title and the accept button's text
    QString message; // shown above the file list
    std::optional<QUrl> directory;
    bool canChooseDirectories = true;
    bool canChooseFiles = false;
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = false;

    // Object names of the panel's parts, for tests and accessibility.
    QString dialogName;
    QString messageName;
    QString panelName;
};

// An open panel of our own (not the platform's native one, which cannot pick several folders): a file dialog
// embedded below the message, with the prompt on the accept button. Window-modal over the given window, or
// application-modal without one; awaited, never run in a nested event loop.
class OpenPanel {
public:
    // Shows the panel and resolves to the chosen items, or to nothing when cancelled or closed with its window.
    static QCoro::Task<QList<QUrl>> run(QPointer<QWidget> window, OpenPanelRequest request);
};

} // namespace tolvan
