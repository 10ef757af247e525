/*
 * Splits and joins paths through templates shared by the text and byte overloads, which only
 * forward to them.
 */
#include "folders/Paths.h"

namespace tolvan::paths {

namespace {

template <typename Path> Path stripped(Path path) {
    // Stopping at one character keeps the root: "///" ends as "/".
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

template <typename Path> Path lastOf(const Path& path) {
    // Recurses at most once, since a stripped path ends in a slash only when it is "/".
    if (path.size() > 1 && path.endsWith('/'))
        return lastOf(stripped(path));
    if (path.size() == 1 && path.front() == '/')
        return path;
    const qsizetype slash = path.lastIndexOf('/');
    // Without a slash the name is the whole path, shared rather than copied.
    return slash < 0 ? path : path.sliced(slash + 1);
}

template <typename Path> Path parentOf(const Path& path) {
    const Path trimmed = stripped(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return Path(".");
    // For "/a" the slash is at 0, and cutting there would leave nothing, so the root is named
    // outright. "/a//b" is cut to "/a/" and needs stripping again to give "/a".
    return stripped(slash == 0 ? Path("/") : trimmed.left(slash));
}

template <typename Path> Path childOf(const Path& folder, const Path& name) {
    // Without this case, "a" inside "/" would become "//a".
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

} // namespace

QString withoutTrailingSlashes(QString path) {
    return stripped(std::move(path));
}

QByteArray withoutTrailingSlashes(QByteArray path) {
    return stripped(std::move(path));
}

QString lastComponent(const QString& path) {
    return lastOf(path);
}

QByteArray lastComponent(const QByteArray& path) {
    return lastOf(path);
}

QString lastComponent(const QUrl& location) {
    return lastOf(location.toLocalFile());
}

QString parent(const QString& path) {
    return parentOf(path);
}

QByteArray parent(const QByteArray& path) {
    return parentOf(path);
}

QString child(const QString& folder, const QString& name) {
    return childOf(folder, name);
}

QByteArray child(const QByteArray& folder, const QByteArray& name) {
    return childOf(folder, name);
}

} // namespace tolvan::paths
