#pragma once

#include "board/PendingFileDrop.h"
#include "look/ui/ConfirmationDialog.h"

#include <QList>

namespace tolvan {

// The dropped-files confirmation: "Choose Folder…" hands on the drops the dialog shows, taken when the button is
// pressed, so the write of an empty list that any dismissal makes cannot lose them.
QMessageBox* makeDroppedFilesConfirmation(QWidget* parent, QList<PendingFileDrop> drops,
                                          std::function<void(QList<PendingFileDrop>)> chooseFolders,
                                          std::function<void()> dismissed);

} // namespace tolvan
