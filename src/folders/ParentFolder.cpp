/*
 * Hands out a native path with a descriptor it keeps owning, cached by index alone, so calls on
 * one object must pass the same list.
 */
#include "folders/ParentFolder.h"

#include <QFile>

#include <fcntl.h>

namespace tolvan {

const FolderPlace* ParentFolder::open(const QStringList& folders, qsizetype index) {
    // A failed open leaves no descriptor, so the same index is tried again next time.
    if (!m_directory.isOpen() || index != m_index) {
        m_index = index;
        m_place.path = QFile::encodeName(folders.at(index));
        m_directory.reset(FolderPlace().isFaulted(m_place.path.constData())
                              ? -1
                              : ::open(m_place.path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        m_place.directory = m_directory.get();
    }
    if (!m_directory.isOpen())
        return nullptr;
    return &m_place;
}

} // namespace tolvan
