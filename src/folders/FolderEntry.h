#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace tolvan {

// One direct child of a listed folder.
struct FolderEntry {
    QUrl url;
    QString name;             // as the file system reports it
    bool isDirectory = false; // false for a symbolic link, and when it cannot be read

    bool operator==(const FolderEntry&) const = default;
    // What tells entries apart across listings: the file-system path, not percent-encoded.
    QString identity() const { return url.toLocalFile(); }

    // The non-hidden direct children of a folder in display order: folders first, then by name in natural order
    // (letter case ignored, digit runs by value); equal names keep the order the file system listed them in.
    // Throws FileSystemError when the folder cannot be listed. Starts no security-scoped access: the caller holds
    // it around the call.
    static QList<FolderEntry> list(const QUrl& folder);
};

} // namespace tolvan
