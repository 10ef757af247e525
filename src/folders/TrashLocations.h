#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace tolvan {

// Where deleted items go on this system, and the rule that tells whether a location lies in a trash. A location
// is in the Trash when one of its path components is exactly ".Trash" or ".Trashes" (letter case counts), and,
// for the freedesktop trash of this platform, when it lies in the home trash ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash) or in a volume's trash folder of this user (<volume>/.Trash-<uid>; <volume>/.Trash/<uid>
// is already covered by ".Trash").
class TrashLocations {
public:
    // The locations for the current environment and user, read now.
    static TrashLocations current();
    TrashLocations(QString homeTrash, uint uid);

    // Path components as they are; symbolic links are not resolved.
    bool contains(QStringView path) const;

    // The folders whose direct children are trashed items of the given volume (native paths, which may not exist).
    QList<QByteArray> itemFolders(const QByteArray& volumeRoot) const;

    const QString& homeTrash() const { return m_homeTrash; }

private:
    QString m_homeTrash;
    QString m_volumeTrashName; // ".Trash-<uid>"
    uint m_uid;
};

// The Trash rule for the current environment.
bool isInTrash(QStringView path);

} // namespace tolvan
