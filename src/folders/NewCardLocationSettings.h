#pragma once

#include "folders/NewCardFolder.h"
#include "platform/Defaults.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace tolvan {

// The one folder in which the app makes the folders of new cards (the new-card root), kept as a bookmark and a
// display path in the standard defaults. It lets the user choose the root, proposes where the chooser starts,
// checks a stored root before it is used, and adopts a refreshed bookmark only when the root was not replaced in
// the meantime. One instance lives for the whole run of the app, on the main thread.
class NewCardLocationSettings final : public QObject {
    Q_OBJECT

public:
    static inline const QString rootBookmarkKey = QStringLiteral("newCardRootBookmark");
    static inline const QString rootDisplayPathKey = QStringLiteral("newCardRootDisplayPath");

    // Shows a folder chooser starting in the given folder (when one is given) and resolves to the chosen folder,
    // or to nothing when the user cancelled. Runs on the main thread; the chooser is awaited, never run in a nested
    // event loop.
    using FolderPicker = std::function<QCoro::Task<std::optional<QUrl>>(std::optional<QUrl> startIn)>;

    // What the folder chooser for the root shows; the open panel of the app is built from it.
    struct PanelRequest {
        bool canChooseDirectories = true;
        bool canChooseFiles = false;
        bool canCreateDirectories = true;
        bool allowsMultipleSelection = false;
        QString prompt;
        QString message;
        std::optional<QUrl> directory;
        bool operator==(const PanelRequest&) const = default;
    };
    static PanelRequest panelRequest(const std::optional<QUrl>& startIn);

    // The outcome of chooseRoot.
    class RootChoice {
    public:
        enum class Kind { failed, cancelled, chosen };
        static RootChoice failed(NewCardFolder::Failure failure, QString pickedName) {
            return RootChoice(Kind::failed, std::move(failure), std::move(pickedName));
        }
        static RootChoice cancelled() { return RootChoice(Kind::cancelled, std::nullopt, QString()); }
        static RootChoice chosen() { return RootChoice(Kind::chosen, std::nullopt, QString()); }
        // A cancelled choice.
        RootChoice()
            : RootChoice(Kind::cancelled, std::nullopt, QString()) {}

        Kind kind() const { return m_kind; }
        // The failure and the picked folder's name of a failed choice.
        const std::optional<NewCardFolder::Failure>& failure() const { return m_failure; }
        const QString& pickedName() const { return m_pickedName; }
        bool operator==(const RootChoice&) const = default;

    private:
        RootChoice(Kind kind, std::optional<NewCardFolder::Failure> failure, QString pickedName)
            : m_kind(kind)
            , m_failure(std::move(failure))
            , m_pickedName(std::move(pickedName)) {}
        Kind m_kind;
        std::optional<NewCardFolder::Failure> m_failure;
        QString m_pickedName;
    };

    // Loads the root from the two keys; validates nothing.
    NewCardLocationSettings(Defaults defaults, FolderPicker pickFolder, QObject* parent = nullptr);

    const Defaults& defaults() const { return m_defaults; }

    const std::optional<QByteArray>& rootBookmark() const { return m_rootBookmark; }
    const std::optional<QString>& rootDisplayPath() const { return m_rootDisplayPath; }
    // Store the value and tell observers when it changed; they write nothing to the defaults.
    void setRootBookmark(std::optional<QByteArray> bookmark);
    void setRootDisplayPath(std::optional<QString> path);

    // The last path component of the display path; nothing without a root.
    std::optional<QString> rootName() const;

    // Where the chooser starts: the parent folder that holds the most of the given card folders (the first by
    // plain string order among equals), ignoring "/" itself and folders in a trash; nothing when none counts.
    static std::optional<QUrl> suggestedRoot(const QStringList& displayPaths);

    // Lets the user pick a folder and makes it the root.
    QCoro::Task<RootChoice> chooseRoot(std::optional<QUrl> startIn = std::nullopt);

    // Compare-and-set: when the stored bookmark still equals expectedBookmark, stores the new bookmark (when one is
    // given) and the display path; otherwise changes nothing, so a root chosen meanwhile is never overwritten.
    void replaceRoot(const std::optional<QByteArray>& newBookmark, const QString& displayPath,
                     const std::optional<QByteArray>& expectedBookmark);

    // Checks the stored root off the main thread: nothing when it is usable or when no root is set, otherwise
    // rootUnavailable or rootInTrash. A usable root's refreshed bookmark and current path are stored through
    // replaceRoot.
    QCoro::Task<std::optional<NewCardFolder::Failure>> validateRoot();

signals:
    void rootBookmarkChanged();
    void rootDisplayPathChanged();

private:
    // Makes the picked folder the root, or returns why it cannot be.
    std::optional<NewCardFolder::Failure> adoptRoot(const QUrl& location);

    Defaults m_defaults;
    FolderPicker m_pickFolder;
    std::optional<QByteArray> m_rootBookmark;
    std::optional<QString> m_rootDisplayPath;
};

} // namespace tolvan
