#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tolvan::paths {

// Plain text operations on file-system paths, written once for the folder layer; nothing here touches the disk.
// Each comes for QString (user texts) and for QByteArray (native paths handed to system calls).

// The path without trailing "/" (a lone "/" stays).
QString withoutTrailingSlashes(QString path);
QByteArray withoutTrailingSlashes(QByteArray path);

// The last component, trailing "/" ignored ("/a/Plans/" gives "Plans"); "/" for the root folder.
QString lastComponent(const QString& path);
QByteArray lastComponent(const QByteArray& path);
// The last component of a file URL's path, as user texts name folders.
QString lastComponent(const QUrl& location);

// The folder that holds the item, trailing "/" ignored on both: "/a" for "/a/b/", "/" for "/a" and for "/" itself,
// "." for a relative path of one component.
QString parent(const QString& path);
QByteArray parent(const QByteArray& path);

// The item name inside folder, with one "/" between them. name must be a single component.
QString child(const QString& folder, const QString& name);
QByteArray child(const QByteArray& folder, const QByteArray& name);

} // namespace tolvan::paths
