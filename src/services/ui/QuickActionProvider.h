#pragma once

#include "services/ServicesApp.h"
#include "services/ServicesRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace tolvan {

class DesktopNotifying;
class SendToFolderService;
class X11Connection;

// The app's two file-manager entries, "Add to Tolvan Board" and "Send to Tolvan Card…": reached as
// `tolvan --add-to-board PATH…` and `tolvan --send-to-folder PATH…`, which a later launch hands to the running app
// as one request line. Each entry answers nothing when it took the request, or its refusal; the work follows after
// the answer. Made once with the app and kept for its life; holds the app weakly. Main thread.
class QuickActionProvider final : public QObject {
    Q_OBJECT

public:
    QuickActionProvider(ServicesApp& app, DesktopNotifying* notifier = nullptr, QObject* parent = nullptr);
    ~QuickActionProvider() override;

    // The shared X11 connection for the panels' activation (none: Qt's own activation only).
    void setX11(X11Connection* x11) { m_x11 = x11; }

    // Sends the items into a card's folder through a new send-to-folder service.
    std::optional<QString> sendToFolder(const QList<QUrl>& items, std::optional<quint32> userTime = std::nullopt);
    // Adds the existing folders among the items to the board.
    std::optional<QString> addToBoard(const QList<QUrl>& items, std::optional<quint32> userTime = std::nullopt);

    // A request from another launch: its answer line, "ok" or the refusal (which is also shown as a desktop
    // notification, since a file manager shows no error output).
    QByteArray answer(const QByteArray& line);

    // The send requests whose panels are open.
    QList<SendToFolderService*> openRequests() const;

private:
    ServicesApp& m_app;
    QPointer<QObject> m_appLifetime;
    DesktopNotifying* m_notifier = nullptr;
    X11Connection* m_x11 = nullptr;
};

} // namespace tolvan
