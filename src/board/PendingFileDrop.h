#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tolvan {

// Loose files dropped onto the board, waiting for the user to pick the card folder they belong to: the folder that
// holds them and the sorted names of the files. Identified by its folder's path.
struct PendingFileDrop {
    QUrl folder;
    QStringList fileNames;

    QString identity() const { return folder.path(); }
    bool operator==(const PendingFileDrop&) const = default;
};

} // namespace tolvan
