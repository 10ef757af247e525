#pragma once

#include "folders/NewCardLocationSettings.h"

#include <QPointer>
#include <QWidget>

namespace tolvan {

// The chooser of the folder in which new cards are made: a file dialog of our own for one folder, with the message
// above the folder list, the prompt on the accept button and a button for new folders. Window-modal over the given
// window, or application-modal without one; awaited, never run in a nested event loop.
class NewCardRootPanel {
public:
    // The folder picker the app hands to NewCardLocationSettings.
    static NewCardLocationSettings::FolderPicker picker(QWidget* window = nullptr);

    // Shows the panel that the request describes and resolves to the chosen folder, or to nothing when cancelled.
    static QCoro::Task<std::optional<QUrl>> pick(QPointer<QWidget> window,
                                                 NewCardLocationSettings::PanelRequest request);

    // Object names of the panel's parts, for tests and accessibility.
    static constexpr const char* dialogName = "newCardRootPanel";
    static constexpr const char* messageName = "newCardRootPanelMessage";
    static constexpr const char* panelName = "newCardRootPanelFolders";
};

} // namespace tolvan
