#pragma once

#include "board_views/DialogTexts.h"

#include <QMessageBox>

#include <functional>

namespace tolvan {

// A confirmation as a window-modal message box: the confirm button (destructive when asked) and Cancel, whichever
// the texts make the default. confirm runs when the confirm button is pressed, with what the dialog was opened
// for already in hand; dismissed runs after the dialog closes by any route, either button or Escape.
QMessageBox* makeConfirmation(QWidget* parent, const ConfirmationTexts& texts, bool destructive,
                              std::function<void()> confirm, std::function<void()> dismissed);

// The dropped-files confirmation: "Choose Folder…" hands on the drops the dialog shows, taken when the button is
// pressed, so the write of an empty list that any dismissal makes cannot lose them.
QMessageBox* makeDroppedFilesConfirmation(QWidget* parent, QList<PendingFileDrop> drops,
                                          std::function<void(QList<PendingFileDrop>)> chooseFolders,
                                          std::function<void()> dismissed);

} // namespace tolvan
