/*
 * Takes requests to show the board, add folders to it or send items into a folder, and answers
 * each with "ok" or a refusal. A request line is parsed and dispatched by its verb; the two item
 * entries filter their items through checkedSelection and check that the app still lives before
 * starting anything. The lasting work then runs in a child service or a posted task, so "ok" means
 * the request was taken, not that it finished.
 */
#include "services/ui/QuickActionProvider.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "platform/desktop/DesktopNotification.h"
#include "services/ui/SendToFolderPanelController.h"
#include "services/ui/SendToFolderService.h"

namespace tolvan {

QuickActionProvider::QuickActionProvider(ServicesApp& app, DesktopNotifying* notifier, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_appLifetime(app.lifetime())
    , m_notifier(notifier) {}

QuickActionProvider::~QuickActionProvider() = default;

std::optional<QString> QuickActionProvider::sendToFolder(const QList<QUrl>& items, std::optional<quint32> userTime) {
    const QList<QUrl> selection = checkedSelection(items);
    if (selection.isEmpty())
        return ServicesRefusal::unreadableSelection;
    if (!m_appLifetime)
        return ServicesRefusal::notReady;
    // Being a child of the provider is what lets openRequests find the service. The lambda reads
    // m_x11 when called, so a connection set later is still seen, and it gives null once the
    // provider is gone.
    auto* service = new SendToFolderService(
        m_app, [self = QPointer<QuickActionProvider>(this)] { return self ? self->m_x11 : nullptr; }, this);
    service->start(selection, userTime);
    return std::nullopt;
}

std::optional<QString> QuickActionProvider::addToBoard(const QList<QUrl>& items, std::optional<quint32> userTime) {
    const QList<QUrl> selection = checkedSelection(items);
    QList<QUrl> folders;
    for (const QUrl& item : selection) {
        if (isExistingFolder(item))
            folders.append(item);
    }
    // Nothing readable and nothing suitable are told apart: two plain files leave the selection
    // filled but the folders empty, which gives noFolders.
    if (folders.isEmpty())
        return selection.isEmpty() ? ServicesRefusal::unreadableSelection : ServicesRefusal::noFolders;
    if (!m_appLifetime)
        return ServicesRefusal::notReady;
    m_app.showBoardWindow(userTime.value_or(0));
    ServicesApp* app = &m_app;
    QPointer<QObject> lifetime = m_appLifetime;
    postTask(this, [app, lifetime, folders]() -> QCoro::Task<> {
        if (!lifetime)
            co_return;
        // The app may go away while the start is awaited, so the lifetime is checked again before
        // the app pointer is used.
        co_await app->start();
        if (!lifetime)
            co_return;
        if (BoardModel* board = app->board())
            co_await board->addFolders(folders);
    });
    return std::nullopt;
}

QByteArray QuickActionProvider::answer(const QByteArray& line) {
    std::optional<QString> refusal;
    // The length is checked first, so an overlong line is never parsed and is refused like a
    // malformed one.
    const std::optional<ServicesRequest> request =
        line.size() > ServicesRequest::longestLine ? std::nullopt : ServicesRequest::parse(line);
    if (!request) {
        refusal = ServicesRefusal::unreadableSelection;
    } else {
        const std::optional<quint32> time = startupIdTime(request->startupId);
        if (request->verb == ServicesRequest::showBoard) {
            if (m_appLifetime)
                m_app.showBoardWindow(time.value_or(0));
        } else if (request->verb == ServicesRequest::addToBoard) {
            refusal = addToBoard(request->items, time);
        } else if (request->verb == ServicesRequest::sendToFolder) {
            refusal = sendToFolder(request->items, time);
        } else {
            refusal = ServicesRefusal::unreadableSelection;
        }
    }
    if (!refusal)
        return QByteArrayLiteral("ok");
    if (m_notifier)
        m_notifier->notify(*refusal);
    return refusal->toUtf8();
}

QList<SendToFolderService*> QuickActionProvider::openRequests() const {
    QList<SendToFolderService*> open;
    // A service that has ended can still be a child here, so hasEnded decides, not mere presence.
    for (SendToFolderService* service : findChildren<SendToFolderService*>(Qt::FindDirectChildrenOnly)) {
        if (!service->hasEnded())
            open.append(service);
    }
    return open;
}

} // namespace tolvan
