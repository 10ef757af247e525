#pragma once

#include "look/ConfirmationTexts.h"

#include <QMessageBox>

#include <functional>

namespace tolvan {

// A confirmation as a window-modal message box: the confirm button (destructive when asked) and Cancel, whichever
// the texts make the default. confirm runs when the confirm button is pressed, with what the dialog was opened
// for already in hand; dismissed runs after the dialog closes by any route, either button or Escape.
QMessageBox* makeConfirmation(QWidget* parent, const ConfirmationTexts& texts, bool destructive,
                              std::function<void()> confirm, std::function<void()> dismissed);

} // namespace tolvan
