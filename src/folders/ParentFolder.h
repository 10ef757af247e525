#pragma once

#include "base/FileDescriptor.h"
#include "folders/FolderPlace.h"

#include <QStringList>

namespace tolvan {

// The folder that holds the items looked up, opened (as a path, for the *at() calls) for the look-ups inside it;
// opened again only when the next item lies in another one, so the entries of a listing share one.
class ParentFolder {
public:
    // The place of the folder at the index of the folders' local paths; null when it cannot be opened.
    const FolderPlace* open(const QStringList& folders, qsizetype index);

private:
    qsizetype m_index = -1; // of the open folder
    FolderPlace m_place;
    FileDescriptor m_directory;
};

} // namespace tolvan
