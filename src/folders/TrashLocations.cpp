#include "folders/TrashLocations.h"

#include <QDir>
#include <QFile>

#include <string>
#include <unistd.h>

namespace tolvan {

namespace {

// Whether "Trash" occurs in the path: a vectorised search for its first letter, then a look at the four after it.
// Much cheaper than a general substring search over paths that mostly hold no "T" at all.
bool holdsTrashWord(QStringView path) {
    constexpr char16_t rest[] = u"rash";
    constexpr qsizetype restLength = 4;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = path.indexOf(u'T', from);
        if (at < 0 || at + restLength >= path.size())
            return false;
        if (std::char_traits<char16_t>::compare(path.utf16() + at + 1, rest, restLength) == 0)
            return true;
        from = at + 1;
    }
}

} // namespace

TrashLocations TrashLocations::current() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return TrashLocations(QDir::cleanPath(dataHome + QStringLiteral("/Trash")), ::getuid());
}

TrashLocations::TrashLocations(QString homeTrash, uint uid)
    : m_homeTrash(std::move(homeTrash))
    , m_volumeTrashName(QStringLiteral(".Trash-%1").arg(uid))
    , m_uid(uid) {}

bool TrashLocations::contains(QStringView path) const {
    // Every trash name holds "Trash": most paths are told apart by one quick search.
    if (!holdsTrashWord(path))
        return false;
    if (path.startsWith(m_homeTrash) && (path.size() == m_homeTrash.size() || path.at(m_homeTrash.size()) == u'/'))
        return true;
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(u'/', start);
        if (end < 0)
            end = path.size();
        const QStringView component = path.sliced(start, end - start);
        if (component == u".Trash" || component == u".Trashes" || component == m_volumeTrashName)
            return true;
        start = end + 1;
    }
    return false;
}

QList<QByteArray> TrashLocations::itemFolders(const QByteArray& volumeRoot) const {
    const QByteArray root = volumeRoot == "/" ? QByteArray() : volumeRoot;
    return {
        QFile::encodeName(m_homeTrash) + "/files",
        root + '/' + QFile::encodeName(m_volumeTrashName) + "/files",
        root + "/.Trash/" + QByteArray::number(m_uid) + "/files",
    };
}

bool isInTrash(QStringView path) {
    return TrashLocations::current().contains(path);
}

} // namespace tolvan
