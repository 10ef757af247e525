#pragma once

#include "services/SendToFolderModel.h"
#include "services/ServicesApp.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class BoardModel;
class SendToFolderPanelController;
class X11Connection;

// One request to send items into a card's folder: waits for the app's start-up, offers the board's cards in the
// send-to-folder panel, and on commit hands the facts, the plan and the run to the app's relocation queue on its
// worker, the panel showing the run meanwhile; the report comes back into the panel, then the board reloads and the
// folder's contents notice is posted. The service is kept by its parent (the provider's list of open requests)
// until it is dismissed, when it lets itself go. Main thread.
class SendToFolderService final : public QObject {
    Q_OBJECT

public:
    // x11 answers the shared X11 connection when the panel is shown (none: Qt's own activation).
    SendToFolderService(ServicesApp& app, std::function<X11Connection*()> x11, QObject* parent);
    ~SendToFolderService() override;

    // Shows the panel for the sources once the app has started; without a board the request ends.
    void start(QList<QUrl> sources, std::optional<quint32> userTime = std::nullopt);
    // The board's active cards as destinations, in stored order.
    static QList<DestinationCandidate> candidates(const BoardModel& board);
    // Relocates the sources into the selected card's folder and writes the report into the model.
    void commit(SendToFolderModel& model, const QList<QUrl>& sources, BoardModel& board);
    // Closes the panel and ends the request.
    void dismiss();

    SendToFolderPanelController* controller() const { return m_controller.get(); }
    bool hasEnded() const { return m_ended; }

signals:
    void ended();

private:
    ServicesApp& m_app;
    QPointer<QObject> m_appLifetime;
    std::function<X11Connection*()> m_x11;
    std::unique_ptr<SendToFolderPanelController> m_controller;
    bool m_ended = false;
};

} // namespace tolvan
