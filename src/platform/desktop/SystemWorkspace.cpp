/*
 * Shows items in the file manager through an asynchronous D-Bus call, and falls back to opening
 * their folders with QDesktopServices. The bus connection is kept in an optional that bus() fills
 * at first use, unless the constructor was given one.
 */
#include "platform/desktop/SystemWorkspace.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tolvan {

SystemWorkspace::SystemWorkspace(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

SystemWorkspace::SystemWorkspace() = default;

QDBusConnection& SystemWorkspace::bus() {
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    return *m_bus;
}

QList<QUrl> SystemWorkspace::enclosingFolders(const QList<QUrl>& items) {
    QList<QUrl> folders;
    for (const QUrl& item : items) {
        // Items that are not local files are skipped, so a list of only such items gives no
        // folders and the fallback of reveal() returns false.
        if (!item.isLocalFile())
            continue;
        // The path without a trailing slash, so a folder's parent is the folder above it, not the folder itself.
        const QString path = QDir::cleanPath(QFileInfo(item.toLocalFile()).absoluteFilePath());
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

// Taken by value, the items live in the coroutine's own frame and can still be read by the
// fallback after the wait.
QCoro::Task<bool> SystemWorkspace::reveal(QList<QUrl> items) {
    if (items.isEmpty())
        co_return false;
    QStringList uris;
    uris.reserve(items.size());
    for (const QUrl& item : items)
        uris.append(QString::fromUtf8(item.toEncoded()));
    if (bus().isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(fileManagerService), QString::fromLatin1(fileManagerPath),
            QString::fromLatin1(fileManagerInterface), QStringLiteral("ShowItems"));
        call << uris << QString();
        const QDBusPendingCall pending = bus().asyncCall(call);
        const QDBusMessage reply = co_await pending;
        // The object may be gone by now; nothing below touches it.
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return true;
    }
    bool opened = false;
    // openUrl() stands before the || so that a folder already opened does not skip the rest; one
    // success is enough for true.
    for (const QUrl& folder : enclosingFolders(items))
        opened = QDesktopServices::openUrl(folder) || opened;
    co_return opened;
}

bool SystemWorkspace::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace tolvan
