#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tolvan {

// The one request line that a later launch of the app hands to the running one over the instance socket: the verb,
// its startup-notification id ("-" when none) and the items as file URLs, every field percent-encoded and one blank
// between them, so that any byte of a file name survives.
struct ServicesRequest {
    QByteArray verb;
    QByteArray startupId = "-";
    QList<QUrl> items;

    static constexpr const char* showBoard = "show-board";
    static constexpr const char* addToBoard = "add-to-board";
    static constexpr const char* sendToFolder = "send-to-folder";

    // The largest request line the instance reads; one beyond it is answered as an unreadable selection.
    static constexpr qint64 longestLine = 8 * 1024 * 1024;

    QByteArray line() const;
    // The request of a line; nothing when it is not one (an empty verb, a field that does not decode).
    static std::optional<ServicesRequest> parse(const QByteArray& line);

    bool operator==(const ServicesRequest&) const = default;
};

// The texts the file-manager entries answer with.
namespace ServicesRefusal {
inline const QString unreadableSelection = QStringLiteral("Tolvan could not read the selection.");
inline const QString noFolders = QStringLiteral("Tolvan tracks folders, not files. Select a folder instead.");
inline const QString notReady = QStringLiteral("Tolvan is not ready yet.");
} // namespace ServicesRefusal

// The process's working folder as the file system gives it (empty when it cannot be read).
QByteArray currentFolder();

// The selection of a command line (or a file manager's %F): every argument an absolute path or a "file:" URL without
// a host, none holding NUL; relative paths are made absolute against the working folder; every path is cleaned.
// Anything else empties the whole list.
// The arguments are taken as the bytes the process was given (a file name need not be UTF-8), and each item keeps
// them: its URL's escapes are the name's bytes.
QList<QUrl> readSelection(const QByteArrayList& arguments, const QByteArray& workingFolder = currentFolder());
QList<QUrl> readSelection(const QStringList& arguments, const QString& workingFolder = QDir::currentPath());
// The items of a received request checked the same way: local file URLs without a host, absolute clean paths, no
// NUL; anything else empties the list.
QList<QUrl> checkedSelection(const QList<QUrl>& items);
// Whether an existing folder (links followed; packages count) is at the URL's path (its bytes).
bool isExistingFolder(const QUrl& url);

} // namespace tolvan
