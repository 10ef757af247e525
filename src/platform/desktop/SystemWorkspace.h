#pragma once

#include "platform/Workspace.h"

#include <QDBusConnection>

#include <optional>

namespace tolvan {

// The workspace of a freedesktop session. A reveal asks the file manager that owns org.freedesktop.FileManager1 on
// the session bus to show the items (ShowItems); when no file manager answers, or it answers with an error, the
// folders that hold the items are opened instead. Opening goes through QDesktopServices. No shell is ever involved.
// Needs a QGuiApplication.
class SystemWorkspace : public Workspace {
public:
    static constexpr const char* fileManagerService = "org.freedesktop.FileManager1";
    static constexpr const char* fileManagerPath = "/org/freedesktop/FileManager1";
    static constexpr const char* fileManagerInterface = "org.freedesktop.FileManager1";

    // On the session bus, reached when first needed (reaching it may have to start one, which is not for the way to
    // the first window), or on the given bus.
    SystemWorkspace();
    explicit SystemWorkspace(QDBusConnection bus);

    QCoro::Task<bool> reveal(QList<QUrl> items) override;
    bool open(const QUrl& url) override;

    // The folders a reveal opens when no file manager answers: the folder holding each item, once each, in the
    // order of the items.
    static QList<QUrl> enclosingFolders(const QList<QUrl>& items);

private:
    QDBusConnection& bus();

    std::optional<QDBusConnection> m_bus;
};

} // namespace tolvan
