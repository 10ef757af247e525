/*
 * Translates the settings' panel request into an OpenPanel request for a single item, and reduces
 * the list that comes back to an optional URL. The picker is the way in: it holds the window and
 * starts a new pick at each call.
 */
#include "folders/ui/NewCardRootPanel.h"

#include "folders/ui/OpenPanel.h"

namespace tolvan {

NewCardLocationSettings::FolderPicker NewCardRootPanel::picker(QWidget* window) {
    // Held weakly, since the picker may outlive the window; the panel then opens without a parent.
    QPointer<QWidget> owner(window);
    return [owner](std::optional<QUrl> startIn) { return pick(owner, NewCardLocationSettings::panelRequest(startIn)); };
}

QCoro::Task<std::optional<QUrl>> NewCardRootPanel::pick(QPointer<QWidget> window,
                                                        NewCardLocationSettings::PanelRequest request) {
    OpenPanelRequest panelRequest;
    panelRequest.prompt = request.prompt;
    panelRequest.message = request.message;
    panelRequest.directory = request.directory;
    panelRequest.canChooseDirectories = request.canChooseDirectories;
    panelRequest.canChooseFiles = request.canChooseFiles;
    panelRequest.allowsMultipleSelection = false; // one root; only the first choice would be used
    panelRequest.canCreateDirectories = request.canCreateDirectories;
    panelRequest.dialogName = QLatin1String(dialogName);
    panelRequest.messageName = QLatin1String(messageName);
    panelRequest.panelName = QLatin1String(panelName);
    auto panel = OpenPanel::run(window, std::move(panelRequest));
    const QList<QUrl> chosen = co_await std::move(panel);
    // An empty list means a cancel, and an empty URL is treated alike, so a returned value is
    // never an empty URL.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace tolvan
